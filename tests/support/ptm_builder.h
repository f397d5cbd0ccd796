#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// PolyTracker modules of known layout: the module's exact length is the string's size. Patterns
// start at 16-byte steps.
namespace zendrow::test {

struct PtmSample {
    std::uint32_t length = 0; ///< in bytes; 0 makes an empty sample
    bool sixteenBit = false;
    Bytes fill{};
};

struct PtmLayout {
    std::string title{};
    int channels = 4;
    int patterns = 1;                                 ///< 1 to 128, each with one note, played in order
    std::vector<PtmSample> samples = {{.length = 0}}; ///< at least one
    bool dataFirst = false;                           ///< the sample data before the patterns (out of order)
};

Bytes buildPtm(const PtmLayout& layout);

} // namespace zendrow::test
