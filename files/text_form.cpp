#include "files/text_form.h"

#include <cstdio>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "engine/layer_fields.h"
#include "engine/windows1252.h"
#include "files/status.h"
#include "files/terminal_text.h"
#include "files/texture_file.h"

namespace kvl {

namespace {

using Json = nlohmann::ordered_json;  // keeps the fields in record order

constexpr std::size_t MaxTextBytes = 254;  // textLength is one byte and counts one more
constexpr std::size_t MaxLayers = 255;
constexpr std::size_t MaxNesting = 32;  // far deeper than any description, far below the stack
// More values than the fullest library can hold (255 textures of 255 layers of at most 18
// values each come to about 1.2 million): the tree of a larger document is never built.
constexpr std::size_t MaxValues = std::size_t{1} << 21;

// ---- Writing --------------------------------------------------------------------------

struct FieldWriter {
    Json& object;

    bool field(const char* name, std::uint8_t value) {
        object[name] = value;
        return true;
    }
    bool word(const char* name, std::uint16_t value) {
        object[name] = value;
        return true;
    }
    bool weights(const char* name, const std::int8_t (&kernel)[9]) {
        Json list = Json::array();
        for (std::int8_t weight : kernel) list.push_back(static_cast<int>(weight));
        object[name] = std::move(list);
        return true;
    }
};

Json layerJson(const Layer& layer) {
    Json object = Json::object();
    if (const char* name = layerKindName(layer.kind)) {
        object["kind"] = name;
    } else {
        object["kind"] = kindCode(layer.kind);
    }
    if (!isFilter(layer.kind)) {
        object["intensity"] = layer.intensity;
        if (const char* blend = blendModeName(layer.blendMode)) {
            object["blend"] = blend;
        } else {
            object["blend"] = static_cast<int>(layer.blendMode);
        }
    }
    FieldWriter writer{object};
    visitBlockFields(layer, writer);
    if (layer.kind == LayerKind::Text) {
        // textLength follows from the string except for an empty string stored with length 1.
        if (layer.text.textLength != 1) object.erase("textLength");
        object["textString"] = windows1252ToUtf8(
            std::string_view(layer.text.textString, textByteCount(layer.text.textLength)));
    }
    return object;
}

Json textureJson(const Texture& texture) {
    Json object = Json::object();
    object["width"] = texture.image.width;
    object["height"] = texture.image.height;
    Json layers = Json::array();
    // The text's codes have their version-16 meaning: a marked texture's are rewritten.
    for (const Layer& layer : layersInVersion16(texture)) layers.push_back(layerJson(layer));
    object["layers"] = std::move(layers);
    return object;
}

// The document as text. The C1 controls and DEL, which a terminal may act on, are written as
// the escapes they equally are in JSON; every other character as itself.
std::string documentText(const Json& document) {
    const std::string raw = document.dump(2, ' ', false, Json::error_handler_t::replace);
    std::string out;
    out.reserve(raw.size() + 1);
    char escape[8];
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(raw[i]);
        const auto next = i + 1 < raw.size() ? static_cast<std::uint8_t>(raw[i + 1]) : 0;
        if (c == 0x7F) {
            out += "\\u007f";
        } else if (c == 0xC2 && next >= 0x80 && next < 0xA0) {
            std::snprintf(escape, sizeof escape, "\\u%04x", next);
            out += escape;
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '\n';
    return out;
}

// ---- The document tree, with where each value stands in the text -----------------------

struct Node {
    enum class Type { Null, Boolean, Integer, Float, String, Object, Array };
    Type type = Type::Null;
    std::size_t begin = 0;  // the offset of the value's first character
    std::size_t end = 0;    // one past its last character
    std::int64_t integer = 0;
    bool huge = false;  // an integer beyond the 64-bit range: out of every range here
    std::string string;
    // An array's items, or an object's values with their keys and the offsets of the keys.
    std::vector<Node> items;
    std::vector<std::string> keys;
    std::vector<std::size_t> keyBegins;
};

// An input iterator over the text that counts how many characters the parser has taken, so
// that each event can be placed: a string or a literal ends at the count, a number one before
// it (the parser has looked at one character past it), a bracket just before it.
struct CountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    std::size_t* taken = nullptr;

    reference operator*() const { return *at; }
    CountingIterator& operator++() {
        ++at;
        ++*taken;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at == other.at; }
    bool operator!=(const CountingIterator& other) const { return at != other.at; }
};

bool isNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool isWordCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '+' || c == '.' || c == '_';
}

// The reason of a parse error without the parser's framing: "[json.exception.parse_error.101]
// parse error at line 1, column 2: syntax error while parsing value - invalid literal; last
// read: 'tru'; expected ..." gives "invalid literal; expected ...", and
// "[json.exception.out_of_range.406] number overflow parsing '1e400'" gives "number overflow
// parsing '1e400'". (The position is ours.)
std::string reason(std::string what) {
    const std::size_t kindEnd = what.find("] ");
    if (what.rfind("[json.exception.", 0) == 0 && kindEnd != std::string::npos) {
        what.erase(0, kindEnd + 2);
    }
    const std::size_t column = what.find("column ");
    const std::size_t colon = column == std::string::npos ? column : what.find(": ", column);
    if (colon != std::string::npos) what.erase(0, colon + 2);
    const std::size_t dash = what.find(" - ");
    if (what.rfind("syntax error", 0) == 0 && dash != std::string::npos) what.erase(0, dash + 3);
    const std::size_t lastRead = what.find("; last read: '");
    if (lastRead != std::string::npos) {
        const std::size_t next = what.find("'; ", lastRead + 14);
        what.erase(lastRead, next == std::string::npos ? std::string::npos : next + 1 - lastRead);
    }
    return what;
}

// Builds the tree from the parser's events.
class TreeBuilder {
  public:
    TreeBuilder(std::string_view text, const std::size_t& taken) : text_(text), taken_(taken) {}

