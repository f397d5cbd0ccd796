// STX modules (Scream Tracker Music Interface Kit) in the whole-file search: both pattern
// layouts of STM2STX, tables after the data, cuts, and headers or pointers that are not sane.
#include <gtest/gtest.h>

#include "tests/support/byte_writer.h"
#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"
#include "tests/support/stx_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

// Casting each char to uint8_t first keeps a byte of 0x80 or more from sign-extending before the
// OR; for example, bytes 34 12 give 0x1234. at + 1 must lie inside bytes.
std::uint16_t le16At(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1])
                                                                                 << 8);
}

// Three base modules are built once: full for most cases and the spoilt table, tablesLater for the
// other pattern layout, and notesLast for a cut inside pattern rows.
std::vector<FormatCase> stxCases() {
    using test::writer::put16;
    const ModuleKind stx = ModuleKind::STX;
    const Bytes full =
        test::buildStx({.title = "Full STX",
                        .patterns = 3,
                        .samples = {{.length = 1000}, {.length = 0}, {.length = 300, .sixteenBit = true}}});
    const Bytes tablesLater = test::buildStx({.title = "Tables later",
                                              .patterns = 2,
                                              .samples = {{.length = 700}},
                                              .lengthPrefix = false,
                                              .tablesAfterPatterns = true});
    const Bytes notesLast = test::buildStx({.title = "Notes last", .patterns = 2});

    // Each expectation lists kind, offset, length, missing bytes and title; a cut module is still
    // reported, with its full length and the count of missing bytes.
    std::vector<FormatCase> cases = {
        {"whole, alone", full, {{stx, 0, full.size(), 0, "Full STX"}}},
        {"whole, at an odd offset in junk",
         test::junk(1001, 1) + full + test::junk(333, 2),
         {{stx, 1001, full.size(), 0, "Full STX"}}},
        {"no pattern lengths, tables after the patterns",
         test::junk(3, 3) + tablesLater,
         {{stx, 3, tablesLater.size(), 0, "Tables later"}}},
        {"the title fills its field",
         test::buildStx({.title = "Twenty characters!!!XY"}),
         {{stx, 0, test::buildStx({}).size(), 0, "Twenty characters!!!"}}},
        {"cut in its last sample's data",
         test::junk(21, 4) + full.substr(0, full.size() - 100),
         {{stx, 21, full.size() - 100, 100, "Full STX"}}},
        // 3 empty rows hidden by the cut: the walk knows only that each needs its end byte.
        {"cut in its last pattern's rows",
         notesLast.substr(0, notesLast.size() - 3),
         {{stx, 0, notesLast.size() - 3, 3, "Notes last"}}},
        {"cut in its tables", tablesLater.substr(0, std::size_t{le16At(tablesLater, 36)} * 16 + 34), {}},
        {"cut in its header", full.substr(0, 63), {}},
        {"the signature in junk", test::junk(60, 5) + "SCRM" + test::junk(1500, 6), {}},
    };

    // Header fields hold offsets in 16-byte units: a stored 5 means byte 80. The two tables and
    // the orders are located in full this way, so the spoilt entries follow its real layout.
    const std::size_t patternTable = std::size_t{le16At(full, 32)} * 16;
    const std::size_t sampleTable = std::size_t{le16At(full, 34)} * 16;
    const std::size_t orders = std::size_t{le16At(full, 36)} * 16 + 32;
    // "a pattern table past the end" writes 0xFFFF at 32, which points 1,048,560 bytes in; the
    // last entry writes into the pattern that the table's first entry points at.
    const test::Spoilt spoilt[] = {
        {"a fixed field not 1", 44, 2, 4},
        {"a fixed field not 0", 30, 1, 2},
        {"65 patterns", 48, 65, 2},
        {"97 samples", 50, 97, 2},
        {"130 orders", 52, 130, 2},
        {"a pattern size of 63", 28, 63, 2},
        {"a tracker name with a control character", 23, 9, 1},
        {"an order of 64", orders + 5, 64, 1},
        {"a pattern table past the end", 32, 0xFFFF, 2},
        {"a sample header in the header", sampleTable, 2, 2},
        {"a pattern past the end", patternTable + 2, 0xFFFF, 2},
        {"a pattern's length over 0x840", std::size_t{le16At(full, patternTable + 2)} * 16, 0x841, 2},
    };
    test::addSpoilt(cases, full, spoilt);

    // libopenmpt counts the tables' offsets from the header's end: it would not load this one.
    Bytes nearEnd = test::buildStx({.title = "Short", .samples = {{.length = 100, .fill = Bytes(1, '\0')}}});
    // Integer division rounds down, so the pointer, times 16, lands 100 to 115 bytes before the
    // module's end.
    put16(nearEnd, 36, static_cast<unsigned>((nearEnd.size() - 100) / 16));
    cases.push_back({"turned down: tables within 64 bytes of the module's end", nearEnd, {}});

    // Checks that full and tablesLater are still found next to modules of other kinds.
    cases.push_back(test::besideOtherFormats(stx, full, "Full STX", tablesLater, "Tables later"));
    const Bytes s3m = test::buildS3m({.title = "S3M"});
    // Two S3Ms around full check that each one's end is exact, so the next module starts right
    // where the previous one stops.
    cases.push_back({"back to back with an S3M",
                     s3m + full + s3m,
                     {{ModuleKind::S3M, 0, s3m.size(), 0, "S3M"},
                      {stx, s3m.size(), full.size(), 0, "Full STX"},
                      {ModuleKind::S3M, s3m.size() + full.size(), s3m.size(), 0, "S3M"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Stx, FormatTableTest, testing::ValuesIn(stxCases()), test::formatCaseName);

} // namespace
} // namespace zendrow
