/*
 * Builds FastTracker 2 modules from an XmLayout, writes the extension chunks that may follow one,
 * and registers them with a crafted generator as the XM row of the tests' format table. buildXm
 * writes a fixed 336-byte header, every pattern, and then each instrument's header, its sample
 * headers and, after those, its sample data. Patterns with a note come first and empty patterns
 * after them; an instrument without samples is written as a bare 29-byte header.
 */
#include "tests/support/xm_builder.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildXm(const XmLayout& layout) {
    const std::size_t patternCount = static_cast<std::size_t>(layout.patterns + layout.emptyPatterns);
    // 60 bytes before the song header and 276 in it, its size stored at 60; the order list starts
    // at 80 and its 256 entries end at 336.
    Bytes out(60 + 276, '\0');
    out.replace(0, 17, "Extended Module: ");
    putText(out, 17, layout.title, 20);
    put8(out, 37, 0x1A);
    putText(out, 38, "Zendrow tests", 20);
    put16(out, 58, 0x0104);
    put32(out, 60, 276);
    // The song length is at least 1 even with no patterns, while the pattern count at 70 may be 0;
    // order i plays pattern i.
    put16(out, 64, static_cast<unsigned>(std::max<std::size_t>(patternCount, 1)));
    put16(out, 68, static_cast<unsigned>(layout.channels));
    put16(out, 70, static_cast<unsigned>(patternCount));
    put16(out, 72, static_cast<unsigned>(layout.instruments.size()));
    put16(out, 74, 1); // linear frequencies
    put16(out, 76, 6);
    put16(out, 78, 125);
    for (std::size_t i = 0; i < patternCount; ++i)
        put8(out, 80 + i, static_cast<unsigned>(i));

    // Patterns from layout.patterns on keep empty data, so their packed size is 0.
    for (std::size_t i = 0; i < patternCount; ++i) {
        Bytes data;
        if (i < static_cast<std::size_t>(layout.patterns)) {
            // Row 0, channel 1: C-4 with instrument 1; every other cell empty (0x80: nothing follows).
            data = Bytes("\x83\x31\x01", 3) + Bytes(64 * layout.channels - 1, '\x80');
        }
        // Each pattern header is 9 bytes: its length 9, a zero byte, 64 rows and the packed size;
        // 4 channels give 3 + 255 = 258 data bytes.
        out += u32le(9) + '\0' + u16le(64) + u16le(static_cast<std::uint16_t>(data.size())) + data;
    }

    for (std::size_t i = 0; i < layout.instruments.size(); ++i) {
        const XmInstrument& instrument = layout.instruments[i];
        // An instrument with no samples ends after the sample count field, its size field holding
        // 29.
        if (instrument.samples.empty()) {
            Bytes header(29, '\0');
            put32(header, 0, 29);
            putText(header, 4, "Empty " + std::to_string(i + 1), 22);
            out += header;
            continue;
        }
        // A full header is 263 bytes, with the sample count at 27 and a sample header size of 40
        // at 29.
        Bytes header(263, '\0');
        put32(header, 0, 263);
        putText(header, 4, "Instrument " + std::to_string(i + 1), 22);
        put16(header, 27, static_cast<unsigned>(instrument.samples.size()));
        put32(header, 29, 40);
        out += header;
        // The data is gathered apart so that it follows all of this instrument's sample headers,
        // in the same order.
        Bytes data;
        for (std::size_t s = 0; s < instrument.samples.size(); ++s) {
            const XmSample& sample = instrument.samples[s];
            Bytes sampleHeader(40, '\0');
            put32(sampleHeader, 0, sample.length);
            put8(sampleHeader, 12, 64);
            put8(sampleHeader, 14, sample.sixteenBit ? 0x10 : 0);
            put8(sampleHeader, 15, 128);
            put8(sampleHeader, 17, sample.adpcm ? 0xAD : 0);
            putText(sampleHeader, 18, "Sample " + std::to_string(s + 1), 22);
            out += sampleHeader;
            // ADPCM data takes 16 bytes and then half the length rounded up, so 999 bytes are
            // stored as 16 + 500 = 516 while the header keeps 999.
            data += repeated(sample.fill, sample.adpcm ? 16 + (std::size_t{sample.length} + 1) / 2 : sample.length);
        }
        out += data;
    }
    return out;
}

