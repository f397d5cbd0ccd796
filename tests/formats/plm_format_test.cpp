// Disorder Tracker 2 modules in the whole-file search: patterns placed side by side, empty sample
// slots, longer headers, cuts, and headers or pointers that are not sane.
#include <gtest/gtest.h>

#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"
#include "tests/support/plm_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

// Each case pairs a built file with the modules the search must report in it, each given as kind,
// offset, length, missing bytes and title; an empty list means nothing may be found.
std::vector<FormatCase> plmCases() {
    const ModuleKind plm = ModuleKind::PLM;
    // The header (96 bytes), 2 orders, 2 pattern and 3 sample pointers: the tables end at 124.
    const Bytes full = test::buildPlm({.title = "Full PLM",
                                       .channels = 8,
                                       .orders = {{0, 0, 0}, {0, 4, 1}},
                                       .patterns = {{.rows = 64, .channels = 4}, {.rows = 16, .channels = 4}},
                                       .samples = {{500}, {0, false}, {200}}});
    // Orders start right after the 96-byte header, and the 2 orders take 4 bytes each, so the
    // pattern pointers start at 104; 2 pattern and 3 sample pointers of 4 bytes each then end the
    // tables at 124.
    const std::size_t ordersAt = 96;
    const std::size_t patternPointersAt = 104;
    const std::size_t firstPatternAt = 124;
    // Each pattern is a 32-byte header plus 5 bytes a cell: 32 + 1280 for the 64-row pattern and
    // 32 + 320 for the 16-row one, so the first sample starts at 124 + 1312 + 352 = 1788.
    const std::size_t firstSampleAt = firstPatternAt + (32 + 64 * 4 * 5) + (32 + 16 * 4 * 5);
    const Bytes small = test::buildPlm({.title = "Small", .samples = {}});

    std::vector<FormatCase> cases;
    test::addWhole(cases, "patterns side by side", plm, full, "Full PLM");
    test::addWhole(cases, "no samples", plm, small, "Small");
    // Header sizes of 120 and 90, above the 96 and 71 the spoilt cases name as the least, must be
    // read from the file and skipped over, not assumed.
    test::addWhole(cases, "longer headers than its own",
                   plm, test::buildPlm({.title = "Long", .headerSize = 120, .sampleHeaderSize = 90}), "Long");
    test::addWhole(cases, "no orders, no patterns",
                   plm, test::buildPlm({.title = "Bare", .orders = {}, .patterns = {}, .samples = {{10}}}), "Bare");
    // The expected length is that of a file with the default title, so the title field has a fixed
    // width and 48 characters fill it exactly.
    cases.push_back({"the title fills its field",
                     test::buildPlm({.title = std::string(48, 'T')}),
                     {{plm, 0, test::buildPlm({}).size(), 0, std::string(48, 'T')}}});
    // 150 bytes from the end lies inside the last sample's 200 bytes of data, so the module is
    // still expected; the gone case below keeps only the first sample's 71-byte header and 20 of
    // its 500 data bytes.
    test::addCut(cases, "cut in its last sample's data", plm, full, full.size() - 150, "Full PLM");
    // Every pointer must land in the file: a cut before the last sample leaves none.
    test::addGone(cases, "cut in its first sample's data", full, firstSampleAt + 71 + 20);
    test::addGone(cases, "cut in its tables", full, 110);
    test::addGone(cases, "cut in its header", full, 60);
    cases.push_back({"the signature in junk", Bytes("PLM\x1A", 4) + test::junk(300, 5), {}});

    // Each entry names a fault, an offset into full and the value written there; a fourth number,
    // where given, is the value's width in bytes. An order's fourth byte names its pattern and
    // only patterns 0 and 1 exist; the song has 8 channels, so channel 8 is out of range; a
    // pointer of 100 lands below 124, inside the tables.
    const test::Spoilt spoilt[] = {
        {"a header shorter than 96 bytes", 4, 95},
        {"version 0x11", 5, 0x11},
        {"no channels", 54, 0},
        {"33 channels", 54, 33},
        {"an order of a pattern not stored", ordersAt + 3, 2},
        {"an order at a channel the song has not", ordersAt + 4 + 2, 8},
        {"a pattern pointer into the tables", patternPointersAt, 100, 4},
        {"a pattern pointer past the file", patternPointersAt + 4, 1u << 20, 4},
        {"a pattern of no channels", firstPatternAt + 5, 0},
        {"a pattern of 33 channels", firstPatternAt + 5, 33},
        {"a sample without its mark", firstSampleAt + 3, 0},
        {"a sample header shorter than 71 bytes", firstSampleAt + 4, 70},
    };
    test::addSpoilt(cases, full, spoilt);

    cases.push_back(test::besideOtherFormats(plm, full, "Full PLM", small, "Small"));
    return cases;
}

// Each case becomes one run of FormatTableTest, named by formatCaseName.
INSTANTIATE_TEST_SUITE_P(Plm, FormatTableTest, testing::ValuesIn(plmCases()), test::formatCaseName);

} // namespace
} // namespace zendrow
