// Soundtracker Pro II modules in the whole-file search: versions 0 to 2, samples given twice,
// patterns with and without their end mark, scripts, cuts, and headers that are not sane.
#include <gtest/gtest.h>

#include "tests/support/format_cases.h"
#include "tests/support/mod_builder.h"
#include "tests/support/module_builder.h"
#include "tests/support/stp_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> stpCases() {
    const ModuleKind stp = ModuleKind::STP;
    const Bytes full = test::buildStp({.orders = {0, 3, 1}, .patterns = 4, .samples = {{1, 700}, {3, 151}}});
    const Bytes scripted = test::buildStp({.version = 1,
                                           .channels = 6,
                                           .samples = {{1, 300}},
                                           .scripts = {Bytes(40, '\x02'), Bytes(3, '\x03')}});
    const Bytes named = test::buildStp({.version = 2, .samples = {{2, 90, "Two"}, {1, 11, "One"}, {2, 20, "Again"}}});
    // Comes to 204 + 168 + 2 = 374, and it holds only for full's layout, which has two samples.
    const std::size_t patternsAt = 204 + 2 * 84 + 2;
    // Adds full's four patterns of 1024 bytes: 374 + 4096 = 4470, so the sample-data cut below
    // lands at 4970.
    const std::size_t samplesAt = patternsAt + 4 * 1024;

    std::vector<FormatCase> cases;
    test::addWhole(cases, "version 0", stp, full, "");
    test::addWhole(cases, "version 1, scripts", stp, scripted, "");
    test::addWhole(cases, "version 2, the last header of a number counting", stp, named, "");
    test::addWhole(cases, "version 1, 128 patterns and no end mark", stp,
                   test::buildStp({.version = 1, .patterns = 128, .rows = 2, .channels = 1}), "");
    test::addWhole(cases, "no samples", stp, test::buildStp({.samples = {}}), "");
    test::addCut(cases, "cut in its samples' data", stp, full, samplesAt + 500, "");
    test::addCut(cases, "cut in its patterns", stp, full, patternsAt + 2000, "");
    // The cut at 304 falls before patternsAt (374), so this case goes through addGone, not addCut.
    test::addGone(cases, "cut in its sample headers", full, 204 + 100);
    // Cuts scripted 346 bytes (300 + 34 + 2 + 10) short of its end; the 300 matches the length of
    // its one sample.
    test::addGone(cases, "cut in its scripts", scripted, scripted.size() - 300 - 34 - 2 - 10);
    // The tag alone, with junk after it, must not be reported as a module.
    cases.push_back({"the tag in junk", "STP3" + test::junk(2000, 5), {}});

    // The fields are big-endian: the values are written little-endian, so their bytes are swapped.
    const test::Spoilt spoilt[] = {
        {"version 3", 4, 0x0300, 2},
        {"no orders", 6, 0},
        {"129 orders", 6, 129},
        {"a timer value of 0", 140, 0, 2},
        {"a MIDI table of 49 bytes", 148, 0x3100, 2},
        {"4000 samples", 200, 0xA00F, 2},
        {"sample headers of 81 bytes", 202, 0x5100, 2},
        {"a sample numbered 0", 204, 0, 2},
        {"a sample numbered 4000", 204, 0xA00F, 2},
        {"a sample of 16 MiB + 1", 204 + 2 + 62, 0x01000001, 4},
        {"a volume of 65", 204 + 2 + 62 + 4, 65},
    };
    // For example, 0xA00F written little-endian gives the bytes 0F A0, which a big-endian read
    // takes as 0x0FA0, that is 4000.
    test::addSpoilt(cases, full, spoilt);
    // Applies to scripted rather than full, so the offset follows scripted's one-sample,
    // six-channel layout.
    const test::Spoilt spoiltScripted[] = {{"a pattern of 128 channels", 204 + 86 + 4, 0x8000, 2}};
    test::addSpoilt(cases, scripted, spoiltScripted);
    const test::Spoilt spoiltNamed[] = {{"a sample chunk of -1 bytes", 204 + 2, 0x01000000, 4}};
    test::addSpoilt(cases, named, spoiltNamed);

    cases.push_back(test::besideOtherFormats(stp, full, "", named, ""));
    const Bytes mod = test::buildMod({.title = "MOD"});
    // Each expected module starts where the previous one ends, found by adding the sizes before
    // it.
    cases.push_back({"back to back with a MOD",
                     scripted + mod + full,
                     {{stp, 0, scripted.size(), 0, ""},
                      {ModuleKind::MOD, scripted.size(), mod.size(), 0, "MOD"},
                      {stp, scripted.size() + mod.size(), full.size(), 0, ""}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Stp, FormatTableTest, testing::ValuesIn(stpCases()), test::formatCaseName);

} // namespace
} // namespace zendrow