// Only the id's length is checked; the payload's size follows it as a little-endian 32-bit value.
Bytes xmChunk(std::string_view id, std::string_view payload) {
    if (id.size() != 4)
        throw std::invalid_argument("an XM chunk id has 4 bytes");
    return Bytes(id) + u32le(static_cast<std::uint32_t>(payload.size())) + Bytes(payload);
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// XM candidates every 96 bytes, each one's pattern leading to the same 256 instruments of 256
/// samples each at the end of the file; the last instrument claims 257 samples, so every
/// candidate reads all the others and is turned down.
Bytes craftedXmInstruments(std::size_t size) {
    Bytes bytes(size, '\0');
    // A crafted instrument is a 33-byte header and 256 sample headers of 18 bytes: 33 + 4608 =
    // 4641 bytes.
    const std::size_t instrument = 33 + 256 * 18;
    // All 256 instruments fill the tail when the file also holds at least one 96-byte candidate; a
    // smaller file gives the instruments its second half, as many as fit.
    const std::size_t shared = size >= 256 * instrument + 96 ? size - 256 * instrument : size / 2;
    const std::size_t instruments = (size - shared) / instrument;
    for (std::size_t i = 0; i < instruments; ++i) {
        const std::size_t at = shared + i * instrument;
        put32(bytes, at, 33);
        // Every instrument but the last claims 256 samples; the last claims 257, one more than its
        // slot holds.
        put16(bytes, at + 27, static_cast<std::uint16_t>(i + 1 < instruments ? 256 : 257));
        put32(bytes, at + 29, 18);
    }
    for (std::size_t start = 0; start + 96 <= shared; start += 96) {
        putRaw(bytes, start, "Extended Module: Crafted");
        bytes[start + 37] = 0x1A;
        put16(bytes, start + 58, 0x0104);
        put32(bytes, start + 60, 20);
        put16(bytes, start + 68, 4);
        put16(bytes, start + 70, 1);
        put16(bytes, start + 72, static_cast<std::uint16_t>(instruments));
        // A header size of 20 puts each candidate's pattern header at 80, and its length reaches
        // from there exactly to the instruments at shared.
        put32(bytes, start + 80, static_cast<std::uint32_t>(shared - (start + 80))); // the pattern's header length
    }
    return bytes;
}

} // namespace

// The fuzz seed, with one empty instrument and an ADPCM sample, is given whole and with its last 3
// bytes cut.
template <> FormatSamples formatSamples<ModuleKind::XM>() {
    return {
        .plain = [](const std::string& title) { return buildXm({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"XM with empty and full patterns and instruments, ADPCM",
                     buildXm(
                         {.title = "Full XM",
                          .channels = 6,
                          .patterns = 2,
                          .emptyPatterns = 1,
                          .instruments = {{},
                                          {{XmSample{.length = 1000}, XmSample{.length = 2000, .sixteenBit = true}}},
                                          {{XmSample{.length = 999, .adpcm = true}}}}}),
                     "xm", "Full XM"},
                    {"XM with nothing", buildXm({.title = "Bare XM", .channels = 1, .patterns = 0}), "xm", "Bare XM"},
                    {"XM with OpenMPT's blocks",
                     buildXm({.title = "Chunks", .instruments = {{{XmSample{.length = 100}}}}}) +
                         xmChunk("text", "Song message") + xmChunk("CNAM", Bytes(20, '\0')),
                     "xm", "Chunks"},
                };
            },
        .fuzzSeeds =
            [] {
                const Bytes xm =
                    buildXm({.title = "Seed XM",
                             .channels = 2,
                             .emptyPatterns = 1,
                             .instruments = {{}, {{{.length = 30, .fill = "M.K."}, {.length = 21, .adpcm = true}}}}});
                return std::vector<FuzzSeed>{
                    {"xm", xm},
                    {"xm_cut", xm.substr(0, xm.size() - 3)},
                };
            },
        .crafted = {{"xm_instruments", craftedXmInstruments}},
    };
}

} // namespace zendrow::test
