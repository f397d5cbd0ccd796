#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// Digitrakker: "DMDL" and a version below 0x20 at the start, then chunks of a 2-byte id, a u32
/// length and that many bytes.
///
/// A candidate is a module when its first chunk is an IN chunk whole in the file, of 91 bytes and
/// its orders at least. The chunks are walked while their ids are the format's (IN, ME, PA, PN,
/// TR, II, VE, PE, FE, IS, SA), each of which a module holds once: a second one turns the
/// candidate down. The module ends after the last chunk walked, a chunk cut by the file's end
/// counting as missing what its length says; the title is the IN chunk's.
Verdict checkMdl(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kMdlSignatures = {{{"DMDL", 0, 0}}};

/// The ids of the chunks, IN first; also what the fuzz dictionary needs besides the signature.
inline constexpr std::array<std::string_view, 11> kMdlFuzzTokens = {"IN", "ME", "PA", "PN", "TR", "II",
                                                                    "VE", "PE", "FE", "IS", "SA"};

inline constexpr ModuleFormat kMdlFormat{
    .kind = ModuleKind::MDL,
    .name = "MDL",
    .longName = "Digitrakker",
    .kindName = "mdl",
    .extension = ".mdl",
    .codePage = CodePage::Cp437,
    .titleWidth = 32,
    .signatures = kMdlSignatures,
    .signatureNote = "with a version below 0x20, then an IN chunk",
    .fuzzTokens = kMdlFuzzTokens,
    .check = checkMdl,
};

} // namespace zendrow
