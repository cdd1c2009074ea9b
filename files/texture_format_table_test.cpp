// The KVT format's table of parameter blocks is prose in files/texture_file.h, for people who
// write readers of their own; these tests read it against the list of kinds, so that a kind or a
// field changed in engine/kind_list.h cannot leave the description behind.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/kind_list.h"
#include "engine/layer.h"

namespace kvl {
namespace {

struct ListField {
    std::string access;  // field, word, weights or chars
    std::string name;
};
struct ListBlock {
    int code;
    std::string block;
    std::vector<ListField> fields;
};

#define KVL_TABLE_FIELD(access, name, ...) {#access, #name},
#define KVL_TABLE_BLOCK(name, code, block, ...) \
    {code, #block, {KVL_FIELDS_##name(KVL_TABLE_FIELD)}},
#define KVL_TABLE_NO_BLOCK(...)
const std::vector<ListBlock> ListBlocks = {
    KVL_LAYER_KINDS(KVL_TABLE_BLOCK, KVL_TABLE_NO_BLOCK, KVL_TABLE_BLOCK)};
#undef KVL_TABLE_FIELD
#undef KVL_TABLE_BLOCK
#undef KVL_TABLE_NO_BLOCK

// The fixed bytes a block takes in a record, and whether text bytes follow them.
int fixedBytes(const ListBlock& b) {
    int bytes = 0;
    for (const ListField& f : b.fields) {
        if (f.access == "field") bytes += 1;
        if (f.access == "word") bytes += 2;
        if (f.access == "weights") bytes += 9;
    }
    return bytes;
}
bool hasText(const ListBlock& b) {
    for (const ListField& f : b.fields) {
        if (f.access == "chars") return true;
    }
    return false;
}

struct TableRow {
    int code;
    std::string block;
    std::string bytes;   // "3", or "8+L-1" for a block followed by text
    std::string fields;  // the text of the row and its continuation lines
};

struct FormatTable {
    std::vector<TableRow> rows;
    std::vector<std::pair<int, int>> blockless;  // the code ranges of the rows without a block
};

// Reads the table from the header: the rows after its heading line up to the first row of a
// code range ("9..99"), then those ranges up to the blank comment line.
FormatTable readTable() {
    std::ifstream in(std::string(KVL_SOURCE_DIR) + "/files/texture_file.h");
    EXPECT_TRUE(in) << "files/texture_file.h cannot be read";
    const std::regex heading(R"(^//\s+kind\s+block\s+bytes\s+fields in order\s*$)");
    const std::regex row(R"(^//   (\d+)\s+(\w+)\s+(\S+)\s+(.*)$)");
    const std::regex continuation(R"(^//\s{20,}(\S.*)$)");
    // A range of codes, "9..99" or a single code, followed by a comma or the row's "-".
    const std::regex range(R"(^//   (\d+)(?:\.\.(\d+))?(?:,|\s+-\s.*)$)");
    FormatTable table;
    bool inTable = false, inRanges = false;
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!inTable) {
            inTable = std::regex_match(line, heading);
            continue;
        }
        if (std::regex_match(line, m, range)) {
            inRanges = true;
            const int first = std::stoi(m[1]);
            table.blockless.emplace_back(first, m[2].matched ? std::stoi(m[2]) : first);
        } else if (inRanges) {
            if (!std::regex_match(line, continuation)) break;
        } else if (std::regex_match(line, m, row)) {
            table.rows.push_back({std::stoi(m[1]), m[2], m[3], m[4]});
        } else if (std::regex_match(line, m, continuation) && !table.rows.empty()) {
            table.rows.back().fields.append(" ").append(m[1].str());
        } else {
            ADD_FAILURE() << "a line of the table that reads as nothing: " << line;
        }
    }
    return table;
}

// The field names a row names, in its order: words such as "plasmaPhaseA", with
// "noiseSeedRed/Green/Blue" standing for the three channels' fields.
std::vector<std::string> namedFields(const std::string& text) {
    const std::regex word(R"([a-z]+[A-Z][A-Za-z]*(/[A-Z][a-z]+)*)");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word);
         it != std::sregex_iterator(); ++it) {
        const std::string token = it->str();
        const std::size_t slash = token.find('/');
        if (slash == std::string::npos) {
            names.push_back(token);
            continue;
        }
        // "fooRed/Green/Blue": the stem is what comes before the first channel's name.
        std::vector<std::string> channels;
        std::stringstream parts(token);
        for (std::string part; std::getline(parts, part, '/');) channels.push_back(part);
        const std::string& first = channels.front();
        std::size_t stemEnd = first.size();
        while (stemEnd > 0 && !std::isupper(static_cast<unsigned char>(first[stemEnd - 1]))) {
            --stemEnd;
        }
        const std::string stem = first.substr(0, stemEnd - 1);
        names.push_back(first);
        for (std::size_t i = 1; i < channels.size(); ++i) names.push_back(stem + channels[i]);
    }
    return names;
}

