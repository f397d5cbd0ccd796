/*
 * Builds Extreme's Tracker and Velvet Studio modules, plus the AMS row of the tests' format table.
 * buildAms picks a writer by layout.velvet. Both writers append header, names, song text, orders,
 * patterns and sample data in that order. They share helpers for length-prefixed strings, order
 * lists, one-note patterns, and raw or run-length sample data. Velvet Studio sample headers sit
 * inside their instruments, and only instruments that shadow none add data. The crafted generators
 * repeat one header record up to a given size.
 */
#include "tests/support/ams_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

namespace {

constexpr char kRepeat = '\xBB';

Bytes lengthed(const std::string& text) {
    return Bytes(1, static_cast<char>(text.size())) + text;
}

std::uint64_t sampleBytes(const AmsSample& sample) {
    // The value is widened before the multiply, so doubling for 16-bit cannot overflow 32 bits.
    return std::uint64_t{sample.frames} * (sample.sixteenBit ? 2 : 1);
}

/// The sample's data: zeros, raw or as runs of at most 255 behind the packed header.
Bytes sampleData(const AmsSample& sample) {
    const std::uint64_t bytes = sampleBytes(sample);
    // Unpacked samples and empty packed ones are plain zeros, and an empty packed sample gets no
    // packed header.
    if (!sample.packed || bytes == 0)
        return Bytes(bytes, '\0');
    Bytes runs;
    // Runs hold at most 255 zeros, each as the repeat byte, a count and 0. 700 bytes give runs of
    // 255, 255 and 190, which is 9 run bytes.
    for (std::uint64_t left = bytes; left > 0; left -= std::min<std::uint64_t>(left, 255))
        runs += Bytes{kRepeat, static_cast<char>(std::min<std::uint64_t>(left, 255)), '\0'};
    // Packed form is the unpacked size, the run bytes' size, the repeat byte and the runs, so the
    // 700-byte example takes 18 bytes.
    return u32le(bytes) + u32le(runs.size()) + Bytes(1, kRepeat) + runs;
}

/// rows rows with one note on the first (channel 0, instrument 1), the rest empty.
Bytes patternRows(int rows, unsigned note) {
    // rows must be at least 1. The note row takes three bytes and each later row one 0xFF byte.
    return Bytes{'\x80', static_cast<char>(note), '\x01'} + Bytes(static_cast<std::size_t>(rows - 1), '\xFF');
}

Bytes ordersOf(const std::vector<std::uint16_t>& orders) {
    Bytes out;
    for (std::uint16_t order : orders)
        out += u16le(order);
    return out;
}

Bytes buildExtreme(const AmsLayout& layout) {
    Bytes out = "Extreme";
    // Two bytes of 1, then the channel count less one, then the sample count.
    out += Bytes{1, 1, static_cast<char>(layout.channels - 1), static_cast<char>(layout.samples.size())};
    // Pattern and order counts, a zero byte, then extra as a 16-bit count followed by that many
    // filler bytes.
    out += u16le(static_cast<unsigned>(layout.patterns)) + u16le(layout.orders.size()) + Bytes(1, '\0') +
           u16le(layout.extra) + Bytes(layout.extra, 'x');
    for (const AmsSample& sample : layout.samples) {
        Bytes header(17, '\0');
        writer::put32(header, 0, sample.frames);
        writer::put16(header, 13, 8363);
        writer::put8(header, 15, 127);
        // Flag 0x80 marks 16-bit and 0x01 packed. Frames at 0, 8363 at 13 and 127 at 15 fill the
        // rest of the 17 bytes.
        writer::put8(header, 16, (sample.sixteenBit ? 0x80 : 0) | (sample.packed ? 0x01 : 0));
        out += header;
    }
    out += lengthed(layout.title);
    for (std::size_t i = 0; i < layout.samples.size(); ++i)
        out += lengthed("Sample " + std::to_string(i + 1));
    for (int c = 0; c < layout.channels; ++c)
        out += lengthed("");
    for (int p = 0; p < layout.patterns; ++p)
        out += lengthed("Pat" + std::to_string(p));
    out += u16le(layout.text.size()) + layout.text;
    out += ordersOf(layout.orders);
    for (int p = 0; p < layout.patterns; ++p) {
        // Every pattern is 64 rows holding note 48, 3 + 63 = 66 bytes, behind its 32-bit size.
        const Bytes rows = patternRows(64, 48);
        out += u32le(rows.size()) + rows;
    }
    for (const AmsSample& sample : layout.samples)
        out += sampleData(sample);
    return out;
}

Bytes buildVelvet(const AmsLayout& layout) {
    Bytes out = "AMShdr\x1A" + lengthed(layout.title);
    // The revision, the byte 2, and the instrument count.
    out += Bytes{static_cast<char>(layout.revision), 2, static_cast<char>(layout.instruments.size())};
    out += u16le(static_cast<unsigned>(layout.patterns)) + u16le(layout.orders.size());
    // From revision 2 the next three values take 2 + 4 + 2 bytes, and before it one byte each.
    if (layout.revision >= 2)
        out += u16le(125 << 8) + Bytes{6, 0, 0, 0} + u16le(0x40);
    else
        out += Bytes{125, 6, 0x40};
    std::vector<AmsSample> stored;
    for (std::size_t i = 0; i < layout.instruments.size(); ++i) {
        const AmsInstrument& instrument = layout.instruments[i];
        out += lengthed("Instrument " + std::to_string(i + 1)) + Bytes(1, static_cast<char>(instrument.samples.size()));
        // An empty instrument is only its name and a zero count: no block, envelopes, shadow byte
        // or sample headers.
        if (instrument.samples.empty())
            continue;
        // The zero block is 120 bytes after revision 0 and 96 bytes at revision 0.
        out += Bytes(layout.revision > 0 ? 120 : 96, '\0');
        for (int e = 0; e < 3; ++e) {
            // Three envelopes, each four fixed bytes and a point count. Each point takes three
            // bytes, the first at position 0 and the rest at 8.
            out += Bytes{6, 0, 0, 0, static_cast<char>(instrument.envelopePoints)};
            for (int p = 0; p < instrument.envelopePoints; ++p)
                out += Bytes{static_cast<char>(p == 0 ? 0 : 8), 0, 64};
        }
        out += Bytes(1, static_cast<char>(instrument.shadows)) + u16le(0x100) + u16le(0);
        for (const AmsSample& sample : instrument.samples) {
            Bytes header(20, '\0');
            writer::put32(header, 0, sample.frames);
            writer::put16(header, 12, 8363);
            writer::put16(header, 15, 8363);
            writer::put8(header, 18, 127);
            writer::put8(header, 19, (sample.sixteenBit ? 0x04 : 0) | (sample.packed ? 0x01 : 0));
            out += lengthed("Sample") + header;
            // A shadowing instrument keeps its sample headers but adds no data, so stored lists
            // exactly the samples whose bytes follow the patterns.
            if (instrument.shadows == 0)
                stored.push_back(sample);
        }
    }
    // A single string, then 32 empty channel names, fixed whatever layout.channels holds.
    out += lengthed("Zendrow tests");
    for (int c = 0; c < 32; ++c)
        out += lengthed("");
    // The first size counts the whole block, itself included: 4 + 4 + 3 bytes plus the text.
    out += u32le(11 + layout.text.size()) + u32le(layout.text.size()) + Bytes{1, 0, 1} + layout.text;
    out += ordersOf(layout.orders);
    for (int p = 0; p < layout.patterns; ++p) {
        // Rows less one, a zero byte and a name come before the rows, so 64 rows start with 63.
        const Bytes data = Bytes{static_cast<char>(layout.rows - 1), 0} + lengthed("P" + std::to_string(p)) +
                           patternRows(layout.rows, 50);
        out += u32le(data.size()) + data;
    }
    for (const AmsSample& sample : stored)
        out += sampleData(sample);
    return out;
}

} // namespace

