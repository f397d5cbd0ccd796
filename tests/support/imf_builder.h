#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Imago Orpheus modules with known layouts.
namespace zendrow::test {

struct ImfSample {
    std::uint32_t length = 0; ///< in bytes
    bool sixteenBit = false;
    Bytes fill{};
};

struct ImfInstrument {
    std::vector<ImfSample> samples{};
};

struct ImfLayout {
    std::string title{};
    int channels = 4;
    int patterns = 1;      ///< each with one note, played in order
    int emptyPatterns = 0; ///< after those: 64 rows stored in no bytes
    std::vector<ImfInstrument> instruments{};
};

/// Header, orders, patterns, then each instrument with its samples' headers and data: the only
/// order the format knows.
Bytes buildImf(const ImfLayout& layout);

} // namespace zendrow::test
