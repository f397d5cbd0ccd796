#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Karl Morton's music of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct MusKmSong {
    std::string name{"song"};
    std::uint32_t channels = 4;
    std::vector<std::string> sampleNames = {"kick"}; ///< the song's first sample references
    unsigned rows = 64; ///< of music: a note in every channel, then the rest repeated
};

struct MusKmSample {
    std::string name{"kick"};
    std::uint32_t size = 200; ///< bytes of data
};

struct MusKmLayout {
    std::vector<MusKmSong> songs = {{}};
    std::vector<MusKmSample> samples = {{}};
    bool samplesBetweenSongs = false; ///< the samples after the first song, then the other songs
};

/// The first song's chunk, then the samples' and the other songs' (or the songs', then the samples').
Bytes buildMusKm(const MusKmLayout& layout);

/// One "SONG" chunk.
Bytes musKmSong(const MusKmSong& song);

} // namespace zendrow::test
