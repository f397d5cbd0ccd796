#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fixtures.h"

// Impulse Tracker modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct ItSample {
    enum class Encoding { Plain, Adpcm, Compressed };
    std::uint32_t length = 0; ///< in sample frames; 0 makes an empty sample (its data pointer is 0)
    bool sixteenBit = false;
    bool stereo = false;
    Encoding encoding = Encoding::Plain;
    Bytes fill{}; ///< repeated over plain and ADPCM data; compressed data is silence
};

struct ItLayout {
    std::string title{};
    int patterns = 1;      ///< each with one note, played in order
    int emptyPatterns = 0; ///< after those, stored with a pointer of 0
    int instruments = 0;   ///< each mapping every note to sample 1
    std::vector<ItSample> samples{};
    std::string message{};  ///< attached when not empty
    bool dataFirst = false; ///< sample data before the patterns, sample headers last (out of order)
};

Bytes buildIt(const ItLayout& layout);

/// IT candidates of 3999 compressed samples of 2^32 - 1 frames, each sample's data starting 2
/// bytes after the one before in one run of empty blocks (a u16 count of 0 each): every sample
/// walks nearly the whole run. When sharedData, all the samples share the run's first byte
/// instead, which is one module whose compressed data is walked once. Exactly size bytes.
Bytes craftedItSamples(std::size_t size, bool sharedData = false);

} // namespace zendrow::test
