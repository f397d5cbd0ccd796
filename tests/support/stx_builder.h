#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Scream Tracker Music Interface Kit (STX) modules of known layout: the module's exact length is
// the string's size. Structures start at 16-byte steps.
namespace zendrow::test {

struct StxSample {
    std::uint32_t length = 0; ///< in sample frames; 0 makes an empty sample
    bool sixteenBit = false;
    Bytes fill{};
};

struct StxLayout {
    std::string title{};
    int patterns = 1; ///< each with one note, played in order
    std::vector<StxSample> samples{};
    bool lengthPrefix = true; ///< STM2STX 1.0's 2-byte length before each pattern
    /// The three tables after the patterns rather than after the header (libopenmpt wants 64 bytes
    /// after them, as if their offsets counted from the header's end: give a sample that long).
    bool tablesAfterPatterns = false;
};

Bytes buildStx(const StxLayout& layout);

} // namespace zendrow::test
