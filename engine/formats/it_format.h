#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// Impulse Tracker: "IMPM" at the start.
///
/// A candidate is a module when its header is sane (at most 255 instruments, 3999 samples, 256
/// patterns) and every header it leads to (instruments of 554 bytes, sample headers of 80) lies
/// whole in the file; every pointer that is followed (those headers, patterns, the message, the
/// data of samples that have data) must land inside the file and past the 192-byte header.
/// Pointers to empty patterns and the data of empty samples are not followed.
///
/// The module ends just after the last of its structures, wherever they lie: header, order and
/// pointer tables, message, instruments, sample headers, sample data (plain, ADPCM, or IT 2.14
/// compressed walked block by block), patterns (8 + packed length), then OpenMPT's properties
/// (OpenMptExtensions) when all of those are whole. Data cut by the file's end counts as missing: a
/// compressed sample's blocks still to come have at least their 2-byte count each.
Verdict checkIt(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kItSignatures = {{{"IMPM", 0, 0}}};

inline constexpr std::array<std::string_view, 4> kItFuzzTokens = {"IMPS", "IMPI", "XTPM", "STPM"};

inline constexpr ModuleFormat kItFormat{
    .kind = ModuleKind::IT,
    .name = "IT",
    .longName = "Impulse Tracker",
    .kindName = "it",
    .extension = ".it",
    .codePage = CodePage::Cp437,
    .titleWidth = 26,
    .signatures = kItSignatures,
    .signatureNote = "",
    .fuzzTokens = kItFuzzTokens,
    .check = checkIt,
};

} // namespace zendrow
