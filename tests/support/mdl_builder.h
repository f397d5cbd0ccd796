#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Digitrakker modules with known layouts.
namespace zendrow::test {

struct MdlLayout {
    std::string title{};
    int channels = 4;
    std::vector<std::uint32_t> samples = {}; ///< their lengths in bytes
    std::string message{};                   ///< an ME chunk when not empty
    bool dataFirst = false;                  ///< the sample data's chunk before the samples' headers
    std::vector<std::string> chunkOrder{};   ///< ids of chunks stored first, in this order (storeChunks)
};

/// "DMDL", version 0x11, then the IN, ME, IS and SA chunks.
Bytes buildMdl(const MdlLayout& layout);

} // namespace zendrow::test
