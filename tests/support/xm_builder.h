#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fixtures.h"

// FastTracker 2 modules of known layout: the module's exact length is the string's size.
namespace zendrow::test {

struct XmSample {
    std::uint32_t length = 0; ///< in bytes as stored, before ADPCM packing
    bool sixteenBit = false;
    bool adpcm = false; ///< ModPlug's 4-bit ADPCM (0xAD at +17 of the header)
    Bytes fill{};
};

struct XmInstrument {
    std::vector<XmSample> samples{}; ///< none: a 29-byte header only
};

struct XmLayout {
    std::string title{};
    int channels = 4;
    int patterns = 1;      ///< each with one note
    int emptyPatterns = 0; ///< after those, stored with a packed size of 0
    std::vector<XmInstrument> instruments{};
};

Bytes buildXm(const XmLayout& layout);

/// An XM extension chunk as OpenMPT writes it: id, u32 size, payload.
Bytes xmChunk(std::string_view id, std::string_view payload);

} // namespace zendrow::test
