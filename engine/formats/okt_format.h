#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// Oktalyzer: "OKTASONG" at the start, then IFF chunks (a big-endian id and size each).
///
/// A candidate is a module when its first chunk is "CMOD" (8 bytes, each track single or paired),
/// and "SAMP" (1 to 36 sample headers of 32 bytes), "SPEE", "SLEN", "PLEN" (2 bytes each) and
/// "PATT" (at most 256 orders) follow once each before any pattern ("PBOD") or sample data
/// ("SBOD"). Only these ids belong to the module: the first other id ends it.
///
/// The module ends after its last chunk, as the chunks' sizes say. A chunk cut by the file's end
/// counts as missing, and so does the sample data ("SBOD", 8 + the length "SAMP" gives) of every
/// sample that has data and whose chunk the file no longer holds.
Verdict checkOkt(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kOktSignatures = {{{"OKTASONG", 0, 0}}};

inline constexpr std::array<std::string_view, 8> kOktFuzzTokens = {"CMOD", "SAMP", "SPEE", "SLEN",
                                                                   "PLEN", "PATT", "PBOD", "SBOD"};

inline constexpr ModuleFormat kOktFormat{
    .kind = ModuleKind::OKT,
    .name = "OKT",
    .longName = "Oktalyzer",
    .kindName = "okt",
    .extension = ".okt",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 0,                   // the format has no title
    .signatures = kOktSignatures,
    .signatureNote = "\"CMOD\" first, the song's chunks once each before the data",
    .fuzzTokens = kOktFuzzTokens,
    .check = checkOkt,
};

} // namespace zendrow
