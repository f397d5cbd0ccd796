#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// UltraTracker modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct UltSample {
    std::uint32_t length = 0; ///< in sample frames; 0 makes an empty sample
    bool sixteenBit = false;
    Bytes fill{};
};

struct UltLayout {
    std::string title{};
    char version = '4';
    int channels = 4;
    int patterns = 1; ///< each with one note, played in order
    std::vector<UltSample> samples{};
    int messageLines = 0;
    bool repeats = true; ///< empty rows as one repeated event rather than an event each
};

Bytes buildUlt(const UltLayout& layout);

} // namespace zendrow::test
