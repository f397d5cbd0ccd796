#include "tests/support/packer_builder.h"

#include <cstdint>
#include <vector>

#include "tests/support/byte_writer.h"

namespace zendrow::test {

namespace {

std::uint8_t byteAt(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]);
}

/// The byte that makes the XOR of bytes[from, from + size) zero when written at at.
void putXorCheck(Bytes& bytes, std::size_t from, std::size_t size, std::size_t at) {
    std::uint8_t sum = 0;
    for (std::size_t i = from; i < from + size; ++i)
        if (i != at)
            sum ^= byteAt(bytes, i);
    writer::put8(bytes, at, sum);
}

} // namespace

Bytes xpkStored(const Bytes& raw, std::string_view subPacker) {
    constexpr std::size_t kHeader = 36;
    constexpr std::size_t kChunk = 0x4000;
    Bytes out(kHeader, '\0');
    writer::putText(out, 0, "XPKF", 4);
    writer::putText(out, 8, subPacker, 4);
    writer::putBe32(out, 12, static_cast<std::uint32_t>(raw.size()));
    writer::putText(out, 16, raw.substr(0, 16), 16);
    auto chunk = [&](unsigned type, const Bytes& data) {
        const std::size_t at = out.size();
        out += Bytes(8, '\0') + data + Bytes((4 - data.size() % 4) % 4, '\0');
        std::uint8_t lanes[2] = {0, 0};
        for (std::size_t i = 0; i < data.size(); ++i)
            lanes[i & 1] ^= static_cast<std::uint8_t>(data[i]);
        writer::put8(out, at, type);
        writer::putBe16(out, at + 2, static_cast<unsigned>(lanes[0] << 8 | lanes[1]));
        writer::putBe16(out, at + 4, static_cast<unsigned>(data.size()));
        writer::putBe16(out, at + 6, static_cast<unsigned>(data.size()));
        putXorCheck(out, at, 8, at + 1);
    };
    for (std::size_t at = 0; at < raw.size(); at += kChunk)
        chunk(0, raw.substr(at, kChunk));
    chunk(15, {});
    writer::putBe32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
    putXorCheck(out, 0, kHeader, 33);
    return out;
}

Bytes mmcmpStored(const Bytes& raw) {
    constexpr std::size_t kHeader = 24;
    constexpr std::size_t kTable = 4;
    constexpr std::size_t kBlock = 20 + 8;
    Bytes out(kHeader + kTable + kBlock, '\0');
    writer::putText(out, 0, "ziRCONia", 8);
    writer::put16(out, 8, 14);
    writer::put16(out, 10, 0x1310);
    writer::put16(out, 12, 1);
    writer::put32(out, 14, static_cast<std::uint32_t>(raw.size()));
    writer::put32(out, 18, kHeader);
    writer::put32(out, kHeader, kHeader + kTable);
    const std::size_t block = kHeader + kTable;
    std::uint32_t check = 0;
    for (const char c : raw) {
        check ^= static_cast<std::uint8_t>(c);
        check = check << 1 | check >> 31;
    }
    writer::put32(out, block, static_cast<std::uint32_t>(raw.size()));
    writer::put32(out, block + 4, static_cast<std::uint32_t>(raw.size()));
    writer::put32(out, block + 8, check);
    writer::put16(out, block + 12, 1); // one part, the whole output; flags 0: stored
    writer::put32(out, block + 24, static_cast<std::uint32_t>(raw.size()));
    return out + raw;
}

Bytes powerPackedLiterals(const Bytes& raw) {
    // The bits in the order they are read: a literal run's flag (0), its length less one in groups
    // of two bits (3 means "more"), then the bytes from the last to the first, each 8 bits from the
    // highest.
    std::vector<bool> bits{false};
    auto put = [&](std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bits.push_back((value >> i) & 1);
    };
    std::size_t more = raw.size() - 1;
    for (; more >= 3; more -= 3)
        put(3, 2);
    put(static_cast<std::uint32_t>(more), 2);
    for (std::size_t i = raw.size(); i-- > 0;)
        put(byteAt(raw, i), 8);
    // Read from the end as 32-bit words, each from its lowest bit; the first word read skips its
    // lowest `shift` bits, so that the last word read ends with the last bit.
    const std::size_t words = (bits.size() + 31) / 32;
    const std::size_t shift = words * 32 - bits.size();
    std::vector<std::uint32_t> read(words, 0);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const std::size_t position = i + shift;
        if (bits[i])
            read[position / 32] |= std::uint32_t{1} << (position % 32);
    }
    Bytes out = "PP20" + u32be(0x09090909);
    for (std::size_t j = words; j-- > 0;)
        out += u32be(read[j]);
    return out + u32be(static_cast<std::uint32_t>(raw.size() << 8 | shift));
}

} // namespace zendrow::test
