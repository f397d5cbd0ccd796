/*
 * Writes MadTracker 2 modules by appending each section in turn: a fixed header with the order
 * list, the drum block, the extra-data chunks, the patterns, the drum pattern, automation, 255
 * instrument slots, 256 sample slots, instrument groups, and then the sample data. No offsets are
 * stored, so the order of appends is the layout itself. The drums, automation, message and
 * packedPatterns fields of the layout decide which optional parts appear. The format's table row
 * adds read-back modules, fuzz seeds and a crafted input in which many header candidates share one
 * long run of pattern headers and slots.
 */
#include "tests/support/mt2_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

// The name is cut or padded to 32 bytes and followed by a u32 size, so every slot takes 36 bytes;
// the crafted input's slot count relies on this.
Bytes named(const std::string& name, std::uint32_t size) {
    Bytes out = name.substr(0, 32);
    out.resize(32, '\0');
    return out + u32le(size);
}

// A chunk is the id, the u32 payload size and the payload, with no padding.
Bytes chunk(std::string_view id, const Bytes& payload) {
    return Bytes(id) + u32le(static_cast<std::uint32_t>(payload.size())) + payload;
}

Bytes pattern(const Mt2Layout& layout) {
    Bytes data;
    if (layout.packedPatterns) {
        // Channel 1: C-5 with instrument 1, then 63 empty rows; every other channel 64 empty rows.
        data = Bytes("\x03\x31\x01\xff\x3e\x00", 6);
        // Each further channel adds 3 bytes. With 4 channels the data is 6 + 3 * 3 = 15 bytes,
        // which is odd, so a pad byte follows.
        for (int channel = 1; channel < layout.channels; ++channel)
            data += Bytes("\xff\x3f\x00", 3);
    } else {
        // Unpacked cells take 7 bytes each, over 64 rows for every channel; 4 channels give 1792
        // bytes, with only the first cell set.
        data = Bytes(64 * 7 * static_cast<std::size_t>(layout.channels), '\0');
        put8(data, 0, 0x31);
        put8(data, 1, 1);
    }
    // The stored size counts the data without the pad byte.
    Bytes out = u16le(64) + u32le(static_cast<std::uint32_t>(data.size())) + data;
    if (data.size() % 2 != 0)
        out += '\0'; // stored to an even size
    return out;
}

} // namespace

