/*
 * Builds Disorder Tracker 2 test modules and adds the format's rows to the tests' table. buildPlm
 * writes a header of layout.headerSize bytes, the order list and a table of 32-bit pointers, then
 * each pattern and each present sample. Each pointer is filled in with that item's offset from the
 * module's start as the item is appended. craftedPlmTables patches a module to full-size tables
 * whose pointers all reach one tiny pattern and one sample, then repeats that unit.
 */
#include "tests/support/plm_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildPlm(const PlmLayout& layout) {
    // Fields sit at fixed offsets up to 95. A larger headerSize leaves zero bytes before the
    // orders, which are appended after it.
    Bytes out(layout.headerSize, '\0');
    putRaw(out, 0, "PLM\x1A");
    put8(out, 4, layout.headerSize);
    put8(out, 5, 0x10);
    putText(out, 6, layout.title, 48, ' '); // the tracker pads its titles with spaces
    put8(out, 54, layout.channels);
    put8(out, 56, 0x40); // volume slides up to 64
    put8(out, 57, 0x40); // no amplification
    put8(out, 58, 125);
    put8(out, 59, 6);
    // All 32 channel slots get the alternating values 3 and 12, whatever layout.channels is.
    for (unsigned channel = 0; channel < 32; ++channel)
        put8(out, 60 + channel, channel % 2 == 0 ? 3 : 12);
    // The sample and pattern counts are single bytes, while the order count is 16-bit.
    put8(out, 92, static_cast<unsigned>(layout.samples.size()));
    put8(out, 93, static_cast<unsigned>(layout.patterns.size()));
    put16(out, 94, static_cast<unsigned>(layout.orders.size()));
    // Each order is 4 bytes: its row as a u16, then a channel byte and a pattern byte.
    for (const PlmOrder& order : layout.orders)
        out += u16le(order.row) + static_cast<char>(order.channel) + static_cast<char>(order.pattern);

    const std::size_t pointersAt = out.size();
    // The pattern pointers come first, then the sample pointers, 4 bytes each and zero until
    // filled.
    out += Bytes(4 * (layout.patterns.size() + layout.samples.size()), '\0');
    std::size_t slot = pointersAt;
    for (const PlmPattern& pattern : layout.patterns) {
        put32(out, slot, static_cast<std::uint32_t>(out.size()));
        slot += 4;
        // 5 bytes per cell, so 64 rows of 4 channels give 1280 bytes.
        Bytes events(std::size_t{pattern.rows} * pattern.channels * 5, '\0');
        for (std::size_t at = 0; at < events.size(); at += 5)
            put8(events, at + 2, 0xFF); // no volume
        if (!events.empty()) {
            put8(events, 0, 0x40); // C-4
            put8(events, 1, 1);    // sample 1
        }
        // The size counts the 32-byte pattern header (4 size bytes, rows, channels and 26 zero
        // bytes), so 1280 event bytes give 1312.
        out += u32le(32 + events.size()) + static_cast<char>(pattern.rows) + static_cast<char>(pattern.channels) +
               Bytes(26, '\0') + events;
    }
    for (const PlmSample& sample : layout.samples) {
        // An absent sample writes nothing and keeps pointer 0, but its slot still advances below,
        // so the later samples keep their table positions.
        if (sample.present) {
            put32(out, slot, static_cast<std::uint32_t>(out.size()));
            // The fields reach byte 70, which fits the default of 71. A larger sampleHeaderSize
            // leaves zero bytes before the data.
            Bytes header(layout.sampleHeaderSize, '\0');
            putRaw(header, 0, "PLS\x1A");
            put8(header, 4, layout.sampleHeaderSize);
            put8(header, 5, 0x10);
            putText(header, 6, "sample", 32);
            put8(header, 50, 255); // no panning of its own
            put8(header, 51, 64);
            put16(header, 53, 8363);
            put32(header, 67, sample.length);
            Bytes data(sample.length, '\0');
            // An unsigned square wave: 16 bytes of 168, then 16 of 88.
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<char>(128 + (i % 32 < 16 ? 40 : -40));
            out += header + data;
        }
        slot += 4;
    }
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// Headers of 255 orders, 255 patterns and 255 samples whose pointers all land on one pattern and
/// one sample after the tables, over and over: each candidate reads its tables and every header.
Bytes craftedPlmTables(std::size_t size) {
    // 3156: the 96-byte header plus 4 bytes for each of 255 orders, 255 pattern pointers and 255
    // sample pointers.
    const std::size_t tablesEnd = 96 + 4 * (255 + 255 + 255);
    // With no patterns or samples this gives the header and 255 zero orders, 1116 bytes. The
    // counts are then set to 255 and the pointers appended by hand.
    Bytes one = buildPlm({.orders = std::vector<PlmOrder>(255), .patterns = {}, .samples = {}});
    writer::put8(one, 92, 255);
    writer::put8(one, 93, 255);
    for (int i = 0; i < 255; ++i)
        one += u32le(tablesEnd);
    // The sample pointers land just past the 37-byte pattern.
    for (int i = 0; i < 255; ++i)
        one += u32le(tablesEnd + 37);
    // The pattern: 1 row of 1 channel; the sample: a header and no data.
    one += u32le(37) + '\x01' + '\x01' + Bytes(26, '\0') + Bytes(5, '\0');
    // A 71-byte sample header with length 0, so one repeated unit is 3156 + 37 + 71 = 3264 bytes.
    Bytes sample(71, '\0');
    writer::putRaw(sample, 0, "PLS\x1A");
    writer::put8(sample, 4, 71);
    return repeated(one + sample, size);
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::PLM>() {
    return {
        .plain = [](const std::string& title) { return buildPlm({.title = title}); },
        .readBack =
            [] {
                // The second module plays pattern 0 on channels 0 to 3 with pattern 1 beside it on
                // channels 4 to 7, then pattern 1 again at row 64; its middle sample slot keeps
                // pointer 0. The third module pads both headers past their fields.
                return std::vector<ReadBackModule>{
                    {"Disorder Tracker 2", buildPlm({.title = "Disorder"}), "plm", "Disorder"},
                    {"Disorder Tracker 2, patterns placed side by side and an empty sample slot",
                     buildPlm({.title = "Side by side",
                               .channels = 8,
                               .orders = {{0, 0, 0}, {0, 4, 1}, {64, 0, 1}},
                               .patterns = {{.rows = 64, .channels = 4}, {.rows = 32, .channels = 4}},
                               .samples = {{300}, {0, false}, {50}}}),
                     "plm", "Side by side"},
                    {"Disorder Tracker 2, longer headers",
                     buildPlm({.title = "Long", .headerSize = 100, .sampleHeaderSize = 80}), "plm", "Long"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({
                    {"plm", buildPlm({.title = "Seed PLM", .patterns = {{.rows = 4, .channels = 2}},
                                      .samples = {{16}, {0, false}}})},
                });
            },
        .crafted = {{"plm_tables", craftedPlmTables}},
    };
}

} // namespace zendrow::test
