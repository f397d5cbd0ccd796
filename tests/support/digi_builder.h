#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// DigiBooster 1.x modules of known layout, packed or not: the module's exact length is the
// string's size.
namespace zendrow::test {

struct DigiLayout {
    std::string title{};
    int channels = 4;
    bool packed = false; ///< each pattern a size, the row masks and only the events there are
    std::vector<std::uint8_t> orders = {0, 1};
    int patterns = 2;                                ///< stored, each 64 rows
    std::vector<std::uint32_t> sampleLengths = {64}; ///< of the first samples, in bytes
    Bytes fill{};
};

Bytes buildDigi(const DigiLayout& layout);

} // namespace zendrow::test