Bytes buildMt2(const Mt2Layout& layout) {
    // The automation flag selects version 0x0250, otherwise 0x0203, and the version also gates the
    // automation data further down.
    const std::uint16_t version = layout.automation ? 0x0250 : 0x0203;
    // The buffer is a 126-byte header followed by 256 order bytes.
    Bytes out(126 + 256, '\0');
    out.replace(0, 4, "MT20");
    put16(out, 8, version);
    out.replace(10, 14, "MadTracker 2.0");
    const Bytes title = layout.title.substr(0, 64);
    out.replace(42, title.size(), title);
    // The same pattern count goes to 106 and 110, and order i plays pattern i.
    put16(out, 106, static_cast<unsigned>(layout.patterns));
    put16(out, 110, static_cast<unsigned>(layout.patterns));
    put16(out, 112, static_cast<unsigned>(layout.channels));
    put16(out, 114, 882); // samples per tick: 125 BPM at 44.1 kHz
    put8(out, 116, 6);
    put8(out, 117, 4);
    // Bit 0 marks packed patterns and bit 1 marks automation.
    put32(out, 118, (layout.packedPatterns ? 1 : 0) | (layout.automation ? 2 : 0));
    put16(out, 122, static_cast<unsigned>(layout.instruments));
    put16(out, 124, static_cast<unsigned>(layout.samples.size()));
    for (int i = 0; i < layout.patterns; ++i)
        put8(out, 126 + static_cast<std::size_t>(i), static_cast<unsigned>(i));

    if (layout.drums) {
        // The drum block is 274 bytes behind its u16 size; without drums only a zero size is
        // written.
        Bytes drums(274, '\0');
        put16(drums, 0, 1); // one drum pattern, played in every order
        out += u16le(274) + drums;
    } else {
        out += u16le(0);
    }
    Bytes extra;
    if (!layout.message.empty())
        extra += chunk(Bytes("MSG\0", 4), '\0' + layout.message);
    if (layout.automation)
        extra += chunk("VST2", u32le(1));
    // The u32 size covers all the extra chunks together.
    out += u32le(static_cast<std::uint32_t>(extra.size())) + extra;

    for (int i = 0; i < layout.patterns; ++i)
        out += pattern(layout);
    if (layout.drums) {
        // The drum pattern holds 64 rows of 32 bytes behind its row count.
        Bytes rows(64 * 32, '\0');
        put8(rows, 0, 0x80); // drum 1 on row 0
        put8(rows, 1, 0x80);
        out += u16le(64) + rows;
    }
    if (layout.automation) {
        // Tracks and the one plugin: the first of each pattern with a volume envelope, the others without.
        for (int p = 0; p < layout.patterns; ++p)
            for (int e = 0; e < layout.channels + 1; ++e) {
                // There are channels + 1 entries per pattern; only the first has flag 1, which is
                // followed by a u32 2 and 256 zero bytes.
                out += u32le(e == 0 ? 1 : 0) + u32le(0);
                if (e == 0)
                    out += u32le(2) + Bytes(4 * 64, '\0');
            }
    }

    // All 255 instrument slots are always written, and unused ones are 36-byte empty names.
    for (int i = 0; i < 255; ++i) {
        if (i >= layout.instruments) {
            out += named("", 0);
            continue;
        }
        // The instrument (106 bytes), its flags and envelope mask; the stored size leaves out 4 bytes.
        Bytes instrument(106 + 2 + 4, '\0');
        put16(instrument, 0, 1); // one group: sample 1 on every note
        put16(instrument, 100, 0x100);
        // The instrument is 112 bytes, but its slot records 108.
        out += named("Instrument " + std::to_string(i + 1), static_cast<std::uint32_t>(instrument.size() - 4)) +
               instrument;
    }
    for (std::size_t i = 0; i < 256; ++i) {
        // All 256 sample slots are written; missing or zero-length samples become empty names.
        if (i >= layout.samples.size() || layout.samples[i].length == 0) {
            out += named("", 0);
            continue;
        }
        const Mt2Sample& sample = layout.samples[i];
        Bytes header(26, '\0');
        put32(header, 0, sample.length);
        put32(header, 4, 44100);
        put8(header, 8, sample.sixteenBit ? 2 : 1);
        put8(header, 9, sample.stereo ? 2 : 1);
        put8(header, 10, sample.external ? 1 : 0);
        put16(header, 20, 0x8000); // full volume
        put8(header, 23, 49);      // plays at its rate on C-5
        out += named("Sample " + std::to_string(i + 1), 26) + header;
    }
    // One 8-byte group per instrument matches the group count of 1 at the instrument's offset 0.
    for (int i = 0; i < layout.instruments; ++i) {
        Bytes group(8, '\0');
        put8(group, 1, 128);
        out += group;
    }
    for (std::size_t i = 0; i < layout.samples.size(); ++i) {
        const Mt2Sample& sample = layout.samples[i];
        if (sample.length == 0)
            continue;
        if (sample.external) {
            const Bytes name = "sample" + std::to_string(i + 1) + ".wav";
            // An external sample stores the name's length, 12 zero bytes and then the name instead
            // of data.
            out += u32le(static_cast<std::uint32_t>(name.size())) + Bytes(12, '\0') + name;
            continue;
        }
        const std::uint32_t frameBytes = (sample.sixteenBit ? 2 : 1) * (sample.stereo ? 2 : 1);
        // The data is cut to whole frames. For example, 803 bytes of 16-bit stereo (4-byte frames)
        // writes 800 bytes, while the header still says 803.
        out += repeated(sample.fill, sample.length / frameBytes * frameBytes);
    }
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// Groups of up to 256 MT2 candidates, 388 bytes apart, each candidate's extra data reaching to the
/// run after its group: up to 65535 empty pattern headers and 511 empty slots, the last of which
/// claims more than the file holds, so that every candidate reads the whole run and is turned down.
Bytes craftedMt2Patterns(std::size_t size) {
    Bytes bytes(size, '\0');
    // One candidate unit is 388 bytes long.
    const std::size_t unit = 126 + 256 + 2 + 4; // header, orders, drum size, extra data size
    const std::size_t slots = 511 * 36;
    // The pattern count is capped at 65535 and sized so that the run fills about half the file.
    // For size 1000000: (500000 - 18396) / 6 = 80267, capped to 65535, which makes the run 411606
    // bytes.
    const std::size_t patterns = size / 2 > slots ? std::min<std::size_t>(65535, (size / 2 - slots) / 6) : 0;
    const std::size_t run = 6 * patterns + slots;
    // Groups of candidates, each group followed by the run its candidates walk.
    for (std::size_t group = 0; group + unit + run <= size;) {
        // With size 1000000, the first group holds 256 candidates and its run starts at 99328. The
        // second group starts at 510934 and holds (1000000 - 411606 - 510934) / 388 = 199
        // candidates, then the loop stops at 999752.
        const std::size_t candidates = std::min<std::size_t>(256, (size - run - group) / unit);
        const std::size_t runAt = group + candidates * unit;
        // The run's last 4 bytes, the last slot's size, get 0x7FFFFFFF.
        put32(bytes, runAt + run - 4, 0x7FFFFFFF);
        for (std::size_t start = group; start < runAt; start += unit) {
            putRaw(bytes, start, "MT20");
            put16(bytes, start + 8, 0x0203);
            put16(bytes, start + 110, static_cast<std::uint16_t>(patterns));
            put16(bytes, start + 112, 4);
            // The extra-data size of each candidate skips exactly to the start of its group's run.
            put32(bytes, start + unit - 4, static_cast<std::uint32_t>(runAt - (start + unit)));
        }
        group = runAt + run;
    }
    return bytes;
}

} // namespace

