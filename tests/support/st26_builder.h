#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Soundtracker 2.6 and Ice Tracker modules of known layout: the module's exact length is the
// string's size.
namespace zendrow::test {

struct St26Layout {
    std::string title{};
    std::string tag{"MTN\0", 4}; ///< at 1464: "MTN\0" for Soundtracker 2.6, "IT10" for Ice Tracker
    /// The played orders, each the tracks of its four channels; the rest of the 128 are track 0.
    std::vector<std::array<std::uint8_t, 4>> orders = {{0, 1, 0, 1}};
    int tracks = 2;                                ///< stored, each 64 rows of one channel
    std::vector<std::uint16_t> sampleWords = {64}; ///< the lengths of the first samples, in 2-byte words
    Bytes fill{};
};

Bytes buildSt26(const St26Layout& layout);

} // namespace zendrow::test
