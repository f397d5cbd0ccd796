#include "engine/formats/module_formats.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zendrow {

namespace {

/// The ids of the chunks, IN first; also what the fuzz dictionary needs besides the signature.
constexpr std::array<std::string_view, 11> kChunkIds = {"IN", "ME", "PA", "PN", "TR", "II",
                                                        "VE", "PE", "FE", "IS", "SA"};

constexpr std::size_t kInfoSize = 91;

/// Digitrakker: "DMDL" and a version below 0x20 at the start, then chunks of a 2-byte id, a u32
/// length and that many bytes.
///
/// A candidate is a module when its chunks, in any order as players read them, hold an IN chunk
/// whole in the file, of 91 bytes and its orders at least. The chunks are walked while their ids
/// are the format's (IN, ME, PA, PN, TR, II, VE, PE, FE, IS, SA), each of which a module holds
/// once: a second one turns the candidate down. The module ends after the last chunk walked, a chunk cut by the file's
/// end counting as missing what its length says; the title is the IN chunk's.
Verdict checkMdl(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[5];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    if (header[4] >= 0x20)
        return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    std::uint64_t pos = start + sizeof header;
    std::string title;
    std::array<bool, kChunkIds.size()> seen{};
    std::uint8_t chunk[6];
    while (pos < fileSize && source.tryRead(pos, chunk, sizeof chunk)) {
        const std::string_view id(reinterpret_cast<const char*>(chunk), 2);
        const auto known = std::find(kChunkIds.begin(), kChunkIds.end(), id);
        if (known == kChunkIds.end())
            break;
        const auto which = static_cast<std::size_t>(known - kChunkIds.begin());
        if (seen[which])
            return Verdict::NoModule;
        seen[which] = true;
        const std::uint64_t length = le32(chunk + 2);
        if (id == "IN") {
            std::uint8_t info[kInfoSize];
            if (length < kInfoSize || !source.read(pos + sizeof chunk, info, sizeof info))
                return rejection(source);
            if (length < kInfoSize + le16(info + 52) || pos + sizeof chunk + length > fileSize)
                return Verdict::NoModule;
            title = titleOf(info, 32);
        }
        pos += sizeof chunk + length;
    }
    if (!seen[0]) // no IN chunk
        return Verdict::NoModule;
    Extent extent;
    extent.cover(pos);
    return accept(source, start, extent, std::move(title), found);
}

constexpr Signature kSignatures[] = {{"DMDL", 0, 0}};

} // namespace

constexpr ModuleFormat kMdlFormat{
    .name = "MDL",
    .longName = "Digitrakker",
    .kindName = "mdl",
    .extension = ".mdl",
    .codePage = CodePage::Cp437,
    .titleWidth = 32,
    .signatures = kSignatures,
    .signatureNote = "with a version below 0x20, an IN chunk among its chunks",
    .fuzzTokens = kChunkIds,
    .check = checkMdl,
    .stripHue = 245,
};

} // namespace zendrow
