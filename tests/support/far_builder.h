#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Farandole Composer modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct FarSample {
    int slot = 0;             ///< 0 to 63: its bit in the map of used samples
    std::uint32_t length = 0; ///< in bytes
    bool sixteenBit = false;
    Bytes fill{};
};

struct FarLayout {
    std::string title{};
    std::vector<int> patterns{0}; ///< the stored patterns' slots (0 to 255), each with one note, played in order
    int rows = 64;                ///< of every stored pattern
    std::vector<FarSample> samples{{}};
    std::string text{};                ///< the song text
    std::uint16_t headerExtension = 0; ///< bytes after the order header that players skip
};

Bytes buildFar(const FarLayout& layout);

} // namespace zendrow::test
