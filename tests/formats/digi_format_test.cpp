// DigiBooster 1.x modules in the whole-file search: patterns stored and packed, cuts, and headers
// that are not sane.
#include <gtest/gtest.h>

#include "tests/support/digi_builder.h"
#include "tests/support/format_cases.h"
#include "tests/support/mod_builder.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> digiCases() {
    const ModuleKind digi = ModuleKind::DIGI;
    // Three stored patterns of 1024 bytes each, and samples of 700, 0 and 151 bytes.
    const Bytes full = test::buildDigi({.title = "Full DIGI", .orders = {0, 2, 1}, .patterns = 3, .sampleLengths = {700, 0, 151}});
    const Bytes packed = test::buildDigi({.title = "Packed", .channels = 6, .packed = true, .patterns = 4});
    // The patterns start after the 1572-byte header, and the sample data starts right after the
    // three stored patterns.
    const std::size_t patternsAt = 1572;
    const std::size_t samplesAt = patternsAt + 3 * 1024;

    std::vector<FormatCase> cases;
    test::addWhole(cases, "patterns as stored", digi, full, "Full DIGI");
    test::addWhole(cases, "packed patterns", digi, packed, "Packed");
    test::addWhole(cases, "one channel, one packed pattern, no samples", digi,
                   test::buildDigi({.title = "Lone", .channels = 1, .packed = true, .orders = {0}, .patterns = 1,
                                    .sampleLengths = {}}),
                   "Lone");
    cases.push_back({"the title fills its field",
                     test::buildDigi({.title = std::string(32, 'T') + "XY"}),
                     {{digi, 0, test::buildDigi({}).size(), 0, std::string(32, 'T')}}});
    // 500 is inside the first, 700-byte sample, and 1000 is inside the first 1024-byte pattern.
    test::addCut(cases, "cut in its samples' data", digi, full, samplesAt + 500, "Full DIGI");
    test::addCut(cases, "cut in its patterns", digi, full, patternsAt + 1000, "Full DIGI");
    // Cut 100 bytes into its packed patterns, the packed module is expected nowhere, unlike the
    // stored one cut further in.
    test::addGone(cases, "cut in its packed patterns' sizes", packed, patternsAt + 100);
    test::addGone(cases, "cut in its header", full, 1500);
    cases.push_back({"the signature in junk", Bytes("DIGI Booster module\0", 20) + test::junk(2000, 5), {}});

    // The fields are big-endian: the values are written little-endian, so their bytes are swapped.
    const test::Spoilt spoilt[] = {
        {"no channels", 25, 0},
        {"9 channels", 25, 9},
        {"a last order of 128", 47, 128},
        {"a volume of 65", 548 + 30, 65},
        {"a sample of 16 MiB + 1", 176 + 4 * 2, 0x01000001, 4},
    };
    // Each entry gives an offset into full's header, a value and, for the 16 MiB + 1 length, a
    // width of 4. Channels sit at 25, the last order at 47, sample lengths from 176 and volumes
    // from 548.
    test::addSpoilt(cases, full, spoilt);
    // Read back big-endian, 0x3F00 gives 63, one short of the 64 row-mask bytes, and 0x4106 gives
    // 1601 for this six-channel module.
    const test::Spoilt spoiltPacked[] = {
        {"a packed pattern without its row masks", patternsAt, 0x3F00, 2},
        {"a packed pattern with more events than its rows have", patternsAt, 0x4106, 2}, // 64 + 64 * 4 * 6 + 1
    };
    test::addSpoilt(cases, packed, spoiltPacked);

    cases.push_back(test::besideOtherFormats(digi, full, "Full DIGI", packed, "Packed"));
    const Bytes mod = test::buildMod({.title = "MOD"});
    // Full, the MOD and packed follow each other, so each offset is the sum of the sizes before
    // it.
    cases.push_back({"back to back with a MOD",
                     full + mod + packed,
                     {{digi, 0, full.size(), 0, "Full DIGI"},
                      {ModuleKind::MOD, full.size(), mod.size(), 0, "MOD"},
                      {digi, full.size() + mod.size(), packed.size(), 0, "Packed"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Digi, FormatTableTest, testing::ValuesIn(digiCases()), test::formatCaseName);

} // namespace
} // namespace zendrow
