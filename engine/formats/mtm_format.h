#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// MultiTracker: "MTM" at the start, then a version byte below 0x20.
///
/// A candidate is a module when its header is sane (1 to 32 channels, at most 64 rows a track, a
/// last order below 128), every sample header has a volume up to 64, and every track number of its
/// pattern table (stored after the tracks) is at most the number of tracks saved. The header, the
/// sample headers, the orders, the tracks and the pattern table must be in the file.
///
/// The module ends after the comment and the samples' data, which follow the pattern table in
/// that order; the file has no pointers, so each structure starts where the one before ends.
Verdict checkMtm(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kMtmSignatures = {{{"MTM", 0, 0}}};

inline constexpr std::array<std::string_view, 0> kMtmFuzzTokens = {};

inline constexpr ModuleFormat kMtmFormat{
    .kind = ModuleKind::MTM,
    .name = "MTM",
    .longName = "MultiTracker",
    .kindName = "mtm",
    .extension = ".mtm",
    .codePage = CodePage::Cp437,
    .titleWidth = 20,
    .signatures = kMtmSignatures,
    .signatureNote = "with a version below 0x20, 1 to 32 channels and only saved tracks in its patterns",
    .fuzzTokens = kMtmFuzzTokens,
    .check = checkMtm,
};

} // namespace zendrow
