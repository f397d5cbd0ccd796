#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Writer of small but valid Oktalyzer modules, as module_builder.h writes the other formats: the
// module's bytes and nothing after them, its chunks in the order Oktalyzer writes them.
namespace zendrow::test {

struct OktSample {
    std::uint32_t length = 0; ///< in bytes; 0 makes an empty sample, which has no "SBOD"
    Bytes fill{};
};

struct OktLayout {
    int pairedTracks = 0; ///< of the 4 tracks, how many play two channels
    int patterns = 1;     ///< each of 64 rows with one note, played in order
    std::vector<OktSample> samples{};
    int sampleSlots = 36;                  ///< headers in "SAMP": Oktalyzer writes 36
    bool dataInterleaved = false;          ///< the "SBOD" chunks between the "PBOD" ones
    std::vector<std::string> chunkOrder{}; ///< ids of chunks stored first, in this order (storeChunks)
};

Bytes buildOkt(const OktLayout& layout);

/// An IFF chunk as Oktalyzer writes it: id, big-endian u32 size, payload.
Bytes oktChunk(std::string_view id, const Bytes& payload);

} // namespace zendrow::test
