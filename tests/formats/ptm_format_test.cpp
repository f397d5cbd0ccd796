// PolyTracker modules in the whole-file search: found whole, out of order and cut, turned down
// when their header or pointers are not sane, and found beside modules of other formats.
#include <gtest/gtest.h>

#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"
#include "tests/support/ptm_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> ptmCases() {
    const ModuleKind ptm = ModuleKind::PTM;
    // The second sample is empty and the third is 16-bit.
    const std::vector<test::PtmSample> samples = {{.length = 1000}, {.length = 0}, {.length = 600, .sixteenBit = true}};
    const Bytes full = test::buildPtm({.title = "Full PTM", .channels = 8, .patterns = 3, .samples = samples});
    const Bytes dataFirst =
        test::buildPtm({.title = "Data first", .patterns = 2, .samples = samples, .dataFirst = true});

    // A cut module's length is the bytes it still has and its missing count the bytes cut off. The
    // title field holds 28 characters, so XY is dropped and the file keeps its default size. The
    // header ends at 608, where the sample headers begin; cuts before they are whole leave
    // nothing.
    std::vector<FormatCase> cases = {
        {"whole, alone", full, {{ptm, 0, full.size(), 0, "Full PTM"}}},
        {"whole, at an odd offset in junk",
         test::junk(1001, 1) + full + test::junk(333, 2),
         {{ptm, 1001, full.size(), 0, "Full PTM"}}},
        {"sample data before the patterns", dataFirst, {{ptm, 0, dataFirst.size(), 0, "Data first"}}},
        {"the title fills its field",
         test::buildPtm({.title = std::string(28, 'T') + "XY"}),
         {{ptm, 0, test::buildPtm({}).size(), 0, std::string(28, 'T')}}},
        {"cut in its last sample's data",
         test::junk(21, 3) + full.substr(0, full.size() - 100),
         {{ptm, 21, full.size() - 100, 100, "Full PTM"}}},
        // 3 empty rows hidden by the cut: the walk knows only that each needs its end byte.
        {"cut in its last pattern's rows",
         dataFirst.substr(0, dataFirst.size() - 3),
         {{ptm, 0, dataFirst.size() - 3, 3, "Data first"}}},
        {"cut in its sample headers", full.substr(0, 608 + 100), {}},
        {"cut in its header", full.substr(0, 607), {}},
        {"the signature in junk", test::junk(44, 4) + "PTMF" + test::junk(1500, 5), {}},
    };

    // Header offsets: the end of file mark at 28, the version at 30, counts of orders, samples,
    // patterns and channels at 32, 34, 36 and 38, flags at 40, orders from 96 and pattern pointers
    // from 352. With 3 patterns, an order of 3 names none; a pointer of 30 lands in the header.
    const test::Spoilt spoilt[] = {
        {"no end of file mark", 28, 0x20, 1},
        {"version 3", 30, 3, 1},
        {"flags", 40, 1, 2},
        {"no channels", 38, 0, 2},
        {"33 channels", 38, 33, 2},
        {"no orders", 32, 0, 2},
        {"257 orders", 32, 257, 2},
        {"no samples", 34, 0, 2},
        {"129 patterns", 36, 129, 2},
        {"an order past the patterns", 96 + 1, 3, 1},
        {"sample data in the header", 608 + 18, 100, 4},
        {"sample data past the end", 608 + 160 + 18, 0xFFFFFF, 4},
        {"a pattern in the header", 352 + 2, 30, 2},
        {"a pattern past the end", 352, 0xFFFF, 2},
    };
    test::addSpoilt(cases, full, spoilt);

    cases.push_back(test::besideOtherFormats(ptm, full, "Full PTM", dataFirst, "Data first"));
    const Bytes s3m = test::buildS3m({.title = "S3M"});
    // Two PTMs and an S3M back to back must each be found ending where the next begins.
    cases.push_back({"back to back",
                     full + dataFirst + s3m,
                     {{ptm, 0, full.size(), 0, "Full PTM"},
                      {ptm, full.size(), dataFirst.size(), 0, "Data first"},
                      {ModuleKind::S3M, full.size() + dataFirst.size(), s3m.size(), 0, "S3M"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ptm, FormatTableTest, testing::ValuesIn(ptmCases()), test::formatCaseName);

} // namespace
} // namespace zendrow
