#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/formats/byte_source.h"
#include "engine/formats/module_format.h"

namespace zendrow {

/// What the walk of an Impulse Tracker layout learnt of one candidate.
struct ItWalk {
    std::uint16_t trackerVersion = 0; ///< the header's "made with" version (cwtv)
    Extent extent;                    ///< the end of its structures, OpenMPT's properties included
    std::string title;
};

/// Walks the IT layout at start ("IMPM"), as the IT row's check describes: Module when the header is
/// sane and every pointer followed lands in the file, with walk filled (its end may lie past the
/// file's end); NoModule or Failed as a check's verdict otherwise. OpenMPT's own format (MPTM) is
/// this layout too, with a trailer after it.
Verdict walkItLayout(ByteSource& source, std::uint64_t start, ItWalk& walk);

/// The end of an MPTM module whose IT layout is walk: when its version is OpenMPT's for MPTM (0x889
/// to 0xFFF, as OpenMPT tells the two apart), its layout lies whole in the file and OpenMPT's MPTM
/// trailer follows it (OpenMptExtensions::mptmTrailerEnd). Nothing for an IT module.
std::optional<std::uint64_t> mptmEnd(ByteSource& source, std::uint64_t start, const ItWalk& walk);

} // namespace zendrow