    bool null() { return leaf(Node::Type::Null, taken_ - 4, taken_) != nullptr; }
    bool boolean(bool value) {
        const std::size_t length = value ? 4 : 5;
        return leaf(Node::Type::Boolean, taken_ - length, taken_) != nullptr;
    }
    bool number_integer(std::int64_t value) { return number(Node::Type::Integer, value, false); }
    bool number_unsigned(std::uint64_t value) {
        const bool huge = value > static_cast<std::uint64_t>(INT64_MAX);
        return number(Node::Type::Integer, huge ? 0 : static_cast<std::int64_t>(value), huge);
    }
    bool number_float(double, const std::string& token) {
        // Digits alone are a whole number too long for 64 bits: out of every range here.
        const bool whole = token.find_first_of(".eE") == std::string::npos;
        return number(whole ? Node::Type::Integer : Node::Type::Float, 0, whole);
    }
    bool string(std::string& value) {
        Node* node = leaf(Node::Type::String, stringBegin(), taken_);
        if (node == nullptr) return false;
        node->string = std::move(value);
        return true;
    }
    bool binary(Json::binary_t&) { return false; }  // never produced for JSON text
    bool start_object(std::size_t) { return open(Node::Type::Object); }
    bool start_array(std::size_t) { return open(Node::Type::Array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& name) {
        Node& object = *open_.back();
        object.keys.push_back(std::move(name));
        object.keyBegins.push_back(stringBegin());
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) {
        const std::size_t at = std::min(position > 0 ? position - 1 : 0, text_.size());
        errorText_ = reason(e.what());
        // A missing end is reported where the text ends; anything else where its token begins.
        errorOffset_ = errorText_.rfind("unexpected end of input", 0) == 0 ? at : tokenStart(at);
        return false;
    }

    Node& root() { return root_; }
    // Why the tree was not built although the text may be JSON, or empty.
    const std::string& failure() const { return failure_; }
    std::size_t errorOffset() const { return errorOffset_; }
    const std::string& errorText() const { return errorText_; }

  private:
    // Places a new value: the root, or the next item of the innermost open container.
    Node* leaf(Node::Type type, std::size_t begin, std::size_t end) {
        if (++values_ > MaxValues) {
            failure_ = "holds more values than any library can";
            errorOffset_ = begin;
            return nullptr;
        }
        Node* node = &root_;
        if (!open_.empty()) node = &open_.back()->items.emplace_back();
        node->type = type;
        node->begin = begin;
        node->end = end;
        return node;
    }
    bool number(Node::Type type, std::int64_t value, bool huge) {
        std::size_t end = taken_;
        if (end > 0 && end <= text_.size() && !isNumberCharacter(text_[end - 1])) --end;
        std::size_t begin = end;
        while (begin > 0 && isNumberCharacter(text_[begin - 1])) --begin;
        Node* node = leaf(type, begin, end);
        if (node == nullptr) return false;
        node->integer = value;
        node->huge = huge;
        return true;
    }
    // Where the token the parser stopped in begins: the parser stops one character into what
    // follows a bad word ("tru" followed by a line break), or on the bad character itself.
    std::size_t tokenStart(std::size_t at) const {
        if (at >= text_.size() || !isWordCharacter(text_[at])) {
            std::size_t before = at;
            while (before > 0 && (text_[before - 1] == ' ' || text_[before - 1] == '\n' ||
                                  text_[before - 1] == '\r' || text_[before - 1] == '\t')) {
                --before;
            }
            if (before == 0 || !isWordCharacter(text_[before - 1])) return at;
            at = before - 1;
        }
        while (at > 0 && isWordCharacter(text_[at - 1])) --at;
        return at;
    }
    // The opening quote of the string whose closing quote was the last character taken: the
    // nearest quote before it that is not escaped (inside a string every quote is).
    std::size_t stringBegin() const {
        std::size_t at = taken_ - 1;
        while (at > 0) {
            --at;
            if (text_[at] != '"') continue;
            std::size_t backslashes = 0;
            while (at > backslashes && text_[at - 1 - backslashes] == '\\') ++backslashes;
            if (backslashes % 2 == 0) return at;
        }
        return 0;
    }
    bool open(Node::Type type) {
        if (open_.size() >= MaxNesting) {
            failure_ = "lists and objects nest too deeply";
            errorOffset_ = taken_ - 1;
            return false;
        }
        // Only the innermost container grows while it is open, so the pointers to the
        // containers around it stay valid.
        Node* node = leaf(type, taken_ - 1, taken_);
        if (node == nullptr) return false;
        open_.push_back(node);
        return true;
    }
    bool close() {
        open_.back()->end = taken_;
        open_.pop_back();
        return true;
    }

    std::string_view text_;
    const std::size_t& taken_;
    Node root_;
    std::vector<Node*> open_;
    std::size_t values_ = 0;
    std::string failure_;
    std::size_t errorOffset_ = 0;
    std::string errorText_;
};

// ---- Reading the tree ------------------------------------------------------------------

std::string range(long low, long high) { return std::to_string(low) + ".." + std::to_string(high); }

std::string kindList() {
    std::string names;
    for (const LayerKindEntry& entry : LayerKinds) {
        names += entry.name;
        names += ", ";
    }
    return names;
}

std::string blendList() {
    std::string names;
    for (const BlendModeEntry& entry : BlendModes) {
        names += entry.name;
        names += ", ";
    }
    return names;
}

// The names of a kind's fields, in record order.
struct NameCollector {
    std::vector<std::string> names;
    template <typename T>
    bool field(const char* name, T&) {
        names.emplace_back(name);
        return true;
    }
    template <typename T>
    bool word(const char* name, T&) {
        names.emplace_back(name);
        return true;
    }
    template <typename T>
    bool weights(const char* name, T&) {
        names.emplace_back(name);
        return true;
    }
};

// A colour (a field the list marks as a colour's red, and the two fields after it) that may be
// given as one "#rrggbb" under the red field's name without "Red".
struct Triple {
    std::string name;
    std::string channels[3];
};

std::vector<Triple> triplesOf(const std::vector<std::string>& names) {
    std::vector<Triple> triples;
    for (std::size_t i = 0; i + 2 < names.size(); ++i) {
        const FieldMeaning* meaning = fieldMeaning(names[i]);
        const std::size_t red = names[i].find("Red");
        if (meaning == nullptr || meaning->role != FieldRole::ColourRed ||
            red == std::string::npos) {
            continue;
        }
        std::string name = names[i];
        name.erase(red, 3);
        triples.push_back({name, {names[i], names[i + 1], names[i + 2]}});
    }
    return triples;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "U+6F22" for the one character of `utf8`.
std::string codePointName(std::string_view utf8) {
    const auto lead = static_cast<unsigned char>(utf8.empty() ? 0 : utf8[0]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra && i < static_cast<int>(utf8.size()); ++i) {
        c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    }
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// A text's code page bytes. The code page conversion leaves out the 0 character, which ends
// a text in the editor; here it is a byte like any other (a description may store one), so the
// pieces between 0 characters are converted one by one. False, with the character refused
// named in `bytes`, when one has no byte.
bool textBytes(std::string_view utf8, std::string& bytes) {
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t zero = std::min(utf8.find('\0', start), utf8.size());
        const Windows1252Text piece = utf8ToWindows1252(utf8.substr(start, zero - start));
        if (!piece.ok) {
            bytes = codePointName(piece.refused);
            return false;
        }
        out += piece.bytes;
        if (zero == utf8.size()) break;
        out += '\0';
        start = zero + 1;
    }
    bytes.swap(out);
    return true;
}

class Reader {
  public:
    Reader(std::string_view text, TextError& error) : text_(text), error_(error) {}

    bool document(const Node& root, std::vector<Texture>& textures, TextShape& shape) {
        if (root.type != Node::Type::Object) {
            return fail(root.begin, "",
                        "the document is not an object: it holds one texture, or a library as "
                        "{\"textures\": [...]}");
        }
        Members members(*this, root);
        if (!members.unique()) return false;
        const Node* list = members.take("textures");
        if (list == nullptr) {
            shape = TextShape::Texture;
            textures.resize(1);
            return texture(members, textures[0]);
        }
        shape = TextShape::Library;
        if (!members.allTaken("a library (it holds only \"textures\")")) return false;
        if (list->type != Node::Type::Array) {
            return fail(list->begin, "textures", "expects a list of textures, not " + what(*list));
        }
        if (list->items.size() > static_cast<std::size_t>(MaxLibraryTextures)) {
            return fail(list->items[MaxLibraryTextures].begin, "textures",
                        "a library holds at most 255 textures");
        }
        textures.resize(list->items.size());
        for (std::size_t i = 0; i < list->items.size(); ++i) {
            const Node& item = list->items[i];
            if (item.type != Node::Type::Object) {
                return fail(item.begin, "textures", "expects a texture object, not " + what(item));
            }
            Members fields(*this, item);
            if (!fields.unique() || !texture(fields, textures[i])) return false;
        }
        return true;
    }

    bool fail(std::size_t offset, std::string field, std::string message) {
        offset = std::min(offset, text_.size());
        int line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < offset; ++i) {
            if (text_[i] == '\n') ++line, lineStart = i + 1;
        }
        int column = 1;
        for (std::size_t i = lineStart; i < offset; ++i) {
            if ((static_cast<std::uint8_t>(text_[i]) & 0xC0) != 0x80) ++column;
        }
        error_ = {line, column, std::move(field), std::move(message)};
        return false;
    }

    // A value as the message shows it: its own text for a number, string or literal (cut
    // short when long), its type for a container.
    std::string what(const Node& node) const {
        if (node.type == Node::Type::Object) return "an object";
        if (node.type == Node::Type::Array) return "a list";
        std::string_view token = text_.substr(node.begin, node.end - node.begin);
        if (token.size() > 40) return escapedBytes(token.substr(0, 36)) + "...";
        return escapedBytes(token);
    }

  private:
    // The members of one object, each taken at most once; what is left is unknown.
    class Members {
      public:
        Members(Reader& reader, const Node& object)
            : reader_(reader), object_(object), taken_(object.keys.size(), false) {}

        // False, with the error, when a name is given twice.
        bool unique() {
            std::map<std::string_view, std::size_t> seen;
            for (std::size_t i = 0; i < object_.keys.size(); ++i) {
                if (!seen.emplace(object_.keys[i], i).second) {
                    return reader_.fail(object_.keyBegins[i], escapedBytes(object_.keys[i]),
                                        "given twice");
                }
            }
            return true;
        }
        const Node* take(std::string_view name) {
            for (std::size_t i = 0; i < object_.keys.size(); ++i) {
                if (object_.keys[i] == name) {
                    taken_[i] = true;
                    return &object_.items[i];
                }
            }
            return nullptr;
        }
        bool has(std::string_view name) const {
            return std::find(object_.keys.begin(), object_.keys.end(), name) != object_.keys.end();
        }
        // False, with the error at the first unknown name, when a member was never taken.
        bool allTaken(const std::string& owner) {
            for (std::size_t i = 0; i < object_.keys.size(); ++i) {
                if (!taken_[i]) {
                    return reader_.fail(object_.keyBegins[i], escapedBytes(object_.keys[i]),
                                        "not a field of " + owner);
                }
            }
            return true;
        }

      private:
        Reader& reader_;
        const Node& object_;
        std::vector<bool> taken_;
    };

    bool integer(const Node& node, const std::string& field, long low, long high, long& value) {
        if (node.type == Node::Type::Integer) {
            if (!node.huge && node.integer >= low && node.integer <= high) {
                value = static_cast<long>(node.integer);
                return true;
            }
            return fail(node.begin, field, what(node) + " is out of range " + range(low, high));
        }
        return fail(node.begin, field,
                    "expects a whole number " + range(low, high) + ", not " + what(node));
    }

    bool texture(Members& members, Texture& out) {
        std::uint16_t sides[2] = {256, 256};
        const char* sideNames[2] = {"width", "height"};
        for (int i = 0; i < 2; ++i) {
            const Node* node = members.take(sideNames[i]);
            if (node == nullptr) continue;
            long side = 0;
            if (!integer(*node, sideNames[i], 0, 65535, side)) return false;
            if (side != 32 && side != 64 && side != 128 && side != 256 && side != 512) {
                return fail(node->begin, sideNames[i],
                            what(*node) + " is not a side length: 32, 64, 128, 256 or 512");
            }
            sides[i] = static_cast<std::uint16_t>(side);
        }
        std::vector<Layer> layers;
        if (const Node* list = members.take("layers")) {
            if (list->type != Node::Type::Array) {
                return fail(list->begin, "layers", "expects a list of layers, not " + what(*list));
            }
            if (list->items.size() > MaxLayers) {
                return fail(list->items[MaxLayers].begin, "layers",
                            "a texture holds at most 255 layers");
            }
            layers.resize(list->items.size());
            for (std::size_t i = 0; i < list->items.size(); ++i) {
                if (!layer(list->items[i], layers[i])) return false;
            }
        }
        if (!members.allTaken("a texture (width, height, layers)")) return false;
        out.reset();
        out.layers = std::move(layers);
        out.setSize(sides[0], sides[1]);
        return true;
    }

    bool kind(const Node& node, LayerKind& out) {
        if (node.type == Node::Type::String) {
            for (const LayerKindEntry& entry : LayerKinds) {
                if (node.string == entry.name) return out = entry.kind, true;
            }
            return fail(node.begin, "kind",
                        what(node) + " is not a layer kind: " + kindList() + "or a code 0..255");
        }
        long code = 0;
        if (node.type != Node::Type::Integer) {
            return fail(node.begin, "kind",
                        "expects a kind name or a code 0..255, not " + what(node));
        }
        if (!integer(node, "kind", 0, 255, code)) return false;
        out = static_cast<LayerKind>(code);
        return true;
    }

    bool blend(const Node& node, BlendMode& out) {
        if (node.type == Node::Type::String) {
            for (const BlendModeEntry& entry : BlendModes) {
                if (node.string == entry.name) return out = entry.mode, true;
            }
            return fail(node.begin, "blend",
                        what(node) + " is not a blend mode: " + blendList() + "or a code 0..255");
        }
        long code = 0;
        if (node.type != Node::Type::Integer) {
            return fail(node.begin, "blend",
                        "expects a blend name or a code 0..255, not " + what(node));
        }
        if (!integer(node, "blend", 0, 255, code)) return false;
        out = static_cast<BlendMode>(code);
        return true;
    }

    // Hands each block field its value: from its own member, from a "#rrggbb" triple, or
    // left as a new layer has it.
    struct FieldReader {
        Reader& reader;
        Members& members;
        std::map<std::string, long> fromTriples;
        const Node* textLength = nullptr;  // the member that gave textLength, if one did

        // The member that gives the field, if any: nullptr both when it comes from a triple
        // (then `value` is set) and when it is left out.
        bool byteOrWord(const char* name, long high, long& value, const Node*& node) {
            node = nullptr;
            if (auto found = fromTriples.find(name); found != fromTriples.end()) {
                value = found->second;
                return true;
            }
            node = members.take(name);
            return node == nullptr || reader.integer(*node, name, 0, high, value);
        }
        bool field(const char* name, std::uint8_t& f) {
            long value = f;
            const Node* node = nullptr;
            if (!byteOrWord(name, 255, value, node)) return false;
            if (std::string_view(name) == "textLength") textLength = node;
            f = static_cast<std::uint8_t>(value);
            return true;
        }
        bool word(const char* name, std::uint16_t& f) {
            long value = f;
            const Node* node = nullptr;
            if (!byteOrWord(name, 65535, value, node)) return false;
            f = static_cast<std::uint16_t>(value);
            return true;
        }
        bool weights(const char* name, std::int8_t (&kernel)[9]) {
            const Node* node = members.take(name);
            if (node == nullptr) return true;
            if (node->type != Node::Type::Array) {
                return reader.fail(
                    node->begin, name,
                    "expects a list of 9 weights -128..127, not " + reader.what(*node));
            }
            if (node->items.size() != 9) {
                return reader.fail(node->begin, name,
                                   "expects 9 weights, not " + std::to_string(node->items.size()));
            }
            for (std::size_t i = 0; i < 9; ++i) {
                long weight = 0;
                if (!reader.integer(node->items[i], name, -128, 127, weight)) return false;
                kernel[i] = static_cast<std::int8_t>(weight);
            }
            return true;
        }
    };

    bool colour(const Node& node, const std::string& name, long (&channels)[3]) {
        const bool shaped =
            node.type == Node::Type::String && node.string.size() == 7 && node.string[0] == '#';
        for (int i = 0; shaped && i < 3; ++i) {
            const int high = hexDigit(node.string[1 + 2 * i]);
            const int low = hexDigit(node.string[2 + 2 * i]);
            if (high < 0 || low < 0) break;
            channels[i] = high * 16 + low;
            if (i == 2) return true;
        }
        return fail(node.begin, name, "expects a colour \"#rrggbb\", not " + what(node));
    }

    bool layer(const Node& node, Layer& out) {
        if (node.type != Node::Type::Object) {
            return fail(node.begin, "layers", "expects a layer object, not " + what(node));
        }
        Members members(*this, node);
        if (!members.unique()) return false;
        LayerKind kindOfLayer = LayerKind::SolidColor;
        if (const Node* k = members.take("kind")) {
            if (!kind(*k, kindOfLayer)) return false;
        }
        // What the layer does not give is as a new layer of its kind has it, so that a
        // description written by hand starts where the texture editor's Add does.
        Layer layer = newLayer(kindOfLayer);
        const std::string kindName = layerKindName(layer.kind)
                                         ? std::string(layerKindName(layer.kind))
                                         : "kind " + std::to_string(kindCode(layer.kind));
        if (!isFilter(layer.kind)) {
            if (const Node* i = members.take("intensity")) {
                long value = 0;
                if (!integer(*i, "intensity", 0, 255, value)) return false;
                layer.intensity = static_cast<std::uint8_t>(value);
            }
            if (const Node* b = members.take("blend")) {
                if (!blend(*b, layer.blendMode)) return false;
            }
        }

        NameCollector collector;
        visitBlockFields(layer, collector);
        FieldReader reader{*this, members, {}, nullptr};
        for (const Triple& triple : triplesOf(collector.names)) {
            const Node* given = members.take(triple.name);
            if (given == nullptr) continue;
            long channels[3] = {0, 0, 0};
            if (!colour(*given, triple.name, channels)) return false;
            for (int c = 0; c < 3; ++c) {
                if (members.has(triple.channels[c])) {
                    return fail(given->begin, triple.name,
                                "gives " + triple.channels[c] + " too, which is also given alone");
                }
                reader.fromTriples[triple.channels[c]] = channels[c];
            }
        }
        if (!visitBlockFields(layer, reader)) return false;
        if (layer.kind == LayerKind::Text && !text(members, reader.textLength, layer.text)) {
            return false;
        }
        if (!members.allTaken("a " + kindName + " layer")) return false;
        out = layer;
        return true;
    }

    // textString, and textLength checked against it where it was given (by `length`).
    bool text(Members& members, const Node* length, TextParams& text) {
        const Node* string = members.take("textString");
        std::string bytes(text.textString, strnlen(text.textString, sizeof text.textString));
        if (string != nullptr) {
            bytes.clear();
            if (string->type != Node::Type::String) {
                return fail(string->begin, "textString", "expects a string, not " + what(*string));
            }
            if (!textBytes(string->string, bytes)) {
                return fail(string->begin, "textString",
                            "the character " + bytes +
                                " has no Windows-1252 byte; a text holds only those");
            }
            if (bytes.size() > MaxTextBytes) {
                return fail(string->begin, "textString",
                            "holds " + std::to_string(bytes.size()) +
                                " characters, more than the 254 a text layer stores");
            }
        }
        const std::size_t implied = bytes.empty() ? 0 : bytes.size() + 1;
        if (length != nullptr) {
            const bool agrees =
                text.textLength == implied || (bytes.empty() && text.textLength < 2);
            if (!agrees) {
                return fail(length->begin, "textLength",
                            std::to_string(text.textLength) + " does not match textString, which " +
                                (bytes.empty() ? std::string("is empty (textLength 0 or 1)")
                                               : "stores " + std::to_string(bytes.size()) +
                                                     " characters (textLength " +
                                                     std::to_string(implied) + ")"));
            }
        } else {
            text.textLength = static_cast<std::uint8_t>(implied);
        }
        std::fill(std::begin(text.textString), std::end(text.textString), 0);
        std::copy(bytes.begin(), bytes.end(), text.textString);
        return true;
    }

    std::string_view text_;
    TextError& error_;
};

}  // namespace

std::string textureText(const Texture& texture) { return documentText(textureJson(texture)); }

std::string libraryText(const TextureLibrary& library) {
    Json textures = Json::array();
    const int count = library.size();
    for (int i = 0; i < count; ++i) textures.push_back(textureJson(library.at(i)));
    Json document = Json::object();
    document["textures"] = std::move(textures);
    return documentText(document);
}

bool readText(std::string_view text, TextureLibrary& library, TextShape& shape, TextError& error) {
    std::size_t taken = 0;
    TreeBuilder builder(text, taken);
    const CountingIterator first{text.data(), &taken};
    const CountingIterator last{text.data() + text.size(), &taken};
    Reader reader(text, error);
    // The parser takes a 0 byte for the end of its input and would read what comes before it
    // as the whole document; no JSON text holds one, anywhere.
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
        return reader.fail(zero, "", "not valid JSON: a 0 byte, which no JSON text holds");
    }
    if (!Json::sax_parse(first, last, &builder)) {
        if (!builder.failure().empty()) {
            return reader.fail(builder.errorOffset(), "", builder.failure());
        }
        return reader.fail(builder.errorOffset(), "",
                           "not valid JSON: " + escapedBytes(builder.errorText()));
    }
    std::vector<Texture> textures;
    TextShape found = TextShape::Texture;
    if (!reader.document(builder.root(), textures, found)) return false;
    library.clear();
    for (Texture& texture : textures) library.append() = std::move(texture);
    shape = found;
    return true;
}

}  // namespace kvl
