/*
 * Builds Karl Morton's music test modules as a run of "SONG" and "SMPL" chunks, and adds the
 * format's row to the tests' table. Each chunk has a little-endian 32-bit size that counts its own
 * 8-byte id and size field. musKmSong writes one song's fixed header and its run-length music.
 * buildMusKm places the first song, the other songs and the sample chunks in one of two orders.
 * The MUS row draws its plain, read-back, fuzz and crafted inputs from these builders.
 */
#include "tests/support/mus_km_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes musKmSong(const MusKmSong& song) {
    // 1100 bytes: a 32-byte name field, 31 sample slots of 34 bytes, then a 14-byte tail. Slots
    // past song.sampleNames stay zero.
    Bytes header(32 + 31 * 34 + 14, '\0');
    putText(header, 0, song.name, 31);
    for (std::size_t i = 0; i < song.sampleNames.size(); ++i) {
        putText(header, 32 + 34 * i, song.sampleNames[i], 31);
        put8(header, 32 + 34 * i + 33, 64); // full volume, finetune 0
    }
    // The tail starts at 1086, after the last slot, so the channel count lands at 1088 and the
    // music's byte count at 1096.
    const std::size_t tail = 32 + 31 * 34;
    put32(header, tail + 2, song.channels);
    Bytes music;
    if (song.rows > 0) {
        for (std::uint32_t channel = 0; channel < song.channels; ++channel)
            music += Bytes{static_cast<char>(13 + channel), '\x01', '\0', '\x40'}; // a note, sample 1, volume 64
        // The remaining rows - 1 rows are stored as repeat bytes of at most 127 each, one per
        // channel per group. For example, 300 rows leave 299, which gives groups of 127, 127 and
        // 45. With rows of 1 the loop does not run, and with rows 0 the music is empty.
        for (unsigned left = song.rows - 1; left > 0;) {
            const unsigned repeat = left < 127 ? left : 127;
            for (std::uint32_t channel = 0; channel < song.channels; ++channel)
                music += static_cast<char>(0x80 | repeat);
            left -= repeat;
        }
    }
    put32(header, tail + 10, static_cast<std::uint32_t>(music.size()));
    // The size includes the 8-byte id and size field, so an empty song's chunk is 8 + 1100 = 1108
    // bytes.
    return "SONG" + u32le(8 + header.size() + music.size()) + header + music;
}

Bytes buildMusKm(const MusKmLayout& layout) {
    Bytes songs;
    // Starts at 1 because the first song is written on its own, so that the samples can go between
    // it and the rest.
    for (std::size_t i = 1; i < layout.songs.size(); ++i)
        songs += musKmSong(layout.songs[i]);
    Bytes samples;
    for (const MusKmSample& sample : layout.samples) {
        Bytes header(40, '\0');
        putText(header, 0, sample.name, 31);
        put32(header, 36, sample.size);
        Bytes data(sample.size, '\0');
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i % 20 < 10 ? 50 : -50);
        samples += "SMPL" + u32le(8 + header.size() + data.size()) + header + data;
    }
    const Bytes first = layout.songs.empty() ? Bytes() : musKmSong(layout.songs.front());
    return layout.samplesBetweenSongs ? first + samples + songs : first + songs + samples;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// A song's header with no music and a sample header with no data, over and over: every chunk is
/// read and checked, and the walk goes on to the end of the file.
Bytes craftedMusKmChunks(std::size_t size) {
    // One repeated unit is a 1108-byte song chunk plus a 48-byte sample chunk, 1156 bytes in all.
    return repeated(buildMusKm({.songs = {{.rows = 0}}, .samples = {{.size = 0}}}), size);
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::MUS>() {
    return {
        .plain = [](const std::string&) { return buildMusKm({}); },
        .readBack =
            [] {
                // The second module puts the kick and snare chunks between the two songs. Its
                // second song's 299 repeated rows take three repeat groups per channel.
                return std::vector<ReadBackModule>{
                    {"Karl Morton's music", buildMusKm({}), "mus", ""},
                    {"Karl Morton's music, two songs of two channels and two samples",
                     buildMusKm({.songs = {{.name = "first", .channels = 2, .sampleNames = {"kick", "snare"}},
                                           {.name = "second", .channels = 2, .sampleNames = {"snare"}, .rows = 300}},
                                 .samples = {{"kick", 300}, {"snare", 120}},
                                 .samplesBetweenSongs = true}),
                     "mus", ""},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({
                    {"mus", buildMusKm({.songs = {{.channels = 2, .rows = 4}}, .samples = {{"kick", 16}}})},
                });
            },
        .crafted = {{"mus_chunks", craftedMusKmChunks}},
    };
}

} // namespace zendrow::test
