#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Writer of small but valid DigiBooster Pro modules, as module_builder.h writes the other formats:
// the module's bytes and nothing after them, its chunks in the order DigiBooster writes them.
namespace zendrow::test {

struct DbmSample {
    std::uint32_t length = 0; ///< in frames; 0 makes an empty sample (no data flag)
    int bytesPerFrame = 1;    ///< 1, 2 or 4
    Bytes fill{};
};

struct DbmLayout {
    std::string title{}; ///< the "NAME" chunk, 44 bytes
    int channels = 4;
    int patterns = 1;                      ///< each of 64 rows with one note, played in order
    std::vector<DbmSample> samples{};      ///< each with its instrument
    bool samplesFirst = false;             ///< "SMPL" before "PATT" (out of the usual order)
    std::vector<std::string> chunkOrder{}; ///< ids of chunks stored first, in this order (storeChunks)
};

Bytes buildDbm(const DbmLayout& layout);

/// A DigiBooster chunk: id, big-endian u32 size, payload.
Bytes dbmChunk(std::string_view id, const Bytes& payload);

} // namespace zendrow::test