// This row gives a plain builder, three read-back modules, and fuzz seeds, one of them cut 3 bytes
// short.
template <> FormatSamples formatSamples<ModuleKind::MT2>() {
    return {
        .plain = [](const std::string& title) { return buildMt2({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"MT2, every kind of sample, instruments, a message",
                     buildMt2({.title = "Full MT2",
                               .channels = 6,
                               .patterns = 2,
                               .instruments = 2,
                               .samples = {{.length = 1000},
                                           {.length = 600, .sixteenBit = true},
                                           {.length = 0},
                                           {.length = 401, .stereo = true},
                                           {.length = 803, .sixteenBit = true, .stereo = true},
                                           {.length = 5000, .external = true}},
                               .message = "Made for the tests."}),
                     "mt2", "Full MT2"},
                    {"MT2, packed patterns, drums, automation",
                     buildMt2({.title = "Packed MT2",
                               .patterns = 2,
                               .packedPatterns = true,
                               .samples = {{.length = 64}},
                               .drums = true,
                               .automation = true}),
                     "mt2", "Packed MT2"},
                    {"MT2 with nothing", buildMt2({.title = "Bare MT2", .channels = 1, .patterns = 0}), "mt2",
                     "Bare MT2"},
                };
            },
        .fuzzSeeds =
            [] {
                const Bytes mt2 =
                    buildMt2({.title = "Seed MT2",
                              .packedPatterns = true,
                              .instruments = 1,
                              .samples = {{.length = 20, .fill = "MT20"}, {.length = 8, .external = true}},
                              .drums = true,
                              .automation = true});
                // The last bytes appended are the external sample's file name, so the cut seed
                // ends inside that name.
                return std::vector<FuzzSeed>{
                    {"mt2", mt2},
                    {"mt2_cut", mt2.substr(0, mt2.size() - 3)},
                };
            },
        .crafted = {{"mt2_patterns", craftedMt2Patterns}},
    };
}

} // namespace zendrow::test
