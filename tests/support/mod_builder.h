#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fixtures.h"

// ProTracker modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct ModLayout {
    std::string title{};
    int channels = 4;
    std::string tag{};                             ///< the tag at 1080; by default the usual one for channels
    std::vector<std::uint8_t> orders = {0};        ///< the played orders; the rest of the 128 are 0
    std::vector<std::uint8_t> unplayedOrders{};    ///< stored after the played ones (they count for the patterns)
    std::vector<std::uint16_t> sampleWords = {64}; ///< the lengths of the first samples, in 2-byte words
    Bytes fill{};
};

Bytes buildMod(const ModLayout& layout);

} // namespace zendrow::test
