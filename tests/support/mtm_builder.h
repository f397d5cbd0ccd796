#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// MultiTracker modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct MtmSample {
    std::uint32_t length = 0; ///< in bytes; 0 makes an empty sample
    bool sixteenBit = false;
    Bytes fill{};
};

struct MtmLayout {
    std::string title{};
    int channels = 4;
    int patterns = 1;    ///< 1 to 256, each with its own track of one note, played in order
    int spareTracks = 0; ///< saved after the patterns' tracks, named by no pattern
    std::vector<MtmSample> samples{};
    std::string comment{}; ///< stored as is: MultiTracker writes lines of 40 bytes
};

Bytes buildMtm(const MtmLayout& layout);

} // namespace zendrow::test
