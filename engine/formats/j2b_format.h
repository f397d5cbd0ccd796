#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// Jazz Jackrabbit 2's music (Galaxy Sound System): "MUSE" and 0xDEADBEAF or 0xDEADBABE at the
/// start, then the file's length, the CRC-32 of the packed body, the packed and unpacked lengths,
/// and the body: a RIFF AM(FF) module packed with zlib. The module is kept as it is, still packed.
///
/// A candidate is a module when its stored file length is its packed length + the 24-byte header,
/// its packed length is not 0, its unpacked length could come out of that many bytes of deflate
/// data, its body starts with a zlib header (deflate, no preset dictionary) and, when the body is
/// whole in the file, the body's CRC-32 is the stored one.
///
/// The module ends after the header and the packed body; a body cut by the file's end counts as
/// missing (its CRC-32 cannot be checked then). Its title is packed: such a module is named after
/// its container.
Verdict checkJ2b(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 2> kJ2bSignatures = {{
    {std::string_view("MUSE\xde\xad\xbe\xaf", 8), 0, 0},
    {std::string_view("MUSE\xde\xad\xba\xbe", 8), 0, 0},
}};

inline constexpr std::array<std::string_view, 5> kJ2bFuzzTokens = {"\x78\x9c", "RIFF", "AMFF", "AM  ", "MAIN"};

inline constexpr ModuleFormat kJ2bFormat{
    .kind = ModuleKind::J2B,
    .name = "J2B",
    .longName = "Jazz Jackrabbit 2",
    .kindName = "j2b",
    .extension = ".j2b",
    .codePage = CodePage::Cp437,
    .titleWidth = 0, // the title lies in the packed body
    .signatures = kJ2bSignatures,
    .signatureNote = "lengths that agree, a zlib body of the stored CRC-32",
    .fuzzTokens = kJ2bFuzzTokens,
    .check = checkJ2b,
};

} // namespace zendrow