TEST(TextureFormatTable, EveryBlockOfTheListHasItsRowInCodeOrder) {
    const FormatTable table = readTable();
    ASSERT_EQ(table.rows.size(), ListBlocks.size());
    // The table is in code order, as the list is.
    for (std::size_t i = 0; i < ListBlocks.size(); ++i) {
        EXPECT_EQ(table.rows[i].code, ListBlocks[i].code) << "row " << i;
        EXPECT_EQ(table.rows[i].block, ListBlocks[i].block) << "row " << i;
    }
}

TEST(TextureFormatTable, EachRowHasTheBlocksBytesAndFieldsInRecordOrder) {
    std::map<int, TableRow> rows;
    for (const TableRow& r : readTable().rows) rows[r.code] = r;
    for (const ListBlock& b : ListBlocks) {
        SCOPED_TRACE(b.block);
        ASSERT_TRUE(rows.count(b.code));
        const TableRow& r = rows[b.code];
        const std::string bytes = std::to_string(fixedBytes(b)) + (hasText(b) ? "+L-1" : "");
        EXPECT_EQ(r.bytes, bytes);
        std::vector<std::string> fields;
        for (const ListField& f : b.fields) fields.push_back(f.name);
        EXPECT_EQ(namedFields(r.fields), fields) << r.fields;
    }
}

TEST(TextureFormatTable, TheCodesWithoutABlockAreTheRest) {
    // Generator codes without a block, then filter codes without one, as ranges in code order.
    std::vector<bool> hasBlock(256, false);
    for (const ListBlock& b : ListBlocks) hasBlock[static_cast<std::size_t>(b.code)] = true;
    std::vector<std::pair<int, int>> ranges;
    for (int code = 0; code < 256; ++code) {
        const bool continues =
            !ranges.empty() && ranges.back().second == code - 1 && (code != FirstFilterCode);
        if (hasBlock[static_cast<std::size_t>(code)]) continue;
        if (continues) {
            ranges.back().second = code;
        } else {
            ranges.emplace_back(code, code);
        }
    }
    EXPECT_EQ(readTable().blockless, ranges);
}

// The sentence after the table, "So a whole record is 6 bytes for kinds 0, 1 and 8, ...", as
// one line of text.
std::string recordSizeSentence() {
    std::ifstream in(std::string(KVL_SOURCE_DIR) + "/files/texture_file.h");
    std::string text, line;
    bool inSentence = false;
    while (std::getline(in, line)) {
        const std::size_t at = line.find("So a whole record is ");
        if (at != std::string::npos) inSentence = true;
        if (!inSentence) continue;
        if (text.empty()) {
            text = line.substr(at);
        } else {
            text.append(" ").append(line.substr(line.find_first_not_of("/ ")));
        }
        const std::size_t end = text.find(". ");
        if (end != std::string::npos) return text.substr(0, end);
    }
    ADD_FAILURE() << "no sentence of record sizes after the table";
    return text;
}

