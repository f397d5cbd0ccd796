#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// DigiBooster Pro: "DBM0" at the start, the tracker's version (at most 3.x), then IFF chunks (a
/// big-endian id and size each).
///
/// A candidate is a module when its first chunk is "NAME" or "INFO", no chunk comes twice, and
/// "INFO" (10 bytes: 1 to 254 channels, at most 255 instruments and samples) is among them. Only
/// DigiBooster's ids belong to the module: the first other id ends it. The patterns' headers must
/// fit in "PATT", the instruments in "INST" and the samples' headers and data in "SMPL", as far as
/// the file holds them.
///
/// The module ends after its last chunk, as the chunks' sizes say; a chunk cut by the file's end
/// counts as missing. The title is the "NAME" chunk's first 44 bytes.
Verdict checkDbm(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kDbmSignatures = {{{"DBM0", 0, 0}}};

inline constexpr std::array<std::string_view, 11> kDbmFuzzTokens = {"NAME", "INFO", "SONG", "INST", "VENV", "PENV",
                                                                    "PATT", "PNAM", "SMPL", "DSPE", "MPEG"};

inline constexpr ModuleFormat kDbmFormat{
    .kind = ModuleKind::DBM,
    .name = "DBM",
    .longName = "DigiBooster Pro",
    .kindName = "dbm",
    .extension = ".dbm",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 44,
    .signatures = kDbmSignatures,
    .signatureNote = "version 3.x at most, \"INFO\" among its chunks, each chunk once",
    .fuzzTokens = kDbmFuzzTokens,
    .check = checkDbm,
};

} // namespace zendrow
