#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// FastTracker 2: "Extended Module: " at the start, with 0x1A at 37 and version 0x0104.
///
/// A candidate is a module when its header is sane (a header size of 20 or more, 1 to 64
/// channels, at most 256 patterns and instruments) and every pattern, instrument and sample header
/// lies whole in the file, in the order the format stores them; a pattern or instrument with data
/// must have that data start inside the file.
///
/// The module ends after its patterns (header + packed size) and its instruments with their sample
/// headers and sample data (4-bit ADPCM: a 16-byte table, then 4 bits a sample), then OpenMPT's
/// chunks and properties (OpenMptExtensions) when all of those are whole.
Verdict checkXm(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kXmSignatures = {{{"Extended Module: ", 0, 0}}};

inline constexpr std::array<std::string_view, 6> kXmFuzzTokens = {"\x04\x01", "text", "PNAM", "FX00", "XTPM", "STPM"};

inline constexpr ModuleFormat kXmFormat{
    .kind = ModuleKind::XM,
    .name = "XM",
    .longName = "FastTracker 2",
    .kindName = "xm",
    .extension = ".xm",
    .codePage = CodePage::Cp437,
    .titleWidth = 20,
    .signatures = kXmSignatures,
    .signatureNote = "with 0x1A at 37, version 0x0104",
    .fuzzTokens = kXmFuzzTokens,
    .check = checkXm,
};

} // namespace zendrow
