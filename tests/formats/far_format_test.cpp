// Farandole Composer modules in the whole-file search: the song text and header extension, patterns
// and samples in sparse slots, cuts, and headers that are not sane.
#include <gtest/gtest.h>

#include "tests/support/far_builder.h"
#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> farCases() {
    const ModuleKind far = ModuleKind::Farandole;
    // 264 bytes of song text, which move every later offset.
    const std::string text(132 * 2, 'x');
    // Patterns played in an order other than their slots', samples in sparse slots.
    const Bytes full = test::buildFar({.title = "Full FAR",
                                       .patterns = {5, 0, 17},
                                       .samples = {{.slot = 0, .length = 1000},
                                                   {.slot = 3, .length = 0},
                                                   {.slot = 40, .length = 300, .sixteenBit = true}},
                                       .text = text,
                                       .headerExtension = 30});
    // A single row and no samples make the smallest module here.
    const Bytes plain = test::buildFar({.title = "Plain", .rows = 1, .samples = {}});
    // The 98-byte header and the text come first, then the 771-byte order header and the 30-byte
    // header extension. Each of the three stored patterns takes 2 + 64 * 64 = 4098 bytes before
    // the sample map.
    const std::size_t orderHeaderAt = 98 + text.size();
    const std::size_t patternsAt = orderHeaderAt + 771 + 30;
    const std::size_t mapAt = patternsAt + 3 * (2 + 64 * 64);
    // The module ends with the last sample: a 48-byte header and its 300 bytes of data.
    const std::size_t lastSampleAt = full.size() - 300 - 48;

    // A cut after the order header is still found and flagged, with its missing count taken to
    // full's end. A cut in the order header, or at 120, inside the text that runs to 362, leaves
    // nothing.
    std::vector<FormatCase> cases = {
        {"whole, alone", full, {{far, 0, full.size(), 0, "Full FAR"}}},
        {"whole, at an odd offset in junk",
         test::junk(1001, 1) + full + test::junk(333, 2),
         {{far, 1001, full.size(), 0, "Full FAR"}}},
        {"one row and no samples", plain, {{far, 0, plain.size(), 0, "Plain"}}},
        {"the title fills its field",
         test::buildFar({.title = std::string(40, 'T') + "XY"}),
         {{far, 0, test::buildFar({}).size(), 0, std::string(40, 'T')}}},
        {"cut in its last sample's data",
         test::junk(21, 3) + full.substr(0, full.size() - 100),
         {{far, 21, full.size() - 100, 100, "Full FAR"}}},
        {"cut in its last sample's header",
         full.substr(0, lastSampleAt + 20),
         {{far, 0, lastSampleAt + 20, full.size() - lastSampleAt - 20, "Full FAR", true}}},
        {"cut in its map of samples",
         full.substr(0, mapAt + 3),
         {{far, 0, mapAt + 3, full.size() - mapAt - 3, "Full FAR", true}}},
        {"cut in its patterns",
         full.substr(0, patternsAt + 500),
         {{far, 0, patternsAt + 500, full.size() - patternsAt - 500, "Full FAR", true}}},
        {"cut in its order header", full.substr(0, orderHeaderAt + 700), {}},
        {"cut in its song text", full.substr(0, 120), {}},
        {"the signature in junk", test::junk(50, 4) + "FAR\xFE" + test::junk(150, 5), {}},
    };

    // Pattern sizes are 2-byte entries from orderHeaderAt + 259, one per slot. Slot 5 gets one
    // byte past whole 64-byte rows, slot 17 a size of 257 rows, and slot 200 just its 2 leading
    // bytes. The 4-byte entries write 0x10001, or 65537, past the map and in the last sample's
    // header.
    const test::Spoilt spoilt[] = {
        {"no end of text after the title", 46, 0x1B, 1},
        {"a tempo of 16", 75, 16, 1},
        {"a header too short for its text", 47, static_cast<unsigned>(98 + text.size() + 770), 2},
        {"a pattern that is not whole rows", orderHeaderAt + 259 + 2 * 5, 2 + 64 * 64 + 1, 2},
        {"a pattern of 257 rows", orderHeaderAt + 259 + 2 * 17, 2 + 64 * 257, 2},
        {"a pattern of no rows", orderHeaderAt + 259 + 2 * 200, 2, 2},
        {"a sample over 64 KiB", mapAt + 8 + 32, 0x10001, 4},
        {"a loop end past 64 KiB", lastSampleAt + 42, 0x10001, 4},
    };
    test::addSpoilt(cases, full, spoilt);

    cases.push_back(test::besideOtherFormats(far, full, "Full FAR", plain, "Plain"));
    const Bytes xm = test::buildXm({.title = "XM"});
    // Back to back with an XM, the expected offsets are running sums of the sizes.
    cases.push_back({"back to back",
                     full + plain + xm,
                     {{far, 0, full.size(), 0, "Full FAR"},
                      {far, full.size(), plain.size(), 0, "Plain"},
                      {ModuleKind::XM, full.size() + plain.size(), xm.size(), 0, "XM"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Far, FormatTableTest, testing::ValuesIn(farCases()), test::formatCaseName);

} // namespace
} // namespace zendrow
