/*
 * Writes IT modules for the tests from an ItLayout and registers the format's samples row with two
 * crafted inputs. buildIt writes a 0xC0-byte header, the order list and zeroed pointer tables for
 * instruments, samples and patterns. It then appends the message and instruments, and the sample
 * headers, patterns and sample data in one of two orders, filling each table slot as its part is
 * appended. Each sample header's data offset is patched last, once the data has been placed. The
 * crafted inputs give many candidates large tables of sample headers that must all be read.
 */
#include "tests/support/it_builder.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

Bytes itSampleData(const ItSample& sample) {
    const std::size_t frames = sample.length;
    const std::size_t channels = sample.stereo ? 2 : 1;
    switch (sample.encoding) {
    case ItSample::Encoding::Adpcm:
        // ADPCM data is 16 bytes plus half a byte per frame, rounded up: 777 frames give 16 + 389
        // = 405 bytes.
        return repeated(sample.fill, 16 + (frames + 1) / 2);
    case ItSample::Encoding::Compressed: {
        // Blocks of silence: every sample a zero delta at the starting bit width (9, or 17 for 16-bit).
        const std::size_t perBlock = sample.sixteenBit ? 0x4000 : 0x8000;
        const std::size_t width = sample.sixteenBit ? 17 : 9;
        Bytes out;
        // Stereo data stores every block of the first channel, then every block of the second.
        for (std::size_t channel = 0; channel < channels; ++channel)
            for (std::size_t done = 0; done < frames; done += perBlock) {
                const std::size_t count = std::min(perBlock, frames - done);
                // The payload is count frames at width bits, rounded up to whole bytes, after a
                // 2-byte length: 4464 frames at 9 bits give 5022 bytes.
                const std::size_t bytes = (count * width + 7) / 8;
                out += u16le(static_cast<std::uint16_t>(bytes)) + Bytes(bytes, '\0');
            }
        return out;
    }
    case ItSample::Encoding::Plain:
        break;
    }
    // Plain data is frames times channels times bytes per sample: 200 stereo 16-bit frames make
    // 800 bytes.
    return repeated(sample.fill, frames * channels * (sample.sixteenBit ? 2 : 1));
}

Bytes itPattern() {
    // Row 0: channel 1 plays C-5 with instrument 1; 63 empty rows.
    Bytes rows = Bytes("\x81\x03\x3c\x01", 4) + Bytes(64, '\0');
    // The stored length covers the rows only, not the 8-byte pattern header: 4 + 64 = 68.
    return u16le(static_cast<std::uint16_t>(rows.size())) + u16le(64) + Bytes(4, '\0') + rows;
}

Bytes itSampleHeader(const ItSample& sample, std::size_t index) {
    Bytes out(80, '\0');
    out.replace(0, 4, "IMPS");
    // Flag 1 is set only when the sample has data, so a zero-length sample stays empty whatever
    // its other fields.
    unsigned flags = sample.length != 0 ? 1 : 0;
    if (sample.sixteenBit)
        flags |= 2;
    if (sample.stereo)
        flags |= 4;
    if (sample.encoding == ItSample::Encoding::Compressed)
        flags |= 8;
    put8(out, 0x11, 64);
    put8(out, 0x12, flags);
    put8(out, 0x13, 64);
    putText(out, 0x14, "Sample " + std::to_string(index + 1), 26);
    // 0xFF at 0x2E goes with ADPCM; every other encoding writes 1.
    put8(out, 0x2E, sample.encoding == ItSample::Encoding::Adpcm ? 0xFF : 1);
    put8(out, 0x2F, 32);
    put32(out, 0x30, sample.length);
    put32(out, 0x3C, 8363);
    return out;
}

