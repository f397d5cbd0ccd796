#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// Scream Tracker Music Interface Kit (STM2STX): Scream Tracker 2 songs in Scream Tracker 3's
/// packing, "SCRM" 60 bytes in.
///
/// A candidate is a module when its header is sane as STM2STX writes it (its fixed fields 0 and
/// 1, a stored pattern size of 64 to 0x840 or 0x1A, at most 64 patterns, 96 samples and 129 or
/// 257 orders, a printable tracker name), its three tables lie in the file past the 64-byte header,
/// every order is a pattern below 64 or an end mark (99, 255), and every pointer it follows
/// (samples, patterns, PCM samples' data) lands in the file past the header. Empty pattern
/// pointers (0) are not followed.
///
/// The module ends just after the last of its structures: tables, sample headers, sample data and
/// patterns walked row by row (with or without the 2-byte length STM2STX 1.0 put before each).
/// It must reach 64 bytes past the end of its tables, as libopenmpt requires.
Verdict checkStx(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kStxSignatures = {{{"SCRM", 60, 0}}};

inline constexpr std::array<std::string_view, 0> kStxFuzzTokens = {};

inline constexpr ModuleFormat kStxFormat{
    .kind = ModuleKind::STX,
    .name = "STX",
    .longName = "Scream Tracker Music Interface Kit",
    .kindName = "stx",
    .extension = ".stx",
    .codePage = CodePage::Cp437,
    .titleWidth = 20,
    .signatures = kStxSignatures,
    .signatureNote = "with STM2STX's fixed fields",
    .fuzzTokens = kStxFuzzTokens,
    .check = checkStx,
};

} // namespace zendrow
