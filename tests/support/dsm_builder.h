#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// DSIK modules (RIFF "DSMF") with known layouts.
namespace zendrow::test {

struct DsmLayout {
    std::string title{};
    int channels = 4;
    int patterns = 1;                        ///< each with one note, played in order
    std::vector<std::uint32_t> samples = {}; ///< their lengths in bytes
    bool patternsFirst = false;              ///< PATT chunks before the INST chunks
    std::uint32_t riffSizeAdded = 0;         ///< added to the RIFF's size (it then claims more than is there)
};

/// "RIFF", its size, "DSMF", the SONG chunk, then the INST and PATT chunks.
Bytes buildDsm(const DsmLayout& layout);

} // namespace zendrow::test
