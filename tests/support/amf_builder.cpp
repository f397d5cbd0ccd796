/*
 * Builds DSMI AMF modules for versions 1 and 8 to 14, ASYLUM modules, and the AMF row of the
 * tests' format table. buildAmf writes, in order, a header, panning or a channel map, order lists
 * of track numbers, sample headers, an identity track map, one short track per order and channel,
 * and sample data in index order. Each version check adds or widens a part. buildAsylum fills a
 * zeroed fixed-size block in place, then appends patterns and sample data. craftedAmfTracks tiles
 * overlapping headers whose huge track maps readers must walk.
 */
#include "tests/support/amf_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildAmf(const AmfLayout& layout) {
    const int version = layout.version;
    // Versions before 9 have no channel byte and always four channels, whatever the layout says.
    const int channels = version >= 9 ? layout.channels : 4;
    const auto samples = static_cast<std::uint32_t>(layout.samples.size());
    // Each order gets its own track per channel, so 2 orders of 6 channels give 12 tracks.
    const int tracks = layout.orders * channels;

    // The magic and version byte come first, then a zero 32-byte field that putText fills with the
    // title from offset 4.
    Bytes out = "AMF" + Bytes(1, static_cast<char>(version)) + Bytes(32, '\0');
    writer::putText(out, 4, layout.title, 32);
    out += static_cast<char>(samples);
    out += static_cast<char>(layout.orders);
    out += u16le(static_cast<std::uint16_t>(tracks));
    if (version >= 9)
        out += static_cast<char>(channels);
    if (version >= 11) {
        // Version 11 stores 16 panning values and version 12 on stores 32, alternating -32 and 32.
        // Versions 9 and 10 store a channel map of 0 to 15 instead.
        for (int c = 0; c < (version >= 12 ? 32 : 16); ++c)
            out += static_cast<char>(c % 2 == 0 ? -32 : 32);
    } else if (version >= 9) {
        for (int c = 0; c < 16; ++c)
            out += static_cast<char>(c);
    }
    if (version >= 13)
        out += Bytes("\x7d\x06", 2);
    for (int o = 0; o < layout.orders; ++o) {
        if (version >= 14)
            out += u16le(64);
        for (int c = 0; c < channels; ++c)
            out += u16le(static_cast<std::uint16_t>(o * channels + c + 1));
    }

    // Headers are 65 bytes only from version 10 without narrowHeaders. Before version 10 they are
    // always the 59-byte form.
    const bool wide = version >= 10 && !layout.narrowHeaders;
    for (std::uint32_t i = 0; i < samples; ++i) {
        // Reversed headers count down: with two samples the first header holds index 2 and the
        // second index 1.
        const std::uint32_t index = layout.headersReversed ? samples - i : i + 1;
        const std::uint32_t length = layout.samples[index - 1].length;
        Bytes header(wide ? 65 : 59, '\0');
        writer::put8(header, 0, 1);
        writer::putText(header, 1, "Sample " + std::to_string(index), 32);
        writer::put32(header, 46, index);
        if (wide) {
            writer::put32(header, 50, length);
            writer::put16(header, 54, 8363);
            writer::put8(header, 56, 64);
            writer::put32(header, 61, 0);
        } else {
            // The narrow length field is 16 bits wide.
            writer::put16(header, 50, static_cast<unsigned>(length));
            writer::put16(header, 52, 8363);
            writer::put8(header, 54, 64);
            // Narrow headers of version 10 end in 0, and older ones end in 0xFFFF.
            writer::put16(header, 57, version >= 10 ? 0 : 0xFFFF);
        }
        out += header;
    }

    // The map is the identity: entry t names track t + 1.
    for (int t = 0; t < tracks; ++t)
        out += u16le(static_cast<std::uint16_t>(t + 1));
    for (int t = 0; t < tracks; ++t) {
        // An instrument and a note at row 0, with a volume.
        const Bytes events("\x00\x80\x00\x00\x30\x40", 6);
        // Version 1 tracks carry three extra zero bytes after their events.
        out += u16le(2) + Bytes(1, '\0') + events + (version == 1 ? Bytes(3, '\0') : Bytes());
    }
    // Data follows layout order even when the headers were reversed.
    for (const AmfSample& sample : layout.samples)
        out += repeated(sample.fill, sample.length);
    return out;
}

