#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// Scream Tracker 2: the name of the tracker that wrote it 20 bytes in ("!Scream!", or one of the
/// converters' names that players know), then 0x1A (or 2, as some old files have) and type 2.
///
/// A candidate is a module when its header is sane (version 2.00, 2.10, 2.20 or 2.21, at most 64
/// patterns, a global volume up to 64 or the old placeholder 0x58), each of its 31 sample headers
/// has the 0 (or 46) byte after its name, every order is a pattern below 64 or an end mark (99,
/// 255), and the data of each sample with any lands in the file past the order list. The header,
/// the sample headers and the orders must be in the file.
///
/// The module ends after the last of its patterns (stored after the orders, 4 channels of 64 rows
/// whose cells take 1 byte when empty and 4 otherwise, walked cell by cell) and its samples' data;
/// cells cut by the file's end count one byte each as missing. It must be at least as long as its
/// patterns would be at 4 bytes a cell, as libopenmpt requires.
Verdict checkStm(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 4> kStmSignatures = {
    {{"!Scream!", 20, 0}, {"BMOD2STM", 20, 0}, {"WUZAMOD!", 20, 0}, {"SWavePro", 20, 0}}};

inline constexpr std::array<std::string_view, 1> kStmFuzzTokens = {"\x1a\x02\x02\x15"};

inline constexpr ModuleFormat kStmFormat{
    .kind = ModuleKind::STM,
    .name = "STM",
    .longName = "Scream Tracker 2",
    .kindName = "stm",
    .extension = ".stm",
    .codePage = CodePage::Cp437,
    .titleWidth = 20,
    .signatures = kStmSignatures,
    .signatureNote = "then type 2",
    .fuzzTokens = kStmFuzzTokens,
    .check = checkStm,
};

} // namespace zendrow
