// Glyph lookup over the largest built-in table: the binary search the
// renderer uses against the linear search it replaced.

#include "bench/benches.h"

#include <cstdio>
#include <vector>

#include "bench/bench_util.h"
#include "panel/glyphs/glyph_table.h"

namespace bench {

namespace {

// The lookup as it was: walk the table up to the code or the end entry.
const GlyphEntry* FindGlyphLinearly(const GlyphEntry* table, uint32_t code) {
    for (const GlyphEntry* entry = table; entry->code != 0; ++entry) {
        if (entry->code == code) {
            return entry;
        }
    }
    return nullptr;
}

struct Table {
    const char* name;
    const GlyphEntry* glyphs;
};

// Nanoseconds per lookup of every code of the table and as many missing
// ones, repeated until the run takes a while.
template <typename Find>
double NsPerLookup(const std::vector<uint32_t>& codes, const GlyphEntry* table, Find find,
                   int rounds, size_t* found) {
    double begin = NowMs();
    size_t hits = 0;
    for (int round = 0; round < rounds; ++round) {
        for (uint32_t code : codes) {
            hits += find(table, code) != nullptr;
        }
    }
    *found = hits / rounds;
    return (NowMs() - begin) * 1e6 / (static_cast<double>(rounds) * codes.size());
}

}  // namespace

bool RunGlyphBench() {
    const Table tables[] = {
        {"Japanese", kGlyphsJapanese}, {"Simplified Chinese", kGlyphsSimplifiedChinese},
        {"Korean", kGlyphsKorean},     {"Cyrillic", kGlyphsCyrillic},
        {"Turkish", kGlyphsTurkish},   {"Western", kGlyphsWestern},
    };
    const Table* largest = &tables[0];
    for (const Table& table : tables) {
        if (GlyphCount(table.glyphs) > GlyphCount(largest->glyphs)) {
            largest = &table;
        }
    }
    size_t count = GlyphCount(largest->glyphs);
    // Every code in the table, each followed by one just above it that the
    // table may lack.
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < count; ++i) {
        codes.push_back(largest->glyphs[i].code);
        codes.push_back(largest->glyphs[i].code + 0x10000);
    }
    std::vector<double> binary, linear;
    size_t binaryFound = 0;
    size_t linearFound = 0;
    for (int run = 0; run < Runs(); ++run) {
        binary.push_back(NsPerLookup(codes, largest->glyphs, FindGlyph, 20, &binaryFound));
        linear.push_back(NsPerLookup(codes, largest->glyphs, FindGlyphLinearly, 1, &linearFound));
    }
    if (binaryFound != count || linearFound != count) {
        std::fprintf(stderr, "glyph bench: the searches disagree (%zu, %zu of %zu)\n", binaryFound,
                     linearFound, count);
        return false;
    }
    PrintSection(Format("5. Glyph lookup, %s table (%zu glyphs; half the codes missing)",
                        largest->name, count));
    PrintRow({"binary search, per lookup", Median(binary), "ns", "linear search", Median(linear),
              "", 0});
    return true;
}

}  // namespace bench
