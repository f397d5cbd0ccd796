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

/// Reads MPTM's serialized block byte by byte. Past the file's end it reads zeros and remembers the
/// furthest byte it wanted, so that a cut block still says how far it reaches at the least.
class BlockReader {
public:
    BlockReader(ByteSource& source, std::uint64_t pos) : m_source(source), m_pos(pos) {}

    std::uint64_t pos() const { return m_pos; }
    bool cut() const { return m_cut; }
    void seek(std::uint64_t pos) { m_pos = pos; }
    void skip(std::uint64_t n) {
        m_pos += n;
        if (m_pos > m_source.size())
            m_cut = true;
    }

    std::uint8_t byte() {
        std::uint8_t value = 0;
        if (!m_cut && !m_source.tryByte(m_pos, value))
            m_cut = true;
        ++m_pos;
        return value;
    }
    /// n bytes little-endian, n up to 8.
    std::uint64_t number(unsigned n) {
        std::uint64_t value = 0;
        for (unsigned i = 0; i < n; ++i)
            value |= std::uint64_t{byte()} << (8 * i);
        return value;
    }
    /// The block's numbers that say their own width in their low bits: 1 to 2 bytes, 1 to 4, 1 to 8.
    std::uint64_t number12() {
        const std::uint8_t first = byte();
        return ((first & 1) != 0 ? first | std::uint64_t{byte()} << 8 : first) >> 1;
    }
    std::uint64_t number1234() {
        const std::uint8_t first = byte();
        return (first | number(first & 3) << 8) >> 2;
    }
    std::uint64_t number1248() {
        const std::uint8_t first = byte();
        return (first | number((1u << (first & 3)) - 1) << 8) >> 2;
    }

private:
    ByteSource& m_source;
    std::uint64_t m_pos;
    bool m_cut = false;
};

constexpr std::uint64_t kMostBlockEntries = 16000; // as many as OpenMPT reads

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

std::optional<std::uint64_t> OpenMptExtensions::mptmTrailerEnd(ByteSource& source, std::uint64_t start,
                                                               std::uint64_t pos) {
    std::uint8_t magic[3];
    if (!source.tryRead(pos, magic, 3) || std::memcmp(magic, "228", 3) != 0)
        return std::nullopt;
    BlockReader block(source, pos + 3);
    block.skip(block.byte()); // the block's id: "mptm"
    const std::uint8_t header = block.byte();
    const std::uint64_t headerData = block.number1234();
    std::uint8_t flags = 0;
    if (headerData >= 2) {
        const std::uint64_t at = block.pos();
        if (block.byte() == 0)
            flags = block.byte();
        block.seek(at);
        block.skip(headerData);
    }
    if ((header & 0x10) != 0)
        block.number1248(); // the version of the program that wrote it
    if ((header & 0x20) != 0)
        block.skip(block.byte());
    unsigned idBytes = (header & 3) == 3 ? 4 : header & 3;
    bool variableIds = false;
    if ((flags & 1) != 0) {
        const std::uint8_t custom = block.byte();
        variableIds = (custom & 1) != 0;
        idBytes = custom >> 1;
    }
    const std::uint64_t fixedSize = (flags & 2) != 0 ? block.number1234() : 0;
    const bool twoByteText = (header & 0x40) != 0;
    if ((flags & 4) != 0)
        block.skip(block.number12() * (twoByteText ? 2 : 1));
    if ((flags & 8) != 0)
        block.skip(5);
    const std::uint64_t entries = block.number1248();
    const bool starts = (header & 4) != 0;
    const bool sizes = (header & 8) != 0;
    const bool descriptions = (header & 0x80) != 0;
    // OpenMPT writes a map after the entries' data; without one the block's end is not known.
    const bool hasMap = variableIds || idBytes > 0 || starts || sizes || descriptions;
    const std::uint64_t map = hasMap ? block.number1248() : 0;
    const std::uint64_t dataStart = block.pos();
    // Past the file's end the reads gave zeros, which the fields take at their smallest: what was
    // read still lies before the block's true end, and the pointer after it.
    if (block.cut())
        return std::max(block.pos(), source.size()) + 4;
    // The map lies after the block's header and starts inside the file, even in a cut one.
    if (entries > kMostBlockEntries || !hasMap || map > source.size() || pos + map < dataStart ||
        pos + map > source.size())
        return std::nullopt;
    if (pos + map == source.size())
        return source.size() + 4;

    block.seek(pos + map);
    std::uint64_t end = 0;
    for (std::uint64_t i = 0; i < entries && !block.cut(); ++i) {
        block.skip(variableIds ? block.number12() : idBytes);
        const std::uint64_t at = starts ? block.number1248() : 0;
        const std::uint64_t size = fixedSize > 0 ? fixedSize : sizes ? block.number1248() : 0;
        if (starts && (at > source.size() || size > source.size() || pos + at < dataStart))
            return std::nullopt; // an entry's data outside the block
        if (starts)
            end = std::max(end, pos + at + size);
        if (descriptions)
            block.skip(block.number12() * (twoByteText ? 2 : 1));
    }
    end = std::max(end, block.pos());
    if (block.cut())
        return std::max(end, source.size()) + 4;
    if (end + 4 > source.size())
        return end + 4; // only the pointer is cut
    std::uint8_t back[4];
    if (!source.tryRead(end, back, 4) || start + le32(back) != pos)
        return std::nullopt;
    return end + 4;
}

} // namespace zendrow
