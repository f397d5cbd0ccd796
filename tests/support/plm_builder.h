#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Disorder Tracker 2 modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct PlmOrder {
    unsigned row = 0;     ///< where the pattern starts in the song, in rows
    unsigned channel = 0; ///< its first channel
    unsigned pattern = 0;
};

struct PlmPattern {
    unsigned rows = 64;
    unsigned channels = 4;
};

struct PlmSample {
    std::uint32_t length = 0; ///< bytes of data
    bool present = true;      ///< false: an empty slot, pointer 0
};

struct PlmLayout {
    std::string title{};
    unsigned channels = 4;
    std::vector<PlmOrder> orders = {{0, 0, 0}};
    std::vector<PlmPattern> patterns = {{}};
    std::vector<PlmSample> samples = {{100}};
    unsigned headerSize = 96;
    unsigned sampleHeaderSize = 71;
};

/// The header, its tables, then the patterns and the samples back to back.
Bytes buildPlm(const PlmLayout& layout);

} // namespace zendrow::test
