#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Modules of Epic MegaGames' two PSM formats with known layouts.
namespace zendrow::test {

struct PsmLayout {
    std::string title{};
    int channels = 4;
    int patterns = 1;                        ///< each of 64 empty rows, played in order
    std::vector<std::uint32_t> samples = {}; ///< their lengths in bytes
    /// Chunked: the title, song and sample chunks after the patterns (in the file's order, not the
    /// usual one). Older: sample data and patterns before the tables, the comment last.
    bool tablesLast = false;
    std::string comment{}; ///< older format only; attached when not empty
};

/// The chunked format: "PSM ", "FILE", then SDFT, TITL, SONG, DSMP and PBOD chunks.
Bytes buildPsm(const PsmLayout& layout);

/// The older format: "PSM\xFE", the header, then its tables each after its id.
Bytes buildPsm16(const PsmLayout& layout);

} // namespace zendrow::test
