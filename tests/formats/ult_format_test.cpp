// UltraTracker modules in the whole-file search: each version's sample headers, tracks with and
// without repeated events, cuts, and counts or orders that are not sane.
#include <gtest/gtest.h>

#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"
#include "tests/support/ult_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

// full drives the whole, cut and spoilt cases; notesLast, built without repeated events, drives
// the every-row and last-track cases.
std::vector<FormatCase> ultCases() {
    const ModuleKind ult = ModuleKind::ULT;
    const Bytes full =
        test::buildUlt({.title = "Full ULT",
                        .channels = 6,
                        .patterns = 3,
                        .samples = {{.length = 1000}, {.length = 0}, {.length = 300, .sixteenBit = true}},
                        .messageLines = 2});
    const Bytes notesLast = test::buildUlt({.title = "Notes last", .patterns = 2, .repeats = false});
    // header, message, sample count, 3 sample headers: the orders start here.
    const std::size_t ordersAt = 48 + 2 * 32 + 1 + 3 * 66;

    // ordersAt comes to 48 + 64 + 1 + 198 = 311, so the three cuts below fall at 411, 301 and 60:
    // in the orders, in the sample headers and in the message. None of them leaves a module.
    std::vector<FormatCase> cases = {
        {"whole, alone", full, {{ult, 0, full.size(), 0, "Full ULT"}}},
        {"whole, at an odd offset in junk",
         test::junk(1001, 1) + full + test::junk(333, 2),
         {{ult, 1001, full.size(), 0, "Full ULT"}}},
        {"an event for every row", notesLast, {{ult, 0, notesLast.size(), 0, "Notes last"}}},
        {"the title fills its field",
         test::buildUlt({.title = std::string(32, 'T') + "XY"}),
         {{ult, 0, test::buildUlt({}).size(), 0, std::string(32, 'T')}}},
        {"cut in its last sample's data",
         test::junk(21, 3) + full.substr(0, full.size() - 100),
         {{ult, 21, full.size() - 100, 100, "Full ULT"}}},
        {"cut in its last track",
         notesLast.substr(0, notesLast.size() - 42),
         {{ult, 0, notesLast.size() - 42, 42, "Notes last", true}}},
        {"cut in its orders", full.substr(0, ordersAt + 100), {}},
        {"cut in its sample headers", full.substr(0, ordersAt - 10), {}},
        {"cut in its message", full.substr(0, 60), {}},
        {"the signature in junk", test::junk(50, 4) + "MAS_UTrack_V00" + test::junk(15, 5), {}},
    };
    // Each version gets its own module with one 64-byte sample, wrapped in junk at offset 7, so
    // each sample-header layout is walked and measured.
    for (char version : {'1', '2', '3'}) {
        const Bytes bytes = test::buildUlt(
            {.title = std::string("Version ") + version, .version = version, .samples = {{.length = 64}}});
        cases.push_back({std::string("version ") + version + "'s sample headers",
                         test::junk(7, 6) + bytes + test::junk(70, 7),
                         {{ult, 7, bytes.size(), 0, std::string("Version ") + version}}});
    }

    // The offsets come from ordersAt and full's size, so these entries hold only for full's layout
    // of six channels, three patterns, three samples and two message lines.
    const test::Spoilt spoilt[] = {
        {"version 5", 14, '5'},
        {"version 0", 14, '0'},
        {"128 channels", ordersAt + 256, 127},
        {"an order past the patterns", ordersAt + 100, 3},
        {"a note past the highest", full.size() - 1600 - 5, 97}, // in the last track, after its 0xFC and count
    };
    test::addSpoilt(cases, full, spoilt);

    cases.push_back(test::besideOtherFormats(ult, full, "Full ULT", notesLast, "Notes last"));
    const Bytes xm = test::buildXm({.title = "XM"});
    // Two ULTs and an XM end to end: each must end exactly where the next begins.
    cases.push_back({"back to back",
                     full + notesLast + xm,
                     {{ult, 0, full.size(), 0, "Full ULT"},
                      {ult, full.size(), notesLast.size(), 0, "Notes last"},
                      {ModuleKind::XM, full.size() + notesLast.size(), xm.size(), 0, "XM"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ult, FormatTableTest, testing::ValuesIn(ultCases()), test::formatCaseName);

} // namespace
} // namespace zendrow