Bytes buildAsylum(const AsylumLayout& layout) {
    // The block is 38 header bytes, 256 order bytes and 64 sample headers of 37 bytes, 2662 bytes
    // in all, zeroed before any field is put.
    Bytes out(38 + 256 + 64 * 37, '\0');
    writer::putRaw(out, 0, Bytes("ASYLUM Music Format V1.0\0", 25));
    writer::put8(out, 32, 6);
    writer::put8(out, 33, 125);
    writer::put8(out, 34, static_cast<unsigned>(layout.samples.size()));
    writer::put8(out, 35, static_cast<unsigned>(layout.patterns));
    // The pattern count fills both bytes 35 and 36, and order i plays pattern i.
    writer::put8(out, 36, static_cast<unsigned>(layout.patterns));
    for (int i = 0; i < layout.patterns; ++i)
        writer::put8(out, 38 + static_cast<std::size_t>(i), static_cast<unsigned>(i));
    for (std::size_t i = 0; i < layout.samples.size(); ++i) {
        const std::size_t at = 38 + 256 + 37 * i;
        writer::putText(out, at, "Sample " + std::to_string(i + 1), 22);
        writer::put8(out, at + 23, 64);
        // Each header gets a 22-byte name, the byte 64 at offset 23 and the length at 25. Headers
        // past the sample count stay zero.
        writer::put32(out, at + 25, layout.samples[i]);
    }
    for (int i = 0; i < layout.patterns; ++i) {
        // Each pattern is 2048 bytes, zero apart from its first four.
        Bytes pattern(64 * 8 * 4, '\0');
        writer::putRaw(pattern, 0, Bytes("\x30\x01\x00\x00", 4)); // a note of instrument 1 on row 0
        out += pattern;
    }
    for (std::uint32_t length : layout.samples)
        out += repeated("as", length);
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// A DSMI AMF candidate every 256 bytes, each with a map of 65535 tracks over the candidates
/// after it, whose highest number sends the walk of empty tracks to the end of the file, where
/// the sample data would start: every candidate reads its map and walks, and is turned down.
Bytes craftedAmfTracks(std::size_t size) {
    Bytes bytes(size, '\0');
    // 41 + 32 + 2 + 4 + 65 = 144. The single sample header starts at 79 and the track map right
    // after it.
    const std::size_t map = 41 + 32 + 2 + 4 + 65; // header, panning, tempo, one order, one sample header
    // Candidates are placed every 256 bytes, so each lies inside earlier candidates' maps. One is
    // placed only where its full 65535-entry map and 256 more bytes fit.
    for (std::size_t start = 0; start + map + 2 * 65535 + 256 <= size; start += 256) {
        putRaw(bytes, start,
               "AMF\x0e"
               "Crafted");
        // Sample count 1, one order, 0xFFFF tracks and one channel. The sample header then gets
        // its first byte, index 1 and length 1.
        bytes[start + 36] = 1;
        bytes[start + 37] = 1;
        put16(bytes, start + 38, 0xFFFF);
        bytes[start + 40] = 1;
        bytes[start + map - 65] = 1;
        bytes[start + map - 65 + 46] = 1;
        bytes[start + map - 65 + 50] = 1;
    }
    return bytes;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::AMF>() {
    return {
        .plain = [](const std::string& title) { return buildAmf({.title = title}); },
        .readBack =
            [] {
                // The ASYLUM entry ends in an empty string where the DSMI entries repeat their
                // titles, since buildAsylum writes no title.
                return std::vector<ReadBackModule>{
                    {"DSMI AMF 14",
                     buildAmf(
                         {.title = "AMF 14", .channels = 6, .orders = 2, .samples = {{.length = 900}, {.length = 0}}}),
                     "amf", "AMF 14"},
                    {"DSMI AMF 12", buildAmf({.title = "AMF 12", .version = 12, .samples = {{.length = 30}}}), "amf",
                     "AMF 12"},
                    {"DSMI AMF 10, 59-byte headers",
                     buildAmf({.title = "AMF 10",
                               .version = 10,
                               .samples = {{.length = 99}, {.length = 5}},
                               .narrowHeaders = true}),
                     "amf", "AMF 10"},
                    {"DSMI AMF 9", buildAmf({.title = "AMF 9", .version = 9, .channels = 8}), "amf", "AMF 9"},
                    {"DSMI AMF 1", buildAmf({.title = "AMF 1", .version = 1, .orders = 3}), "amf", "AMF 1"},
                    {"DSMI AMF with headers out of index order",
                     buildAmf(
                         {.title = "Reversed", .samples = {{.length = 100}, {.length = 7}}, .headersReversed = true}),
                     "amf", "Reversed"},
                    {"ASYLUM AMF", buildAsylum({.patterns = 2, .samples = {500, 0, 64}}), "amf", ""},
                };
            },
        .fuzzSeeds =
            [] {
                return std::vector<FuzzSeed>{
                    {"amf", buildAmf({.title = "Seed AMF",
                                      .samples = {{.length = 20, .fill = "AMF"}, {.length = 3}},
                                      .headersReversed = true})},
                    {"amf_1", buildAmf({.title = "Seed AMF 1", .version = 1})},
                    {"amf_10_narrow", buildAmf({.title = "Narrow", .version = 10, .narrowHeaders = true})},
                    {"amf_asylum", buildAsylum({.samples = {20}})},
                };
            },
        .crafted = {{"amf_tracks", craftedAmfTracks}},
    };
}

} // namespace zendrow::test
