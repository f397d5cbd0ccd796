#pragma once

#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Writer of small but valid Jazz Jackrabbit 2 modules: the 24-byte header and a RIFF AM or AMFF
// module packed with zlib, as module_builder.h writes the other formats.
namespace zendrow::test {

struct J2bLayout {
    std::string title{};
    bool am = false; ///< the newer RIFF "AM  " (0xDEADBEAF), else "AMFF" (0xDEADBABE)
    int channels = 4;
    int patterns = 1; ///< each of 64 rows with one note, played in order
    std::vector<std::string>
        chunkOrder{}; ///< ids of the packed RIFF's chunks stored first, in this order (storeChunks)
};

/// The unpacked RIFF module.
Bytes buildAmff(const J2bLayout& layout);

/// The module as Jazz Jackrabbit 2 stores it: header, then buildAmff's bytes packed with zlib.
Bytes buildJ2b(const J2bLayout& layout);

} // namespace zendrow::test
