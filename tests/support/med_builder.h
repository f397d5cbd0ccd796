#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Writer of small but valid OctaMED modules (MMD0 to MMD3), as module_builder.h writes the other
// formats: the module's bytes and nothing after them, its stored length their number.
namespace zendrow::test {

struct MedSample {
    std::uint32_t length = 0; ///< in bytes; 0 leaves the slot empty (a pointer of 0)
    bool sixteenBit = false;
    Bytes fill{};
};

struct MedLayout {
    std::string title{}; ///< the song name in the expansion data; none when empty
    int version = 0;     ///< MMD0 to MMD3
    int tracks = 4;
    int blocks = 1; ///< each of 64 rows with one note, played in order
    std::vector<MedSample> samples{};
    bool samplesFirst = false; ///< the instruments before the song and blocks (out of order)
};

Bytes buildMed(const MedLayout& layout);

} // namespace zendrow::test
