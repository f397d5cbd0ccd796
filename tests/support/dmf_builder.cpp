/*
 * Writes X-Tracker modules for the tests and supplies the DMF row of their table. buildDmf writes
 * a 66-byte header, then appends the CMSG, SEQU, PATT, SMPI and SMPD chunks and an optional ENDE
 * tag, each chunk an id and a little-endian u32 size before its data. The layout's version changes
 * which sizes and header fields are written.
 */
#include "tests/support/dmf_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildDmf(const DmfLayout& layout) {
    Bytes out(66, '\0');
    putRaw(out, 0, "DDMF");
    put8(out, 4, layout.version);
    putText(out, 5, "XTRACKER", 8);
    putText(out, 13, layout.title, 30, ' '); // the tracker pads its names with spaces
    putText(out, 43, "Composer", 20, ' ');
    put8(out, 63, 24);
    put8(out, 64, 12);
    put8(out, 65, 94);

    if (!layout.message.empty())
        out += "CMSG" + u32le(1 + layout.message.size()) + '\0' + layout.message;

    // SEQU starts with a u16 of 0 and the last order's index, 0 when there are no orders.
    Bytes sequence = u16le(0) + u16le(layout.orders.empty() ? 0 : layout.orders.size() - 1);
    for (std::uint16_t order : layout.orders)
        sequence += u16le(order);
    // Versions 3 and 4 leave the loop's words out of the size.
    const std::size_t unsaid = layout.version == 3 ? 2 : layout.version == 4 ? 4 : 0;
    // With orders {0} the sequence is 6 bytes, and its stated size is 6, or 4 for version 3, or 2
    // for version 4.
    out += "SEQU" + u32le(sequence.size() - unsaid) + sequence;

    Bytes patterns = u16le(layout.patterns.size()) + static_cast<char>(layout.tracks);
    for (const DmfPattern& pattern : layout.patterns) {
        // Each row: the global track's info byte, then each track's, all empty.
        const Bytes rows(std::size_t{pattern.rows} * (1 + pattern.tracks), '\0');
        patterns += static_cast<char>(pattern.tracks) + Bytes(1, '\x44');
        if (layout.version < 3)
            patterns += '\0'; // the older header's extra byte
        patterns += u16le(pattern.rows) + u32le(rows.size()) + rows;
    }
    out += "PATT" + u32le(patterns.size()) + patterns;

    // SMPI begins with a one-byte sample count; each header is a length-prefixed name, the byte
    // count, two zero u32s, 8363 and two zero bytes.
    Bytes headers = Bytes(1, static_cast<char>(layout.sampleBytes.size()));
    Bytes data;
    for (std::size_t i = 0; i < layout.sampleBytes.size(); ++i) {
        const std::string name = "sample " + std::to_string(i + 1);
        headers += static_cast<char>(name.size()) + name + u32le(layout.sampleBytes[i]) + u32le(0) + u32le(0) +
                   u16le(8363) + '\0' + '\0';
        if (layout.version >= 8)
            headers += Bytes(8, ' '); // the library's name
        headers += Bytes(6, '\0');    // filler, then the data's CRC
        Bytes sample(layout.sampleBytes[i], '\0');
        // The data is a square wave of period 16: eight bytes of 60, then eight of -60.
        for (std::size_t b = 0; b < sample.size(); ++b)
            sample[b] = static_cast<char>(b % 16 < 8 ? 60 : -60);
        data += u32le(sample.size()) + sample;
    }
    out += "SMPI" + u32le(headers.size()) + headers;
    // Before version 8 the size of "SMPD" may be garbage.
    out += "SMPD" + u32le(layout.version < 8 ? 0xFFFFFFF0u : data.size()) + data;
    if (layout.ende)
        out += "ENDE";
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// A "PATT" chunk of 1024 empty patterns after each header: each candidate reads every pattern's
/// header.
Bytes craftedDmfPatterns(std::size_t size) {
    // The module keeps the default 4 tracks and one order but holds 1024 patterns of 0 rows, each
    // header 8 bytes at version 8, and no samples; copies of it repeat to size.
    return repeated(buildDmf({.patterns = std::vector<DmfPattern>(1024, {.tracks = 1, .rows = 0}),
                              .sampleBytes = {}}),
                    size);
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::DMF>() {
    return {
        .plain = [](const std::string& title) { return buildDmf({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"X-Tracker", buildDmf({.title = "X-Tracker"}), "dmf", "X-Tracker"},
                    {"X-Tracker, a message, three patterns and three samples",
                     buildDmf({.title = "Three",
                               .tracks = 8,
                               .orders = {0, 2, 1},
                               .patterns = {{8, 64}, {8, 32}, {4, 16}},
                               .sampleBytes = {300, 0, 50},
                               .message = "Greetings to all"}),
                     "dmf", "Three"},
                    {"X-Tracker 32", buildDmf({.title = "Thirty-two", .version = 10}), "dmf", "Thirty-two"},
                    {"X-Tracker beta, version 4", buildDmf({.title = "Beta four", .version = 4}), "dmf", "Beta four"},
                    {"X-Tracker beta, version 6", buildDmf({.title = "Beta six", .version = 6, .sampleBytes = {40, 60}}),
                     "dmf", "Beta six"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({
                    {"dmf", buildDmf({.title = "Seed DMF", .patterns = {{2, 4}}, .sampleBytes = {16}})},
                    {"dmf_beta", buildDmf({.title = "Seed beta", .version = 4, .patterns = {{1, 2}}, .sampleBytes = {8, 4}})},
                });
            },
        .crafted = {{"dmf_patterns", craftedDmfPatterns}},
    };
}

} // namespace zendrow::test
