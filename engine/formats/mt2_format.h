#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// MadTracker 2: "MT20" at the start.
///
/// A candidate is a module when its header is sane (version 2.xx, 1 to 64 channels, at most 256
/// orders, 255 instruments and 256 samples) and every structure the format stores one after the
/// other lies whole in the file: the drum data, the extra data, each pattern (6-byte header and
/// its data, rounded to an even size), the drum patterns, the automation envelopes, the 255
/// instrument and 256 sample slots (36-byte headers and their data), the sample groups and the
/// headers of external samples.
///
/// The module ends after the sample data that follows the groups, in the samples' order; data cut
/// by the file's end counts as missing.
Verdict checkMt2(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kMt2Signatures = {{{"MT20", 0, 0}}};

inline constexpr std::array<std::string_view, 2> kMt2FuzzTokens = {"VST2", "MadTracker 2.0"};

inline constexpr ModuleFormat kMt2Format{
    .kind = ModuleKind::MT2,
    .name = "MT2",
    .longName = "MadTracker 2",
    .kindName = "mt2",
    .extension = ".mt2",
    .codePage = CodePage::Latin1, // a Windows tracker: Windows-1252, of which ISO 8859-1 is the nearest
    .titleWidth = 64,
    .signatures = kMt2Signatures,
    .signatureNote = "version 2.xx, every header in the file",
    .fuzzTokens = kMt2FuzzTokens,
    .check = checkMt2,
};

} // namespace zendrow
