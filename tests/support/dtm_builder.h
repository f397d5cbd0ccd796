#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Digital Tracker modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct DtmLayout {
    std::string title{};
    unsigned channels = 4;
    std::string patternFormat{"\0\0\0\0", 4}; ///< "\0\0\0\0" (ProTracker's events), "2.04" or "2.06"
    std::vector<std::uint8_t> orders = {0};
    unsigned patterns = 1;                          ///< stored, each of 64 rows
    std::vector<std::uint32_t> sampleBytes = {100}; ///< 8-bit mono samples
    /// The chunks' ids in the order they are stored; others in the list are left out.
    std::vector<std::string> chunkOrder = {"S.Q.", "PATT", "INST", "DAPT", "DAIT"};
};

/// The header and the title, then the chunks.
Bytes buildDtm(const DtmLayout& layout);

} // namespace zendrow::test
