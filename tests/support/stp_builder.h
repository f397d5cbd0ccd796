#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Soundtracker Pro II modules of known layout, versions 0 to 2: the module's exact length is the
// string's size.
namespace zendrow::test {

struct StpSample {
    unsigned number = 1;        ///< 1 to 3999; of two headers with one number, the last counts
    std::uint32_t length = 0;   ///< bytes of data
    std::string name{"Sample"};
};

struct StpLayout {
    int version = 0;
    std::vector<std::uint8_t> orders = {0, 1};
    int patterns = 2;  ///< stored, numbered from 0
    int rows = 64;     ///< of every pattern
    int channels = 4;  ///< of every pattern; version 0 has 4
    std::vector<StpSample> samples = {{1, 64}};
    int sampleStructSize = 82; ///< versions 0 and 1: the bytes of each sample header after its number
    std::vector<Bytes> scripts{}; ///< versions 1 and 2: each script's bytes
    Bytes fill{};
};

Bytes buildStp(const StpLayout& layout);

} // namespace zendrow::test
