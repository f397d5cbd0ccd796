#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// SoundFX 1.x and SoundFX 2.0 / MultiMedia Sound modules of known layout: the module's exact length
// is the string's size.
namespace zendrow::test {

struct SfxLayout {
    int samples = 15;                                ///< 15: SoundFX 1.x ("SONG"); 31: SoundFX 2.0 ("SO31")
    std::vector<std::uint8_t> orders = {0, 1};       ///< the song; the highest + 1 patterns are stored
    std::vector<std::uint32_t> sampleLengths = {64}; ///< of the first samples, in bytes
    std::uint16_t timer = 0x38E5;                    ///< the tempo's timer value
    std::string sampleName{"Sample"};                ///< the first sample's name
    Bytes fill{};
};

Bytes buildSfx(const SfxLayout& layout);

} // namespace zendrow::test
