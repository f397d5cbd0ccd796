#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Composer 669 and UNIS 669 modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct Composer669Layout {
    std::string title{};                  ///< the song message's first line, 36 bytes padded with spaces
    bool unis = false;                    ///< "JN" rather than "if"
    int patterns = 1;                     ///< up to 128, each with one note, played in order
    std::vector<std::uint32_t> samples{}; ///< their lengths in bytes
    Bytes fill{};
};

Bytes buildComposer669(const Composer669Layout& layout);

} // namespace zendrow::test
