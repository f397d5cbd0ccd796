#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Extreme's Tracker and Velvet Studio modules of known layout: the module's exact length is the
// string's size.
namespace zendrow::test {

struct AmsSample {
    std::uint32_t frames = 0;
    bool sixteenBit = false;
    bool packed = false; ///< stored as runs of a repeat byte (0xBB), zeros when unpacked
};

/// A Velvet Studio instrument: its samples' headers, and their data unless it shadows another.
struct AmsInstrument {
    std::vector<AmsSample> samples{{.frames = 100}};
    int shadows = 0; ///< the instrument (from 1) whose data its samples play, 0 for none
    int envelopePoints = 0;
};

struct AmsLayout {
    bool velvet = false;       ///< "AMShdr\x1A" (Velvet Studio) rather than "Extreme"
    int revision = 2;          ///< Velvet Studio's 2.x; Extreme's Tracker is 1.x
    std::string title{};
    int channels = 4;          ///< Extreme's Tracker: its channels' names
    std::uint16_t extra = 0;   ///< Extreme's Tracker: bytes after the header that players skip
    std::vector<std::uint16_t> orders = {0, 1, 0};
    int patterns = 2;          ///< each 64 rows with one note (Velvet: rows from rows)
    int rows = 64;             ///< Velvet Studio: of each pattern
    std::vector<AmsSample> samples{{.frames = 200}}; ///< Extreme's Tracker's samples
    std::vector<AmsInstrument> instruments{{}};      ///< Velvet Studio's instruments
    std::string text{};        ///< the song text, stored as it is
};

Bytes buildAms(const AmsLayout& layout);

} // namespace zendrow::test
