#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// General DigiMusic modules as BWSB's 2GDM writes them, with known layouts.
namespace zendrow::test {

struct GdmSample {
    std::uint32_t length = 0; ///< in bytes
    bool sixteenBit = false;
    Bytes fill{};
};

struct GdmLayout {
    std::string title{};
    int channels = 4;
    int patterns = 1;                 ///< 1 to 256, each with one note, played in order
    std::vector<GdmSample> samples{}; ///< none: one empty sample header (the format stores one at least)
    std::string message{};            ///< attached when not empty
    /// Sample data, patterns and message right after the header, sample headers and orders last.
    bool dataFirst = false;
};

/// Header, orders, sample headers, patterns, sample data, message; or as dataFirst says.
Bytes buildGdm(const GdmLayout& layout);

} // namespace zendrow::test
