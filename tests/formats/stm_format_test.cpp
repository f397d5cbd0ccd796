// Scream Tracker 2 modules in the whole-file search: each tracker name it is known by, both order
// list lengths, patterns stored cell by cell, cuts, and headers that are not sane.
#include <gtest/gtest.h>

#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"
#include "tests/support/stm_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> stmCases() {
    const ModuleKind stm = ModuleKind::STM;
    const Bytes full = test::buildStm({.title = "Full STM", .patterns = 3, .samples = {1000, 0, 500}});
    const Bytes notesLast = test::buildStm({.title = "Notes last", .patterns = 2});
    // The 48-byte header and 31 sample headers of 32 bytes put the orders at 1040.
    const std::size_t ordersAt = 48 + 31 * 32;

    // The title field holds 20 characters, so XY is dropped. Cuts in the orders, the sample
    // headers or the header leave nothing to report.
    std::vector<FormatCase> cases = {
        {"whole, alone", full, {{stm, 0, full.size(), 0, "Full STM"}}},
        {"whole, at an odd offset in junk",
         test::junk(1001, 1) + full + test::junk(333, 2),
         {{stm, 1001, full.size(), 0, "Full STM"}}},
        {"the title fills its field",
         test::buildStm({.title = "Twenty characters!!!XY"}),
         {{stm, 0, test::buildStm({}).size(), 0, "Twenty characters!!!"}}},
        {"cut in its last sample's data",
         test::junk(21, 3) + full.substr(0, full.size() - 100),
         {{stm, 21, full.size() - 100, 100, "Full STM"}}},
        // Each cell hidden by the cut counts one byte: the walk cannot know it is four.
        {"cut in its last pattern",
         notesLast.substr(0, notesLast.size() - 400),
         {{stm, 0, notesLast.size() - 400, 400, "Notes last", true}}},
        {"cut in its orders", full.substr(0, ordersAt + 100), {}},
        {"cut in its sample headers", full.substr(0, 48 + 40), {}},
        {"cut in its header", full.substr(0, 40), {}},
        {"the tracker name in junk", test::junk(50, 4) + "!Scream!" + test::junk(1500, 5), {}},
    };
    // Each name goes in the tracker field and is used as the title too; the module sits after 7
    // bytes of junk.
    for (const char* tracker : {"!Scream!", "BMOD2STM", "WUZAMOD!", "SWavePro"}) {
        const Bytes bytes = test::buildStm({.title = tracker, .tracker = tracker, .samples = {64}});
        cases.push_back({std::string("written by ") + tracker,
                         test::junk(7, 6) + bytes + test::junk(70, 7),
                         {{stm, 7, bytes.size(), 0, tracker}}});
    }
    // Minor version 0 is the 2.00 layout, which has 64 orders.
    const Bytes old = test::buildStm({.title = "Version 2.00", .minorVersion = 0, .samples = {10}});
    cases.push_back({"version 2.00 with 64 orders", old, {{stm, 0, old.size(), 0, "Version 2.00"}}});
    const Bytes packed = test::buildStm({.title = "Packed", .patterns = 2, .packedCells = true, .samples = {3000}});
    cases.push_back({"empty cells stored as one byte", packed, {{stm, 0, packed.size(), 0, "Packed"}}});

    // The Packed module above, with 3000 bytes of sample data, is accepted; this one, with only
    // 500, is shorter than its patterns would be at 4 bytes a cell.
    cases.push_back({"turned down: shorter than its patterns at 4 bytes a cell",
                     test::buildStm({.title = "Short", .packedCells = true, .samples = {500}}),
                     {}});

    // Header bytes: end of file mark at 28, file type at 29, major and minor version at 30 and 31,
    // pattern count at 33, global volume at 34. In the sample headers from 48, byte 12 must be 0
    // and bytes 14 and 15 place the data: 2 points into the header and 0xFFFF past the file.
    const test::Spoilt spoilt[] = {
        {"a song rather than a module", 29, 1},
        {"version 3", 30, 3},
        {"version 2.15", 31, 15},
        {"65 patterns", 33, 65},
        {"a global volume of 65", 34, 65},
        {"no end of file mark", 28, 0x20},
        {"an order of 64", ordersAt + 5, 64},
        {"a sample header without its 0 byte", 48 + 32 + 12, 1},
        {"sample data in the header", 48 + 14, 2, 2},
        {"sample data past the end of the file", 48 + 2 * 32 + 14, 0xFFFF, 2},
    };
    test::addSpoilt(cases, full, spoilt);

    cases.push_back(test::besideOtherFormats(stm, full, "Full STM", packed, "Packed"));
    const Bytes s3m = test::buildS3m({.title = "S3M"});
    // The 2.00 module sits between the full one and an S3M, and all three must be found.
    cases.push_back({"back to back",
                     full + old + s3m,
                     {{stm, 0, full.size(), 0, "Full STM"},
                      {stm, full.size(), old.size(), 0, "Version 2.00"},
                      {ModuleKind::S3M, full.size() + old.size(), s3m.size(), 0, "S3M"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Stm, FormatTableTest, testing::ValuesIn(stmCases()), test::formatCaseName);

} // namespace
} // namespace zendrow
