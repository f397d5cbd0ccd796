#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Writer of small but valid MadTracker 2 modules, as module_builder.h writes the other formats:
// the module's bytes and nothing after them, every structure in the order MadTracker stores it.
namespace zendrow::test {

struct Mt2Sample {
    std::uint32_t length = 0; ///< in bytes as stored; 0 makes an empty slot
    bool sixteenBit = false;
    bool stereo = false;
    bool external = false; ///< no data in the module: a file name instead
    Bytes fill{};
};

struct Mt2Layout {
    std::string title{};
    int channels = 4;
    int patterns = 1; ///< each of 64 rows with one note
    bool packedPatterns = false;
    int instruments = 0; ///< each playing sample 1 on every note
    std::vector<Mt2Sample> samples{};
    bool drums = false;      ///< the drum data and one drum pattern
    bool automation = false; ///< version 2.50: an envelope for each track and plugin in each pattern, one plugin
    Bytes message{};         ///< a "MSG" chunk in the extra data when not empty
};

Bytes buildMt2(const Mt2Layout& layout);

} // namespace zendrow::test
