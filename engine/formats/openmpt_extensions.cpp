#include "engine/formats/openmpt_extensions.h"

#include <algorithm>
#include <cstring>

#include "engine/formats/module_format.h"

namespace zendrow {

namespace {

bool isPrintableCode(const std::uint8_t* code) {
    return std::all_of(code, code + 4, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

bool isXmChunkId(const std::uint8_t* id) {
    for (const char* known : {"text", "MIDI", "PNAM", "CNAM", "CHFX"})
        if (std::memcmp(id, known, 4) == 0)
            return true;
    return id[0] == 'F' && id[1] == 'X' && id[2] >= '0' && id[2] <= '9' && id[3] >= '0' && id[3] <= '9';
}

} // namespace

void OpenMptExtensions::skipXmChunks(ByteSource& source, std::uint64_t& pos) {
    std::uint8_t chunk[8];
    while (source.tryRead(pos, chunk, sizeof chunk) && isXmChunkId(chunk) && pos + 8 + le32(chunk + 4) <= source.size())
        pos += 8 + std::uint64_t{le32(chunk + 4)};
}

void OpenMptExtensions::skipProperties(ByteSource& source, std::uint64_t& pos, std::uint64_t instruments) {
    std::uint8_t entry[6];
    if (!source.tryRead(pos, entry, 4))
        return;
    std::uint64_t at = pos;
    if (std::memcmp(entry, "XTPM", 4) == 0) {
        at += 4;
        pos = at;
        while (source.tryRead(at, entry, 4) && std::memcmp(entry, "STPM", 4) != 0 && isPrintableCode(entry)) {
            if (!source.tryRead(at, entry, 6))
                break;
            const std::uint64_t next = at + 6 + std::uint64_t{le16(entry + 4)} * instruments;
            if (next > source.size())
                break;
            at = pos = next;
        }
    }
    if (!source.tryRead(at, entry, 4) || std::memcmp(entry, "STPM", 4) != 0)
        return;
    at += 4;
    pos = at;
    while (source.tryRead(at, entry, 6) && isPrintableCode(entry) && std::memcmp(entry, "IMPM", 4) != 0 &&
           std::memcmp(entry, "Exte", 4) != 0) {
        const std::uint64_t next = at + 6 + le16(entry + 4);
        if (next > source.size())
            break;
        at = pos = next;
    }
}

} // namespace zendrow
