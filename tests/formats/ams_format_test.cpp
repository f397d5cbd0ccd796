// Extreme's Tracker and Velvet Studio modules in the whole-file search: raw, packed and 16-bit
// samples, shadow and empty instruments, each revision's header, cuts, and fields out of range.
#include <gtest/gtest.h>

#include "tests/support/ams_builder.h"
#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

using test::AmsLayout;
using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

// Builds the AMS table from two full files. The Extreme one has a raw, a packed and a 16-bit
// sample. The Velvet one has four instruments, including a shadow and an empty one.
std::vector<FormatCase> amsCases() {
    const ModuleKind ams = ModuleKind::AMS;
    const Bytes extreme = test::buildAms({.title = "Full Extreme",
                                          .samples = {{.frames = 500}, {.frames = 300, .packed = true},
                                                      {.frames = 40, .sixteenBit = true}},
                                          .text = "song"});
    const AmsLayout velvetLayout{
        .velvet = true,
        .title = "Full Velvet",
        .instruments = {{.samples = {{.frames = 600, .packed = true}}, .envelopePoints = 4},
                        {.samples = {{.frames = 600}, {.frames = 80}}, .shadows = 1},
                        {.samples = {}},
                        {.samples = {{.frames = 70, .sixteenBit = true}, {.frames = 300}}}},
        .text = "notes"};
    const Bytes velvet = test::buildAms(velvetLayout);
    // Equals 19. The Velvet header cut and the Velvet field offsets below count from it.
    const std::size_t velvetHeaderAt = 8 + 11;

    std::vector<FormatCase> cases;
    test::addWhole(cases, "Extreme's Tracker", ams, extreme, "Full Extreme");
    test::addWhole(cases, "Velvet Studio 2.02, a shadow and an empty instrument", ams, velvet, "Full Velvet");
    test::addWhole(cases, "Velvet Studio 2.01", ams, test::buildAms({.velvet = true, .revision = 1, .title = "V1"}),
                   "V1");
    test::addWhole(cases, "Velvet Studio 2.0, short patterns", ams,
                   test::buildAms({.velvet = true, .revision = 0, .title = "V0", .rows = 16}), "V0");
    // Adds 300 extra header bytes and no samples. The empty expected title checks that an untitled
    // file is still found.
    test::addWhole(cases, "extra header bytes, no samples, no title", ams,
                   test::buildAms({.extra = 300, .samples = {}}), "");
    test::addWhole(cases, "Velvet Studio, no instruments", ams,
                   test::buildAms({.velvet = true, .title = "Bare", .instruments = {}}), "Bare");
    // The walk skips raw data unread, so a cut in the last sample knows all it misses.
    test::addCut(cases, "Extreme's Tracker cut in its last sample", ams, extreme, extreme.size() - 50,
                 "Full Extreme");
    test::addCut(cases, "Velvet Studio cut in its last sample", ams, velvet, velvet.size() - 100, "Full Velvet");
    // The cut is at size - 92, which lands in the packed sample's header rather than in the raw
    // data.
    test::addCut(cases, "Extreme's Tracker cut in its packed sample's header", ams, extreme,
                 extreme.size() - 80 - 3 * 2 - 6, "Full Extreme", true);
    // A cut at byte 200 falls inside the instruments and must still be found as "Full Velvet".
    test::addCut(cases, "Velvet Studio cut in its instruments", ams, velvet, 200, "Full Velvet", true);
    test::addGone(cases, "cut in Extreme's Tracker's header", extreme, 15);
    test::addGone(cases, "cut in Velvet Studio's header", velvet, velvetHeaderAt + 5);
    // The magic words appear in plain text with junk after them, and no module may be reported.
    cases.push_back({"the magics in text", "Extreme sports and AMShdr\x1A files " + test::junk(300, 4), {}});

    // Each entry overwrites the field at its offset with its value, and the spoilt file must not
    // be reported. For example, 2^24 + 1 = 16777217 is written as 4 bytes at offset 18.
    const test::Spoilt extremeFields[] = {
        {"Extreme's Tracker 2.x", 8, 2},
        {"no patterns", 11, 0, 2},
        {"no orders", 13, 0, 2},
        {"a sample above 2^24 frames", 18, (1u << 24) + 1, 4},
    };
    test::addSpoilt(cases, extreme, extremeFields);
    // The revision offsets are velvetHeaderAt and velvetHeaderAt + 1, that is 19 and 20. The
    // pattern count is 1025, written at 22.
    const test::Spoilt velvetFields[] = {
        {"Velvet Studio 2.3", velvetHeaderAt, 3},
        {"Velvet Studio 3.0", velvetHeaderAt + 1, 3},
        {"1025 patterns", velvetHeaderAt + 3, 1025, 2},
    };
    test::addSpoilt(cases, velvet, velvetFields);
    // An order list of 0, 1, 2 with only two patterns refers to pattern 2, which does not exist.
    cases.push_back({"turned down: an order past the patterns",
                     test::buildAms({.orders = {0, 1, 2}, .patterns = 2}),
                     {}});
    cases.push_back({"turned down: Velvet Studio, an order past the patterns",
                     test::buildAms({.velvet = true, .orders = {0, 2}, .patterns = 2}),
                     {}});
    // The builder writes an envelope of 65 points, which must cause the file to be turned down.
    cases.push_back({"turned down: an envelope of 65 points",
                     test::buildAms({.velvet = true, .instruments = {{.envelopePoints = 65}}}),
                     {}});
    cases.push_back({"turned down: a shadow of an instrument that is not there",
                     test::buildAms({.velvet = true, .instruments = {{}, {.shadows = 3}}}),
                     {}});
    Bytes emptyPacked = test::buildAms({.samples = {{.frames = 300, .packed = true}}});
    // Replaces 4 bytes at size - 11 with a zero packed size.
    emptyPacked.replace(emptyPacked.size() - 2 * 3 - 9 + 4, 4, test::u32le(0));
    cases.push_back({"turned down: a packed size of 0", emptyPacked, {}});
    Bytes hugePattern = test::buildAms({.velvet = true, .orders = {0}, .patterns = 1, .instruments = {}});
    // Writes 256 * 32 * 16 + 1 = 131073 into the 4 bytes at size - 75.
    hugePattern.replace(hugePattern.size() - (2 + 3 + 3 + 63) - 4, 4, test::u32le(256 * 32 * 16 + 1));
    cases.push_back({"turned down: a pattern above 16 bytes a channel a row", hugePattern, {}});

    // The Extreme and Velvet files are placed among other formats and must be found at their own
    // offsets.
    cases.push_back(test::besideOtherFormats(ams, extreme, "Full Extreme", velvet, "Full Velvet"));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ams, FormatTableTest, testing::ValuesIn(amsCases()), test::formatCaseName);

} // namespace
} // namespace zendrow
