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
    const std::regex range(R"(^//   (\d+)\.\.(\d+)\b.*$)");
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
            table.blockless.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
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