Bytes itInstrument(std::size_t index, bool hasSamples) {
    Bytes out(554, '\0');
    out.replace(0, 4, "IMPI");
    put8(out, 0x15, 60);  // pitch-pan centre
    put8(out, 0x18, 128); // global volume
    put8(out, 0x19, 32 | 128);
    put16(out, 0x1C, 0x0214);
    // With no samples, both the count at 0x1E and every note's sample entry are 0.
    put8(out, 0x1E, hasSamples ? 1 : 0);
    putText(out, 0x20, "Instrument " + std::to_string(index + 1), 26);
    for (int note = 0; note < 120; ++note) {
        // The 120-entry table maps each note to itself.
        put8(out, 0x40 + 2 * note, note);
        put8(out, 0x41 + 2 * note, hasSamples ? 1 : 0);
    }
    return out;
}

} // namespace

Bytes buildIt(const ItLayout& layout) {
    // Empty patterns count in the total and get orders, but writePatterns writes only
    // layout.patterns, so their pointers stay zero.
    const std::size_t patternCount = static_cast<std::size_t>(layout.patterns + layout.emptyPatterns);
    Bytes orders;
    for (std::size_t i = 0; i < patternCount; ++i)
        orders += static_cast<char>(i);
    // The list ends with 0xFF, and the count at 0x20 includes that end marker: one pattern stores
    // 2.
    orders += '\xff';

    Bytes out(0xC0, '\0');
    out.replace(0, 4, "IMPM");
    putText(out, 4, layout.title, 26);
    put16(out, 0x1E, 0x1004);
    put16(out, 0x20, static_cast<unsigned>(orders.size()));
    put16(out, 0x22, static_cast<unsigned>(layout.instruments));
    put16(out, 0x24, static_cast<unsigned>(layout.samples.size()));
    put16(out, 0x26, static_cast<unsigned>(patternCount));
    put16(out, 0x28, 0x0214);
    put16(out, 0x2A, 0x0214);
    put16(out, 0x2C, 1 | 8 | (layout.instruments > 0 ? 4 : 0)); // stereo, linear slides, instruments
    put16(out, 0x2E, layout.message.empty() ? 0 : 1);
    put8(out, 0x30, 128);
    put8(out, 0x31, 48);
    put8(out, 0x32, 6);
    put8(out, 0x33, 125);
    put8(out, 0x34, 128);
    for (int channel = 0; channel < 64; ++channel) {
        put8(out, 0x40 + channel, 32);
        put8(out, 0x80 + channel, 64);
    }
    out += orders;
    const std::size_t tables = out.size();
    // Three tables of 4-byte pointers follow the orders, in this order: instruments, samples,
    // patterns. All stay zero until their parts are appended.
    out += Bytes(4 * (layout.instruments + layout.samples.size() + patternCount), '\0');
    const std::size_t instrumentPointers = tables;
    const std::size_t samplePointers = instrumentPointers + 4 * layout.instruments;
    const std::size_t patternPointers = samplePointers + 4 * layout.samples.size();

    if (!layout.message.empty()) {
        put16(out, 0x36, static_cast<unsigned>(layout.message.size()));
        // The message offset is the current end, taken before the message is appended.
        put32(out, 0x38, static_cast<std::uint32_t>(out.size()));
        out += layout.message;
    }
    for (int i = 0; i < layout.instruments; ++i) {
        put32(out, instrumentPointers + 4 * i, static_cast<std::uint32_t>(out.size()));
        // Every instrument maps its notes to sample 1 whenever the layout has any sample.
        out += itInstrument(static_cast<std::size_t>(i), !layout.samples.empty());
    }

    // headerAt records each header's place, so the data offset at 0x48 can be written after the
    // data exists, whichever order was used.
    auto writeSampleHeaders = [&](std::vector<std::size_t>& headerAt) {
        for (std::size_t i = 0; i < layout.samples.size(); ++i) {
            put32(out, samplePointers + 4 * i, static_cast<std::uint32_t>(out.size()));
            headerAt.push_back(out.size());
            out += itSampleHeader(layout.samples[i], i);
        }
    };
    auto writePatterns = [&] {
        for (int i = 0; i < layout.patterns; ++i) {
            put32(out, patternPointers + 4 * i, static_cast<std::uint32_t>(out.size()));
            out += itPattern();
        }
    };
    std::vector<std::size_t> dataAt;
    auto writeSampleData = [&] {
        for (const ItSample& sample : layout.samples) {
            // Empty samples get data offset 0 and append nothing.
            dataAt.push_back(sample.length != 0 ? out.size() : 0);
            out += sample.length != 0 ? itSampleData(sample) : Bytes();
        }
    };
    std::vector<std::size_t> headerAt;
    // With dataFirst, sample data and patterns come before the sample headers, so the data offsets
    // are smaller than the headers that point to them.
    if (layout.dataFirst) {
        writeSampleData();
        writePatterns();
        writeSampleHeaders(headerAt);
    } else {
        writeSampleHeaders(headerAt);
        writePatterns();
        writeSampleData();
    }
    // This is patched last because, in the default order, the data comes after its header and its
    // offset is unknown when the header is written.
    for (std::size_t i = 0; i < layout.samples.size(); ++i)
        put32(out, headerAt[i] + 0x48, static_cast<std::uint32_t>(dataAt[i]));
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

// The number of sample headers a crafted IT candidate claims when it has room for them.
constexpr std::uint32_t kItSamples = 3999;

// Writes only the tag with its text at 0 and the sample count at 0x24; every other header byte
// keeps the buffer's value.
void putItHeader(Bytes& bytes, std::size_t at, std::uint16_t samples) {
    putRaw(bytes, at, "IMPMCrafted");
    put16(bytes, at + 0x24, samples);
}

/// An IT candidate every 16 KiB, each with 3999 sample headers, all but the last one the same
/// empty sample at the end of the file; the last one's data lies before the module, so every
/// candidate is turned down after reading its whole table and all its headers.
Bytes craftedItTables(std::size_t size) {
    Bytes bytes(size, '\0');
    // Each unit has room for the 0xC0 header and a table of 3999 4-byte pointers, 16188 bytes,
    // within 16640.
    const std::size_t unit = 16 * 1024 + 256;
    const std::size_t empty = size - 160; // the sample every candidate shares
    const std::size_t bad = size - 80;    // its data lies before its module
    // Both shared headers sit in the last 160 bytes; only the bad one gets a flag and a length of
    // 1.
    putRaw(bytes, empty, "IMPS");
    putRaw(bytes, bad, "IMPS");
    bytes[bad + 0x12] = 1;
    put32(bytes, bad + 0x30, 1);
    // Candidates stop before the shared headers, so no candidate overlaps them.
    for (std::size_t start = 0; start + unit <= empty; start += unit) {
        putItHeader(bytes, start, static_cast<std::uint16_t>(kItSamples));
        // Pointers are relative to the candidate, so each candidate reaches the same two headers:
        // all but its last pointer lead to the empty one.
        for (std::uint32_t i = 0; i < kItSamples; ++i)
            put32(bytes, start + 0xC0 + 4 * i, static_cast<std::uint32_t>((i + 1 < kItSamples ? empty : bad) - start));
    }
    return bytes;
}

} // namespace

