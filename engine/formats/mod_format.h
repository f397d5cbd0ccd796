#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// ProTracker and its kin: a channel tag 1080 bytes in; 31 samples (no 15-sample MODs).
///
/// A candidate is a module when its 31 sample headers are sane (finetune up to 15, volume up to
/// 64), its song length is 1 to 128 and each of its 128 orders is below 128.
///
/// The module ends after the 1084-byte header, the patterns (the highest of the 128 orders + 1,
/// each 64 rows of 4 bytes a channel) and the 31 samples' data.
Verdict checkMod(ByteSource& source, std::uint64_t start, unsigned channels, FoundModule& found);

/// Each tag's variant is its channel count. "FLT8" is not looked for: its patterns are stored in
/// halves, which this check does not know.
inline constexpr std::array<Signature, 42> kModSignatures = {{
    {"M.K.", 1080, 4},  {"M!K!", 1080, 4},  {"M&K!", 1080, 4},  {"FLT4", 1080, 4},  {"CD81", 1080, 8},
    {"OKTA", 1080, 8},  {"OCTA", 1080, 8},  {"1CHN", 1080, 1},  {"2CHN", 1080, 2},  {"3CHN", 1080, 3},
    {"4CHN", 1080, 4},  {"5CHN", 1080, 5},  {"6CHN", 1080, 6},  {"7CHN", 1080, 7},  {"8CHN", 1080, 8},
    {"9CHN", 1080, 9},  {"10CH", 1080, 10}, {"11CH", 1080, 11}, {"12CH", 1080, 12}, {"13CH", 1080, 13},
    {"14CH", 1080, 14}, {"15CH", 1080, 15}, {"16CH", 1080, 16}, {"17CH", 1080, 17}, {"18CH", 1080, 18},
    {"19CH", 1080, 19}, {"20CH", 1080, 20}, {"21CH", 1080, 21}, {"22CH", 1080, 22}, {"23CH", 1080, 23},
    {"24CH", 1080, 24}, {"25CH", 1080, 25}, {"26CH", 1080, 26}, {"27CH", 1080, 27}, {"28CH", 1080, 28},
    {"29CH", 1080, 29}, {"30CH", 1080, 30}, {"31CH", 1080, 31}, {"32CH", 1080, 32}, {"TDZ1", 1080, 1},
    {"TDZ2", 1080, 2},  {"TDZ3", 1080, 3},
}};

inline constexpr std::array<std::string_view, 0> kModFuzzTokens = {};

inline constexpr ModuleFormat kModFormat{
    .kind = ModuleKind::MOD,
    .name = "MOD",
    .longName = "ProTracker",
    .kindName = "mod",
    .extension = ".mod",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 20,
    .signatures = kModSignatures,
    .signatureNote = "",
    .fuzzTokens = kModFuzzTokens,
    .check = checkMod,
};

} // namespace zendrow
