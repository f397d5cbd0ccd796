#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/it_builder.h"

// OpenMPT's MPTM modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

/// One entry of the trailer's serialized block: its id and its data.
struct MptmEntry {
    std::string id;
    Bytes data;
};

struct MptmLayout {
    ItLayout it{};                   ///< the IT layout, written with MPTM's version
    std::uint16_t version = 0x0891;  ///< the header's "made with" version
    bool properties = true;          ///< OpenMPT's song properties ("STPM") before the trailer
    std::vector<MptmEntry> entries = {{"n", Bytes(6, 'd')}};
    bool wideNumbers = false;        ///< the block's numbers at their widest (8 bytes), not their shortest
};

Bytes buildMptm(const MptmLayout& layout);

/// Where the trailer of buildMptm(layout) starts: the size of its IT layout and properties.
std::size_t mptmTrailerAt(const MptmLayout& layout);

} // namespace zendrow::test