Bytes buildAms(const AmsLayout& layout) {
    return layout.velvet ? buildVelvet(layout) : buildExtreme(layout);
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// Extreme's Tracker headers over and over, each with 255 samples, 32 channels and 65535 patterns:
/// a candidate every 18 bytes, each walking names and headers that are the next candidates'.
Bytes craftedExtremeHeaders(std::size_t size) {
    // One 18-byte record repeated up to size, so a candidate starts every 18 bytes.
    return repeated({"Extreme\x01\x01\x1F\xFF\xFF\xFF\x01\x00\x00\x00\x00", 18}, size);
}

/// Velvet Studio headers with 255 instruments over and over, whose names and sample counts walk
/// into the next candidates.
Bytes craftedVelvetHeaders(std::size_t size) {
    // A 15-byte record repeated up to size, so a candidate starts every 15 bytes.
    return repeated({"AMShdr\x1A\x00\x02\x02\xFF\x01\x00\x01\x00", 15}, size);
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::AMS>() {
    return {
        .plain = [](const std::string& title) { return buildAms({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"Extreme's Tracker, raw and packed samples",
                     buildAms({.title = "Extreme",
                               .extra = 5,
                               .samples = {{.frames = 300}, {.frames = 0}, {.frames = 700, .packed = true},
                                           {.frames = 90, .sixteenBit = true}},
                               .text = "a song"}),
                     "ams", "Extreme"},
                    {"Velvet Studio 2.02, a shadow instrument",
                     buildAms({.velvet = true,
                               .title = "Velvet",
                               .instruments = {{.samples = {{.frames = 400, .packed = true}, {.frames = 60}},
                                                .envelopePoints = 3},
                                               {.samples = {{.frames = 400}}, .shadows = 1},
                                               {.samples = {}},
                                               {.samples = {{.frames = 50, .sixteenBit = true}}}},
                               .text = "about it"}),
                     "ams", "Velvet"},
                    {"Velvet Studio 2.0",
                     buildAms({.velvet = true, .revision = 0, .title = "Old Velvet", .rows = 32}), "ams",
                     "Old Velvet"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({
                    {"ams_extreme",
                     buildAms({.title = "Seed", .samples = {{.frames = 20}, {.frames = 30, .packed = true}}})},
                    {"ams_velvet",
                     buildAms({.velvet = true,
                               .title = "Seed",
                               .instruments = {{.samples = {{.frames = 20, .packed = true}}, .envelopePoints = 2}}})},
                });
            },
        .crafted = {{"ams_extreme_headers", craftedExtremeHeaders}, {"ams_velvet_headers", craftedVelvetHeaders}},
    };
}

} // namespace zendrow::test
