// Composer 669 and UNIS 669 modules in the whole-file search. Their signatures are two common
// letters, so most of this table is bytes that hold them and are no module.
#include <gtest/gtest.h>

#include "tests/support/byte_writer.h"
#include "tests/support/composer669_builder.h"
#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

// Builds the 669 table. Each expected module reads as kind, offset, length found, bytes missing
// and title, as the cut cases show with their 100 and 1000 missing bytes.
std::vector<FormatCase> composer669Cases() {
    using test::writer::put32;
    using test::writer::put8;
    const ModuleKind kind = ModuleKind::Composer669;
    // The last sample is 500 bytes, so cutting 100 bytes off the end lands in its data and not in
    // the sample before it.
    const Bytes full = test::buildComposer669({.title = "Full 669", .patterns = 3, .samples = {1000, 0, 500}});
    const Bytes unis = test::buildComposer669({.title = "UNIS", .unis = true, .patterns = 2, .samples = {64}});
    // With no samples, the module's tail is pattern data, so cutting 1000 bytes off lands in the
    // patterns.
    const Bytes noSamples = test::buildComposer669({.title = "Notes only", .patterns = 2});
    // The header runs to 497: its order, tempo and break lists start at 113, 241 and 369, and each
    // is 128 bytes. Each sample header then takes 25 bytes, so with full's three samples the
    // patterns start at 572.
    const std::size_t patternsAt = 497 + 3 * 25;

    // A cut in the sample data or the patterns is still found, with its missing bytes. A cut in
    // the sample headers or the header finds nothing.
    std::vector<FormatCase> cases = {
        {"Composer 669, alone", full, {{kind, 0, full.size(), 0, "Full 669"}}},
        {"UNIS 669, at an odd offset in junk",
         test::junk(1001, 1) + unis + test::junk(333, 2),
         {{kind, 1001, unis.size(), 0, "UNIS"}}},
        {"the title is the message's first line",
         test::buildComposer669({.title = std::string(36, 'T') + "second line"}),
         {{kind, 0, test::buildComposer669({}).size(), 0, std::string(36, 'T')}}},
        {"cut in its last sample's data",
         test::junk(21, 3) + full.substr(0, full.size() - 100),
         {{kind, 21, full.size() - 100, 100, "Full 669"}}},
        {"cut in its patterns",
         noSamples.substr(0, noSamples.size() - 1000),
         {{kind, 0, noSamples.size() - 1000, 1000, "Notes only"}}},
        {"cut in its sample headers", full.substr(0, patternsAt - 10), {}},
        {"cut in its header", full.substr(0, 496), {}},
        {"the letters in text",
         Bytes("And if the music stops, JN says: if only it played on. ") + Bytes(600, ' ') + "if" + Bytes(600, '\0'),
         {}},
        {"the letters in junk", test::junk(50, 4) + "ifJNif" + test::junk(1500, 5), {}},
    };

    // Each field of the header out of range, and a sample too long to be one.
    const test::Spoilt spoilt[] = {
        {"65 samples", 110, 65},
        {"129 patterns", 111, 129},
        {"a restart order of 128", 112, 128},
        {"an order of 0x80", 113 + 5, 0x80},
        {"a tempo of 16", 241 + 100, 16},
        {"a tempo of 0 for a pattern", 241 + 1, 0},
        {"a break row of 64", 369 + 127, 64},
    };
    test::addSpoilt(cases, full, spoilt);
    Bytes long669 = full;
    // Offset 13 of the second 25-byte sample header holds that sample's length. 0x4000000 is 64
    // MiB, and 1000 spare bytes follow the module.
    put32(long669, 497 + 25 + 13, 0x4000000);
    cases.push_back({"turned down: a sample of 64 MiB", long669 + Bytes(1000, '\0'), {}});
    Bytes noisy = full;
    // The values cycle through 1 to 31 over bytes 38 to 78.
    for (std::size_t i = 0; i < 41; ++i)
        put8(noisy, 38 + i, 1 + i % 31);
    cases.push_back({"turned down: 41 control characters in the message", noisy, {}});

    cases.push_back(test::besideOtherFormats(kind, full, "Full 669", unis, "UNIS"));
    const Bytes s3m = test::buildS3m({.title = "S3M"});
    // Each module starts where the one before it ends, so the expected offsets are running sums of
    // the sizes. The S3M after them shows that the 669 lengths come from their own contents.
    cases.push_back({"back to back",
                     full + unis + s3m,
                     {{kind, 0, full.size(), 0, "Full 669"},
                      {kind, full.size(), unis.size(), 0, "UNIS"},
                      {ModuleKind::S3M, full.size() + unis.size(), s3m.size(), 0, "S3M"}}});
    return cases;
}

// Runs each case of the table as its own FormatTableTest instance, named by formatCaseName.
INSTANTIATE_TEST_SUITE_P(Composer669, FormatTableTest, testing::ValuesIn(composer669Cases()), test::formatCaseName);

} // namespace
} // namespace zendrow
