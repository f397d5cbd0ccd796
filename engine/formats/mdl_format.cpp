#include "engine/formats/mdl_format.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zendrow {

namespace {

constexpr std::size_t kInfoSize = 91;

} // namespace

Verdict checkMdl(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[5];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    if (header[4] >= 0x20)
        return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    std::uint64_t pos = start + sizeof header;
    std::string title;
    std::array<bool, kMdlFuzzTokens.size()> seen{};
    std::uint8_t chunk[6];
    while (pos < fileSize && source.tryRead(pos, chunk, sizeof chunk)) {
        const std::string_view id(reinterpret_cast<const char*>(chunk), 2);
        const auto known = std::find(kMdlFuzzTokens.begin(), kMdlFuzzTokens.end(), id);
        if (known == kMdlFuzzTokens.end())
            break;
        const auto which = static_cast<std::size_t>(known - kMdlFuzzTokens.begin());
        const bool first = pos == start + sizeof header;
        if (seen[which] || (first != (id == "IN")))
            return Verdict::NoModule;
        seen[which] = true;
        const std::uint64_t length = le32(chunk + 2);
        if (first) {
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
    return accept(source, ModuleKind::MDL, start, extent, std::move(title), found);
}

} // namespace zendrow
