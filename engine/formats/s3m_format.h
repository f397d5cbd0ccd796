#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// Scream Tracker 3: "SCRM" 44 bytes in, with 0x1A and type 16 at 0x1C.
///
/// A candidate is a module when its header is sane (at most 256 orders, instruments and patterns),
/// its tables and panning table lie in the file and every instrument it points at (80 bytes) lies
/// whole in the file; every pointer that is followed (instruments, patterns, the data of PCM
/// instruments with data) must land inside the file and past the 96-byte header. Empty pointers
/// (0) and AdLib or empty instruments' data are not followed.
///
/// The module ends just after the last of its structures: header, tables, panning table,
/// instruments, sample data, and patterns walked row by row (the stored length is not trusted);
/// rows cut by the file's end count one byte each as missing.
Verdict checkS3m(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

/// The end of the 64 packed rows at pos (S3M's packing, which STX shares). A cut row ends the walk,
/// counting 1 byte for each row still to come (its end byte).
std::uint64_t s3mRowsEnd(ByteSource& source, std::uint64_t pos);

inline constexpr std::array<Signature, 1> kS3mSignatures = {{{"SCRM", 44, 0}}};

inline constexpr std::array<std::string_view, 2> kS3mFuzzTokens = {"\x1a\x10", "SCRS"};

inline constexpr ModuleFormat kS3mFormat{
    .kind = ModuleKind::S3M,
    .name = "S3M",
    .longName = "Scream Tracker 3",
    .kindName = "s3m",
    .extension = ".s3m",
    .codePage = CodePage::Cp437,
    .titleWidth = 28,
    .signatures = kS3mSignatures,
    .signatureNote = "",
    .fuzzTokens = kS3mFuzzTokens,
    .check = checkS3m,
};

} // namespace zendrow
