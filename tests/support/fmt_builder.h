#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// FM Tracker modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct FmtLayout {
    std::string title{};
    unsigned rows = 64;                           ///< of every pattern, 1 to 256
    std::vector<std::uint8_t> orders = {0};       ///< 1 to 256
    std::vector<std::uint8_t> delays{};           ///< one for each order; empty: 6 ticks each
    std::vector<std::uint8_t> patternNumbers = {0}; ///< 1 to 256 patterns, stored in this order
    /// Each channel's rows: a note on the first, then one byte that skips the rest; false: a byte
    /// for every row.
    bool skipRows = true;
};

/// The header, the orders, their delays, the pattern numbers, then the patterns.
Bytes buildFmt(const FmtLayout& layout);

} // namespace zendrow::test
