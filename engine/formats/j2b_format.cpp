#include "engine/formats/module_formats.h"

#include <algorithm>
#include <array>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 24;
/// Deflate turns one byte into at most 1032 (258-byte matches in codes of 2 bits).
constexpr std::uint64_t kLargestExpansion = 1032;
constexpr std::size_t kCrcBlock = 16 * 1024;

/// The reflected CRC-32 of zlib and PNG (polynomial 0xEDB88320), eight bytes at a time: table k
/// gives the CRC of a byte followed by k zero bytes. A crafted file can make every candidate's body
/// reach to its end, so the bytes a scan may check are many times the file's.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables makeCrcTables() {
    CrcTables tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::uint32_t i = 0; i < 256; ++i)
            tables[k][i] = tables[0][tables[k - 1][i] & 0xFF] ^ (tables[k - 1][i] >> 8);
    return tables;
}

constexpr CrcTables kCrc = makeCrcTables();

std::uint32_t crcUpdate(std::uint32_t c, const std::uint8_t* p, std::size_t n) {
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t low = c ^ le32(p);
        const std::uint32_t high = le32(p + 4);
        c = kCrc[7][low & 0xFF] ^ kCrc[6][(low >> 8) & 0xFF] ^ kCrc[5][(low >> 16) & 0xFF] ^ kCrc[4][low >> 24] ^
            kCrc[3][high & 0xFF] ^ kCrc[2][(high >> 8) & 0xFF] ^ kCrc[1][(high >> 16) & 0xFF] ^ kCrc[0][high >> 24];
    }
    for (; n > 0; --n, ++p)
        c = kCrc[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c;
}

/// The CRC-32 of length bytes at pos, all in the file; read in blocks through source.
bool crcOf(ByteSource& source, std::uint64_t pos, std::uint64_t length, std::uint32_t& crc) {
    std::array<std::uint8_t, kCrcBlock> block;
    std::uint32_t c = 0xFFFFFFFFu;
    while (length > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, block.size()));
        if (!source.read(pos, block.data(), n))
            return false;
        c = crcUpdate(c, block.data(), n);
        pos += n;
        length -= n;
    }
    crc = c ^ 0xFFFFFFFFu;
    return true;
}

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
Verdict checkJ2b(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize + 2];
    if (!source.read(start, header, kHeaderSize))
        return rejection(source);
    const std::uint64_t fileLength = le32(header + 8);
    const std::uint32_t storedCrc = le32(header + 12);
    const std::uint64_t packed = le32(header + 16);
    const std::uint64_t unpacked = le32(header + 20);
    if (packed < 2 || fileLength != packed + kHeaderSize || unpacked < 12 || unpacked > packed * kLargestExpansion)
        return Verdict::NoModule;

    // The zlib header: deflate with a window of at most 32 KiB, no preset dictionary, its check bits.
    if (!source.read(start + kHeaderSize, header + kHeaderSize, 2))
        return rejection(source);
    const std::uint8_t method = header[kHeaderSize];
    const std::uint8_t flags = header[kHeaderSize + 1];
    if ((method & 0x0F) != 8 || (method >> 4) > 7 || (flags & 0x20) != 0 || (method * 256u + flags) % 31 != 0)
        return Verdict::NoModule;

    const std::uint64_t end = start + fileLength;
    if (end <= source.size()) {
        std::uint32_t crc = 0;
        if (!crcOf(source, start + kHeaderSize, packed, crc))
            return rejection(source);
        if (crc != storedCrc)
            return Verdict::NoModule;
    }
    Extent extent;
    extent.cover(end);
    return accept(source, start, extent, std::string(), found);
}

constexpr Signature kSignatures[] = {
    {std::string_view("MUSE\xde\xad\xbe\xaf", 8), 0, 0},
    {std::string_view("MUSE\xde\xad\xba\xbe", 8), 0, 0},
};

constexpr std::string_view kFuzzTokens[] = {"\x78\x9c", "RIFF", "AMFF", "AM  ", "MAIN"};

} // namespace

constexpr ModuleFormat kJ2bFormat{
    .name = "J2B",
    .longName = "Jazz Jackrabbit 2",
    .kindName = "j2b",
    .extension = ".j2b",
    .codePage = CodePage::Cp437,
    .titleWidth = 0, // the title lies in the packed body
    .signatures = kSignatures,
    .signatureNote = "lengths that agree, a zlib body of the stored CRC-32",
    .fuzzTokens = kFuzzTokens,
    .check = checkJ2b,
    .stripHue = 278,
};

} // namespace zendrow
