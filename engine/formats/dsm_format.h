#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// DSIK's DSM: a RIFF file of form "DSMF" ("DSMF" 8 bytes in, after "RIFF" and its size).
///
/// A candidate is a module when its first chunk is a SONG of 192 bytes or more whose header is
/// sane (at most 128 orders, 16 channels, 256 patterns and 256 samples, a restart position up to
/// 128) and the chunks after it, walked within the RIFF's size, hold no second SONG and no more
/// PATT and INST chunks than the song says. The walk stops at the RIFF's end, at an id that is not
/// the format's or at the file's end; the module ends after the last chunk walked, a chunk cut by
/// the file's end counting as missing what its size says.
Verdict checkDsm(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kDsmSignatures = {{{"DSMF", 8, 0}}};

inline constexpr std::array<std::string_view, 4> kDsmFuzzTokens = {"RIFF", "SONG", "INST", "PATT"};

inline constexpr ModuleFormat kDsmFormat{
    .kind = ModuleKind::DSM,
    .name = "DSM",
    .longName = "DSIK",
    .kindName = "dsm",
    .extension = ".dsm",
    .codePage = CodePage::Cp437,
    .titleWidth = 28,
    .signatures = kDsmSignatures,
    .signatureNote = "after \"RIFF\" and its size, then a SONG chunk",
    .fuzzTokens = kDsmFuzzTokens,
    .check = checkDsm,
};

} // namespace zendrow
