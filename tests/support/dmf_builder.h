#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// X-Tracker modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct DmfPattern {
    unsigned tracks = 4;
    unsigned rows = 64;
};

struct DmfLayout {
    std::string title{};
    unsigned version = 8;     ///< 3 and 4 store "SEQU" short, before 8 "SMPD" with a size not to trust
    unsigned tracks = 4;      ///< of the song
    std::vector<std::uint16_t> orders = {0};
    std::vector<DmfPattern> patterns = {{}};
    std::vector<std::uint32_t> sampleBytes = {100}; ///< 8-bit samples, not packed
    std::string message{};   ///< a "CMSG" chunk first when not empty
    bool ende = true;        ///< "ENDE" last
};

/// The header, then "CMSG", "SEQU", "PATT", "SMPI", "SMPD" and "ENDE".
Bytes buildDmf(const DmfLayout& layout);

} // namespace zendrow::test
