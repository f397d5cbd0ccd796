#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// PolyTracker: "PTMF" 44 bytes in, with 0x1A at 28.
///
/// A candidate is a module when its header is sane (a version up to 2, no flags, 1 to 32
/// channels, 1 to 256 orders, 1 to 255 samples and 1 to 128 patterns), every played order is a
/// stored pattern or an end mark (0xFE, 0xFF), its sample headers (80 bytes each, after the
/// 608-byte header) are in the file, and every pointer it follows (patterns, PCM samples' data)
/// lands in the file past the header. Empty pattern pointers (0) are not followed.
///
/// The module ends just after the last of its structures: sample headers, sample data, and
/// patterns walked row by row; rows cut by the file's end count one byte each as missing.
Verdict checkPtm(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kPtmSignatures = {{{"PTMF", 44, 0}}};

inline constexpr std::array<std::string_view, 1> kPtmFuzzTokens = {"PTMS"};

inline constexpr ModuleFormat kPtmFormat{
    .kind = ModuleKind::PTM,
    .name = "PTM",
    .longName = "PolyTracker",
    .kindName = "ptm",
    .extension = ".ptm",
    .codePage = CodePage::Cp437,
    .titleWidth = 28,
    .signatures = kPtmSignatures,
    .signatureNote = "with 0x1A at 28 and sane counts",
    .fuzzTokens = kPtmFuzzTokens,
    .check = checkPtm,
};

} // namespace zendrow