// The record sizes the sentence gives by kind code ("6 bytes for kinds 0, 1 and 8"; ranges as
// "9..99"), the size of a text record being that of its fixed fields, and the size it gives
// "the other filters" (-1 if none).
struct RecordSizes {
    std::map<int, int> byCode;
    int otherFilters = -1;
};
RecordSizes readRecordSizes(std::string sentence) {
    sentence = std::regex_replace(sentence, std::regex(R"( \([^)]*when[^)]*\))"), "");
    const std::regex size(
        R"(\b(\d+)(?: bytes)?(?: \+ \(L-1\))? for (?:kinds? ((?:\d+(?:\.\.\d+)?)(?:(?:, | and )\d+(?:\.\.\d+)?\b(?! for| bytes| \+))*)|(the other filters)))");
    const std::regex code(R"((\d+)(?:\.\.(\d+))?)");
    RecordSizes sizes;
    for (auto it = std::sregex_iterator(sentence.begin(), sentence.end(), size);
         it != std::sregex_iterator(); ++it) {
        const int bytes = std::stoi((*it)[1]);
        if ((*it)[3].matched) {
            sizes.otherFilters = bytes;
            continue;
        }
        const std::string codes = (*it)[2];
        for (auto c = std::sregex_iterator(codes.begin(), codes.end(), code);
             c != std::sregex_iterator(); ++c) {
            const int first = std::stoi((*c)[1]);
            const int last = (*c)[2].matched ? std::stoi((*c)[2]) : first;
            for (int k = first; k <= last; ++k) sizes.byCode[k] = bytes;
        }
    }
    return sizes;
}

TEST(TextureFormatTable, TheRecordSizesAreThoseOfTheList) {
    const RecordSizes sizes = readRecordSizes(recordSizeSentence());
    std::map<int, int> expected;
    for (const ListBlock& b : ListBlocks) {
        expected[b.code] = (b.code < FirstFilterCode ? 3 : 1) + fixedBytes(b);
    }
    // The generator codes without a block: kind, intensity and blend mode.
    for (int code = 0; code < FirstFilterCode; ++code) {
        if (expected.count(code) == 0) expected[code] = 3;
    }
    EXPECT_EQ(sizes.byCode, expected);
    EXPECT_EQ(sizes.otherFilters, 1);
}

TEST(TextureFormatTable, RecordSizesAreReadWithTheirCodes) {
    const RecordSizes sizes = readRecordSizes(
        "So a whole record is 6 bytes for kinds 0, 1 and 8, 11 + (L-1) for kind 7 (11 when L "
        "is 0 or 1), 3 for kinds 9..11, 12 for kind 150 and 1 for the other filters");
    EXPECT_EQ(
        sizes.byCode,
        (std::map<int, int>{{0, 6}, {1, 6}, {8, 6}, {7, 11}, {9, 3}, {10, 3}, {11, 3}, {150, 12}}));
    EXPECT_EQ(sizes.otherFilters, 1);
}

TEST(TextureFormatTable, FieldNamesAreReadWithTheirChannels) {
    // The reading itself, on the forms the table uses.
    EXPECT_EQ(namedFields("noiseOctavesRed/Green/Blue, noiseSeedRed/Green/Blue"),
              (std::vector<std::string>{"noiseOctavesRed", "noiseOctavesGreen", "noiseOctavesBlue",
                                        "noiseSeedRed", "noiseSeedGreen", "noiseSeedBlue"}));
    EXPECT_EQ(namedFields("seven 16-bit LE: plasmaPhaseA plasmaPhaseB; then convKernel (nine)"),
              (std::vector<std::string>{"plasmaPhaseA", "plasmaPhaseB", "convKernel"}));
}

}  // namespace
}  // namespace kvl
