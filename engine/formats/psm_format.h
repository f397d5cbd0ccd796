#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// Epic MegaGames' two PSM formats, one row as both are .psm: the chunked one ("PSM " at the
/// start and "FILE" at 8; variant 0) and the older one ("PSM\xFE" at the start; kPsm16Variant).
///
/// Chunked: the chunks (a 4-byte id, a u32 length, the data) after the 12-byte header are walked
/// while their ids are those of the format (TITL, SDFT, SONG, DSMP, PBOD); a candidate is a module
/// when an SDFT chunk says "MAINSONG" and a SONG chunk says uncompressed with one channel or more.
/// It ends after the last of those chunks (the stored size is not used); the title is the TITL
/// chunk's.
///
/// Older: a candidate is a module when its header is sane (0x1A at 63, format version 0x10 or 1,
/// pattern version 0, 1 to 32 channels, at most 256 orders, patterns and samples) and each of its
/// tables that the header points at follows its own id (PORD, PPAN, PSAH, PPAT) past the 146-byte
/// header and lies whole in the file; sample data and the comment must land in the file too. It
/// ends after the last of the tables, the patterns (each padded to 16 bytes) walked one size after
/// the other, the samples' data and the comment.
Verdict checkPsm(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::uint8_t kPsm16Variant = 1;

inline constexpr std::array<Signature, 2> kPsmSignatures = {{{"PSM ", 0, 0}, {"PSM\xFE", 0, kPsm16Variant}}};

inline constexpr std::array<std::string_view, 10> kPsmFuzzTokens = {"FILE", "SDFT", "MAINSONG", "TITL", "DSMP",
                                                                    "PBOD", "PORD", "PPAN",     "PSAH", "PPAT"};

inline constexpr ModuleFormat kPsmFormat{
    .kind = ModuleKind::PSM,
    .name = "PSM",
    .longName = "Epic MegaGames MASI",
    .kindName = "psm",
    .extension = ".psm",
    .codePage = CodePage::Cp437,
    .titleWidth = 59, // the older format's field; of the chunked one's TITL chunk, as many bytes at most
    .signatures = kPsmSignatures,
    .signatureNote = "the first with \"FILE\" at 8",
    .fuzzTokens = kPsmFuzzTokens,
    .check = checkPsm,
};

} // namespace zendrow
