/*
 * Builds FM Tracker module bytes from an FmtLayout and supplies the FMT row of the format-sample
 * table. buildFmt writes a fixed 218-byte header, then the orders, one delay per order, the
 * pattern numbers, then each pattern's eight channels in turn. A crafted input repeats a header
 * that claims far more patterns than it stores.
 */
#include "tests/support/fmt_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildFmt(const FmtLayout& layout) {
    Bytes out(218, '\0');
    putRaw(out, 0, "FMTracker\x01\x01");
    putText(out, 11, "FM Tracker", 20);
    putText(out, 31, layout.title, 32);
    for (unsigned channel = 0; channel < 8; ++channel) {
        // Eight 19-byte channel entries, each 8 name bytes and an 11-byte patch, fill offsets 63
        // to 214.
        const std::size_t at = 63 + 19 * channel;
        putText(out, at, "chan" + std::to_string(channel), 8);
        // An OPL2 patch: modulator and carrier settings, waves 0 and 1, feedback 6.
        const std::uint8_t patch[11] = {0x21, 0x21, 0x10, 0x00, 0xF2, 0xF2, 0x54, 0x54, 0x00, 0x01, 0x0C};
        for (std::size_t i = 0; i < 11; ++i)
            put8(out, at + 8 + i, patch[i]);
    }
    // These counts are stored minus one, so 64 rows become 63 and 256 rows fit in a byte as 255.
    put8(out, 215, layout.rows - 1);
    put8(out, 216, static_cast<unsigned>(layout.orders.size() - 1));
    put8(out, 217, static_cast<unsigned>(layout.patternNumbers.size() - 1));
    for (std::uint8_t order : layout.orders)
        out += static_cast<char>(order);
    for (std::size_t i = 0; i < layout.orders.size(); ++i)
        out += static_cast<char>(layout.delays.empty() ? 6 : layout.delays.at(i));
    for (std::uint8_t number : layout.patternNumbers)
        out += static_cast<char>(number);
    for (std::size_t pattern = 0; pattern < layout.patternNumbers.size(); ++pattern)
        for (unsigned channel = 0; channel < 8; ++channel) {
            // With 64 rows a channel is the note and the byte 0x80|62; with 2 rows the second row
            // is a single zero byte; with 1 row the note stands alone.
            if (layout.skipRows) {
                out += static_cast<char>(50 + channel); // a note
                if (layout.rows > 1)
                    out += layout.rows > 2 ? static_cast<char>(0x80 | (layout.rows - 2)) : '\0';
            } else {
                for (unsigned row = 0; row < layout.rows; ++row)
                    out += static_cast<char>(row % 4 == 0 ? 40 + row % 12 : 0);
            }
        }
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// Headers of 256 patterns of 256 rows over and over: each candidate walks its rows to the end of
/// the file, one byte at a time.
Bytes craftedFmtRows(std::size_t size) {
    // The copy is cut to the header plus one order, one delay and one pattern number (221 bytes),
    // then made to claim 256 patterns, so each following copy is read as rows.
    Bytes one = buildFmt({.rows = 256, .patternNumbers = {0}, .skipRows = false});
    one.resize(218 + 3);
    writer::put8(one, 217, 255);
    return repeated(one, size);
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::FMT>() {
    return {
        .plain = [](const std::string& title) { return buildFmt({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"FM Tracker", buildFmt({.title = "FM song"}), "fmt", "FM song"},
                    {"FM Tracker, rows stored one by one, three patterns",
                     buildFmt({.title = "Rows",
                               .rows = 32,
                               .orders = {0, 2, 1, 2},
                               .delays = {6, 3, 8, 1},
                               .patternNumbers = {0, 1, 2},
                               .skipRows = false}),
                     "fmt", "Rows"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({
                    {"fmt", buildFmt({.title = "Seed FMT", .rows = 8, .orders = {0, 1}, .patternNumbers = {0, 1}})},
                    {"fmt_rows", buildFmt({.title = "Seed rows", .rows = 4, .skipRows = false})},
                });
            },
        .crafted = {{"fmt_rows", craftedFmtRows}},
    };
}

} // namespace zendrow::test
