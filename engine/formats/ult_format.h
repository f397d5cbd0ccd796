#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// UltraTracker: "MAS_UTrack_V00" at the start, then a version of '1' to '4'.
///
/// A candidate is a module when at most 127 channels are used, every order is a stored pattern or
/// an end mark (0xFE, 0xFF) and every note of its tracks is one UltraTracker knows (up to 96). The header, the song
/// message, the sample headers (64 bytes, 66 from version 4), the orders, the counts and the channels' panning (from
/// version 3) must be in the file.
///
/// The module ends after the tracks of every channel in every pattern, walked event by event (an
/// event of 5 bytes, or 7 when it repeats over several rows), and the samples' data after them;
/// a walk cut by the file's end counts 5 bytes as missing for each track still to come.
Verdict checkUlt(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kUltSignatures = {{{"MAS_UTrack_V00", 0, 0}}};

inline constexpr std::array<std::string_view, 0> kUltFuzzTokens = {};

inline constexpr ModuleFormat kUltFormat{
    .kind = ModuleKind::ULT,
    .name = "ULT",
    .longName = "UltraTracker",
    .kindName = "ult",
    .extension = ".ult",
    .codePage = CodePage::Cp437,
    .titleWidth = 32,
    .signatures = kUltSignatures,
    .signatureNote = "then a version of '1' to '4'",
    .fuzzTokens = kUltFuzzTokens,
    .check = checkUlt,
};

} // namespace zendrow
