#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fixtures.h"

// Scream Tracker 3 modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct S3mSample {
    std::uint32_t length = 0; ///< in sample frames; 0 makes an empty instrument
    bool sixteenBit = false;
    bool stereo = false;
    Bytes fill{};
};

struct S3mLayout {
    std::string title{};
    int channels = 4;
    int patterns = 1;      ///< each with one note
    int emptyPatterns = 0; ///< after those, stored with a parapointer of 0
    std::vector<S3mSample> samples{};
    bool panningTable = false;
    bool patternsLast = false; ///< pattern data after the sample data
    /// The packed length stored before each pattern; the real one when nothing (it is never trusted).
    std::uint16_t storedPatternLength = 0;
};

Bytes buildS3m(const S3mLayout& layout);

} // namespace zendrow::test
