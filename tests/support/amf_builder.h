#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Modules of the two AMF formats with known layouts: DSMI's Advanced Music Format in each of its
// versions, and the ASYLUM Music Format.
namespace zendrow::test {

struct AmfSample {
    std::uint32_t length = 0; ///< in bytes (under 64 KiB before version 10)
    Bytes fill{};
};

struct AmfLayout {
    std::string title{};
    int version = 14;                                  ///< 1 or 8 to 14
    int channels = 4;                                  ///< 4 before version 9
    int orders = 1;                                    ///< each a pattern of its own tracks, one note in each
    std::vector<AmfSample> samples = {{.length = 16}}; ///< one at least
    /// Sample headers in reverse order of their indexes: the data stays in index order.
    bool headersReversed = false;
    /// In version 10: sample headers of 59 bytes, as one converter wrote them.
    bool narrowHeaders = false;
};

/// Header, orders, sample headers, track map, tracks, sample data.
Bytes buildAmf(const AmfLayout& layout);

struct AsylumLayout {
    int patterns = 1;                        ///< each with one note
    std::vector<std::uint32_t> samples = {}; ///< their lengths in bytes; at most 64
};

/// Header, orders, 64 sample headers, patterns, sample data.
Bytes buildAsylum(const AsylumLayout& layout);

} // namespace zendrow::test
