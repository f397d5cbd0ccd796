#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// Imago Orpheus: "IM10" 60 bytes in.
///
/// A candidate is a module when its header is sane (at most 256 orders and patterns, at most 255
/// instruments, a tempo of 32 or more, a master volume up to 64, an amplification of 4 to 127, no
/// channel status above 2 and one channel at least that is on or muted) and its patterns,
/// instruments and sample headers lie whole in the file in the order the format stores them: 256
/// orders after the 576-byte header, each pattern's length (4 or more, its own 4 bytes included),
/// then each instrument (384 bytes, at most 255 samples) followed by its samples' headers (64 bytes)
/// and data. A pattern or sample with data must have that data start inside the file.
///
/// The module ends after the last sample's data, or the last pattern when there are no instruments.
Verdict checkImf(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kImfSignatures = {{{"IM10", 60, 0}}};

inline constexpr std::array<std::string_view, 3> kImfFuzzTokens = {"II10", "IS10", "IW10"};

inline constexpr ModuleFormat kImfFormat{
    .kind = ModuleKind::IMF,
    .name = "IMF",
    .longName = "Imago Orpheus",
    .kindName = "imf",
    .extension = ".imf",
    .codePage = CodePage::Cp437,
    .titleWidth = 32,
    .signatures = kImfSignatures,
    .signatureNote = "",
    .fuzzTokens = kImfFuzzTokens,
    .check = checkImf,
};

} // namespace zendrow
