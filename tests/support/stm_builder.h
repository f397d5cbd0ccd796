#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Scream Tracker 2 modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct StmLayout {
    std::string title{};
    std::string tracker = "!Scream!";     ///< the 8-byte tracker name 20 bytes in
    int minorVersion = 21;                ///< 0 stores 64 orders, the others 128
    int patterns = 1;                     ///< each with one note, played in order
    bool packedCells = false;             ///< empty cells as the single byte 0xFB rather than 4 bytes
    std::vector<std::uint16_t> samples{}; ///< the lengths of the first samples, in bytes; 0 is empty
    Bytes fill{};
};

Bytes buildStm(const StmLayout& layout);

} // namespace zendrow::test
