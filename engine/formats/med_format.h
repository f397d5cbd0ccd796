#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// OctaMED (MMD0 to MMD3): "MMD0" to "MMD3" at the start, then the module's stored length and
/// offsets (from its start) of its song, its block (pattern) array, its sample array and its
/// expansion data.
///
/// A candidate is a module when its song, block array and sample array lie whole in the file and
/// are sane (at most 63 samples and 0x7FFF blocks; MMD0/1: at most 256 orders; MMD2/3: 1 to 64
/// tracks), and every structure they and the expansion data lead to (blocks of 1 to 64 tracks,
/// block info, instruments with their data, synth waveform tables, instrument extensions and
/// info, the annotation and the song name) lies past the 52-byte header and within the stored
/// length: the stored length is checked against every structure the check can see.
///
/// The module ends at its stored length; what lies past the file's end counts as missing. Blocks
/// and instruments the file no longer holds are not looked at. The title is the song name the
/// expansion data points at, up to its first 64 bytes.
Verdict checkMed(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 4> kMedSignatures = {{
    {"MMD0", 0, 0},
    {"MMD1", 0, 1},
    {"MMD2", 0, 2},
    {"MMD3", 0, 3},
}};

inline constexpr std::array<std::string_view, 1> kMedFuzzTokens = {"MCN"};

inline constexpr ModuleFormat kMedFormat{
    .kind = ModuleKind::MED,
    .name = "MED",
    .longName = "OctaMED",
    .kindName = "med",
    .extension = ".med",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 64,                  // the song name's first bytes: its length is stored, not fixed
    .signatures = kMedSignatures,
    .signatureNote = "every structure within the stored length",
    .fuzzTokens = kMedFuzzTokens,
    .check = checkMed,
};

} // namespace zendrow
