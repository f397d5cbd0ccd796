#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// Composer 669 ("if" at the start) and UNIS 669 ("JN"), which share one layout.
///
/// Two letters say little, so the 497-byte header must be sane as the trackers write it: at most
/// 64 samples and 128 patterns, a restart order below 128, each of the 128 orders a pattern below
/// 128 or an end mark (0xFE, 0xFF), each tempo up to 15 and not 0 for a pattern, each break row
/// below 64, few control characters in the song message; and every sample shorter than 64 MiB.
/// The header and the sample headers must be in the file.
///
/// The module ends after the sample headers, the patterns (64 rows of 8 channels of 3 bytes each)
/// and the samples' data, which follow one another in that order.
Verdict checkComposer669(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 2> kComposer669Signatures = {{{"if", 0, 0}, {"JN", 0, 0}}};

inline constexpr std::array<std::string_view, 0> kComposer669FuzzTokens = {};

inline constexpr ModuleFormat kComposer669Format{
    .kind = ModuleKind::Composer669,
    .name = "669",
    .longName = "Composer 669",
    .kindName = "669",
    .extension = ".669",
    .codePage = CodePage::Cp437,
    .titleWidth = 36, // the song message's first line stands for the title
    .signatures = kComposer669Signatures,
    .signatureNote = "with orders, tempos and breaks in range",
    .fuzzTokens = kComposer669FuzzTokens,
    .check = checkComposer669,
};

} // namespace zendrow