Bytes craftedItSamples(std::size_t size, bool sharedData) {
    Bytes bytes(size, '\0');
    // header, table, sample headers, then the run of empty blocks a sample walks: 2^32 / 0x8000
    // blocks of 2 bytes, plus room for the later samples' starts.
    const std::size_t headers = 0xC0 + 4 * kItSamples;
    // A unit holds the header and table (16188 bytes), 3999 sample headers of 80 bytes (319920),
    // 131072 two-byte blocks (262144) and 2 bytes per sample for staggered starts (7998).
    const std::size_t run = 80 * kItSamples;
    const std::size_t unit = headers + run + 2 * 131072 + 2 * kItSamples;
    // A candidate is placed only while room remains for a table and headers of 16 samples plus 64
    // bytes.
    for (std::size_t start = 0; start + 0xC0 + 4 * 16 + 80 * 16 + 64 <= size; start += unit) {
        const std::size_t room = std::min(unit, size - start);
        // Fewer samples when the file is too small for them all.
        const auto samples = static_cast<std::uint32_t>(room == unit ? kItSamples : (room - 0xC0) / 200);
        putItHeader(bytes, start, static_cast<std::uint16_t>(samples));
        const std::size_t firstHeader = 0xC0 + 4 * samples;
        const std::size_t data = firstHeader + 80 * samples;
        for (std::uint32_t i = 0; i < samples; ++i) {
            const std::size_t header = firstHeader + 80 * i;
            put32(bytes, start + 0xC0 + 4 * i, static_cast<std::uint32_t>(header));
            putRaw(bytes, start + header, "IMPS");
            bytes[start + header + 0x12] = 1 | 8; // with data, compressed, 8-bit
            // This is the largest 32-bit length; at 0x8000 8-bit frames per block it asks for
            // 131072 blocks.
            put32(bytes, start + header + 0x30, 0xFFFFFFFF);
            // With sharedData, every sample's data starts right after the headers; otherwise
            // sample i starts 2 * i bytes later.
            put32(bytes, start + header + 0x48, static_cast<std::uint32_t>(data + (sharedData ? 0 : 2 * i)));
        }
    }
    return bytes;
}

template <> FormatSamples formatSamples<ModuleKind::IT>() {
    // it_samples wraps craftedItSamples in a lambda so it fits the one-argument make pointer,
    // using the default for sharedData.
    return {
        .plain = [](const std::string& title) { return buildIt({.title = title}); },
        .readBack =
            [] {
                // One sample of each encoding, width and channel count, plus an empty one; the
                // 70000-frame compressed sample spans three blocks.
                const std::vector<ItSample> itSamples = {
                    {.length = 500, .fill = "it8"},
                    {.length = 300, .sixteenBit = true},
                    {.length = 200, .sixteenBit = true, .stereo = true},
                    {.length = 0},
                    {.length = 777, .encoding = ItSample::Encoding::Adpcm},
                    {.length = 70000, .encoding = ItSample::Encoding::Compressed},
                    {.length = 20000, .sixteenBit = true, .stereo = true, .encoding = ItSample::Encoding::Compressed},
                };
                return std::vector<ReadBackModule>{
                    {"IT, every kind of sample, a message",
                     buildIt({.title = "Full IT",
                              .patterns = 2,
                              .emptyPatterns = 1,
                              .instruments = 2,
                              .samples = itSamples,
                              .message = "Made for the tests."}),
                     "it", "Full IT"},
                    {"IT stored out of order",
                     buildIt({.title = "Data first", .samples = itSamples, .dataFirst = true}), "it", "Data first"},
                    {"IT with nothing", buildIt({.title = "Empty IT", .patterns = 0}), "it", "Empty IT"},
                };
            },
        .fuzzSeeds =
            [] {
                using Encoding = ItSample::Encoding;
                // One seed module serves both as the whole seed and, 5 bytes short, as the cut
                // one.
                const Bytes it = buildIt({.title = "Seed IT",
                                          .instruments = 1,
                                          .samples = {{.length = 40, .fill = "IMPM"},
                                                      {.length = 20, .sixteenBit = true, .stereo = true},
                                                      {.length = 30, .encoding = Encoding::Adpcm},
                                                      {.length = 50, .encoding = Encoding::Compressed}},
                                          .message = "msg"});
                return std::vector<FuzzSeed>{
                    {"it", it},
                    {"it_out_of_order",
                     buildIt({.title = "Data first", .samples = {{.length = 16}}, .dataFirst = true})},
                    {"it_cut", it.substr(0, it.size() - 5)},
                };
            },
        .crafted = {{"it_samples", [](std::size_t size) { return craftedItSamples(size); }},
                    {"it_tables", craftedItTables}},
    };
}

} // namespace zendrow::test
