/*
 * Builds zip archives and gzip members byte by byte for the archive tests, so that any header
 * field can be set or deliberately misstated. ZipBuilder::build makes two passes over the members.
 * The first writes each local header, optional encryption, data and data descriptor, and keeps
 * what it stated in a Written record. The second writes the central directory and end records from
 * those same records. deflateWith wraps zlib for raw deflate, Encryptor does traditional zip
 * encryption on its own, and buildGzip writes header, optional fields, deflated data and trailer
 * in gzip's fixed order.
 */
#include "tests/support/zip_builder.h"

#include <array>
#include <stdexcept>

#include <zlib.h>

#include "tests/support/byte_writer.h"

namespace zendrow::test {

namespace {

/// APPNOTE's traditional encryption, written apart from the reader's so that one checks the other.
class Encryptor {
public:
    // The keys start at the fixed values in m_k0..m_k2 and are stirred by each password byte in
    // turn.
    explicit Encryptor(const std::string& password) {
        for (char c : password)
            update(static_cast<std::uint8_t>(c));
    }
    // Each output byte is the plain byte XOR a key byte made from the low 16 bits of m_k2. The
    // keys are then updated with the plain byte, not the cipher byte, so a decrypter must update
    // with what it recovers.
    Bytes encrypt(const Bytes& plain) {
        Bytes out;
        for (char c : plain) {
            const auto p = static_cast<std::uint8_t>(c);
            const std::uint32_t t = (m_k2 | 2) & 0xffff;
            // The cast to uint8_t keeps bits 8 to 15 of the product as the key byte.
            out.push_back(static_cast<char>(p ^ static_cast<std::uint8_t>((t * (t ^ 1)) >> 8)));
            update(p);
        }
        return out;
    }

private:
    // One byte step of the reflected CRC-32, using zlib's own table, as the key schedule needs.
    static std::uint32_t crcStep(std::uint32_t crc, std::uint8_t b) {
        return static_cast<std::uint32_t>(get_crc_table()[(crc ^ b) & 0xff]) ^ (crc >> 8);
    }
    void update(std::uint8_t p) {
        m_k0 = crcStep(m_k0, p);
        // m_k1 takes a linear congruential step on the low byte of m_k0; unsigned arithmetic wraps
        // modulo 2^32 as the schedule expects.
        m_k1 = (m_k1 + (m_k0 & 0xff)) * 134775813u + 1;
        m_k2 = crcStep(m_k2, static_cast<std::uint8_t>(m_k1 >> 24));
    }
    std::uint32_t m_k0 = 0x12345678, m_k1 = 0x23456789, m_k2 = 0x34567890;
};

// What the local header stated for one member, kept so the central directory repeats the same CRC,
// sizes, flags and offset.
struct Written {
    std::uint32_t crc = 0;
    std::uint64_t packed = 0;
    std::uint64_t unpacked = 0;
    // Relative to the built bytes; offsetBase is added only where the central directory and end
    // records write offsets.
    std::uint64_t localAt = 0;
    std::uint16_t flags = 0;
};

} // namespace

// Plain CRC-32 from an initial 0, the value both zip and gzip store.
std::uint32_t crc32Of(const Bytes& data) {
    return static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

namespace {

// Deflates all of data in one deflate call: level 9, negative window bits for a raw stream with no
// zlib header, memory level 9.
Bytes deflateWith(const Bytes& data, int flush) {
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // Sized from deflateBound plus slack so one call has room for everything; total_out trims it
    // afterwards.
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // With Z_FINISH zlib returns Z_STREAM_END once the final block is out; with Z_SYNC_FLUSH it
    // returns Z_OK and writes no final block, which is what the check below expects for each mode.
    const int status = deflate(&stream, flush);
    out.resize(stream.total_out);
    // The stream is freed before the status check, so it is released even when the throw follows.
    deflateEnd(&stream);
    if (status != (flush == Z_FINISH ? Z_STREAM_END : Z_OK))
        throw std::runtime_error("deflate did not finish");
    return out;
}

} // namespace

Bytes deflateRaw(const Bytes& data) {
    return deflateWith(data, Z_FINISH);
}

Bytes deflateUnfinished(const Bytes& data) {
    return deflateWith(data, Z_SYNC_FLUSH);
}

BuiltZip ZipBuilder::build() const {
    BuiltZip built;
    Bytes& out = built.bytes;
    std::vector<Written> written;
    for (const ZipMember& m : members) {
        Written w;
        // Stated values replace the real ones only in headers and descriptor; the data is still
        // packed from m.data.
        w.crc = m.statedCrc.value_or(crc32Of(m.data));
        w.unpacked = m.statedUnpacked.value_or(m.data.size());
        // Bit 0 marks encryption, bit 3 a data descriptor and bit 11 a UTF-8 name. For example,
        // descriptor and utf8 with no password give 0x0808.
        w.flags = static_cast<std::uint16_t>(m.extraFlags | (m.descriptor ? 8 : 0) | (m.utf8 ? 0x800 : 0) |
                                             (m.password.empty() ? 0 : 1));
        // A given packed value wins; otherwise method 8 deflates and any other method stores the
        // data as is.
        Bytes packed = m.packed.value_or(m.method == 8 ? deflateRaw(m.data) : m.data);
        if (!m.password.empty()) {
            // The encryption header is 12 bytes: these 11 fixed bytes and a check byte the reader
            // compares after decrypting.
            Bytes header = "encryption!";
            // With a descriptor the check byte is the high byte of the DOS time, since the CRC is
            // not written up front; otherwise it is the high byte of the real CRC-32 of data, even
            // when statedCrc is set.
            header.push_back(static_cast<char>(m.descriptor ? m.time >> 8 : crc32Of(m.data) >> 24));
            Encryptor encryptor(m.password);
            // Header and data are encrypted as one stream, so the keys run on from the header into
            // the data, and the packed size includes the 12 header bytes.
            packed = encryptor.encrypt(header + packed);
        }
        w.packed = packed.size();
        w.localAt = out.size();
        built.localOffsets.push_back(w.localAt);

        Bytes extra;
        // Zip64 extra field, tag 1, with the uncompressed and then the compressed size; with a
        // descriptor both are zero here and the real values follow the data.
        if (m.zip64) {
            extra += u16le(1);
            extra += u16le(16);
            extra += u64le(m.descriptor ? 0 : w.unpacked);
            extra += u64le(m.descriptor ? 0 : w.packed);
        }
        out += u32le(0x04034b50);
        out += u16le(m.zip64 ? 45 : 20);
        out += u16le(w.flags);
        out += u16le(m.method);
        out += u16le(m.time);
        out += u16le(0x5a21);
        out += u32le(m.descriptor ? 0 : w.crc);
        // Zip64 puts 0xffffffff here so a reader turns to the extra field; a descriptor puts
        // zeros; otherwise the real sizes go in.
        out += u32le(m.zip64 ? 0xffffffff : m.descriptor ? 0 : w.packed);
        out += u32le(m.zip64 ? 0xffffffff : m.descriptor ? 0 : w.unpacked);
        out += u16le(m.name.size());
        out += u16le(extra.size());
        out += m.name;
        out += extra;
        // Points past the name and extra field, at the first packed byte (the encryption header,
        // if any).
        built.dataOffsets.push_back(out.size());
        out += packed;
        // The descriptor holds 8-byte sizes for zip64 members and 4-byte sizes otherwise; its
        // signature can be left out.
        if (m.descriptor) {
            if (m.descriptorSignature)
                out += u32le(0x08074b50);
            out += u32le(w.crc);
            if (m.zip64) {
                out += u64le(w.packed);
                out += u64le(w.unpacked);
            } else {
                out += u32le(w.packed);
                out += u32le(w.unpacked);
            }
        }
        written.push_back(w);
    }
    // Without a central directory, centralStart is simply the end of the bytes.
    built.centralStart = out.size();
    if (!centralDirectory)
        return built;

    const std::uint64_t directoryStart = out.size();
    for (std::size_t i = 0; i < members.size(); ++i) {
        const ZipMember& m = members[i];
        const Written& w = written[i];
        Bytes extra;
        // The central zip64 field adds the local header offset, so it is 24 bytes rather than 16,
        // and it holds the real sizes even for descriptor members.
        if (m.zip64) {
            extra += u16le(1);
            extra += u16le(24);
            extra += u64le(w.unpacked);
            extra += u64le(w.packed);
            extra += u64le(w.localAt + offsetBase);
        }
        out += u32le(0x02014b50);
        out += u16le(0x031e);
        out += u16le(m.zip64 ? 45 : 20);
        out += u16le(w.flags);
        out += u16le(m.method);
        out += u16le(m.time);
        out += u16le(0x5a21);
        out += u32le(w.crc);
        out += u32le(m.zip64 ? 0xffffffff : w.packed);
        out += u32le(m.zip64 ? 0xffffffff : w.unpacked);
        out += u16le(m.name.size());
        out += u16le(extra.size());
        out += u16le(0); // comment
        out += u16le(0); // disk
        out += u16le(0); // internal attributes
        out += u32le(0); // external attributes
        // For example, with offsetBase 100 the first member, written at 0, is stated at 100.
        out += u32le(m.zip64 ? 0xffffffff : w.localAt + offsetBase);
        out += m.name;
        out += extra;
    }
    const std::uint64_t directorySize = out.size() - directoryStart;
    if (zip64End) {
        const std::uint64_t end64At = out.size();
        // Zip64 end record: the size field, 44, counts the bytes after itself; disk numbers are
        // zero and the entry count is stated twice.
        out += u32le(0x06064b50);
        out += u64le(44);
        out += u16le(45);
        out += u16le(45);
        out += u32le(0);
        out += u32le(0);
        out += u64le(members.size());
        out += u64le(members.size());
        out += u64le(directorySize);
        out += u64le(directoryStart + offsetBase);
        // Zip64 end locator: disk 0, the shifted offset of the zip64 end record, and one disk in
        // total.
        out += u32le(0x07064b50);
        out += u32le(0);
        out += u64le(end64At + offsetBase);
        out += u32le(1);
    }
    out += u32le(0x06054b50);
    out += u16le(0);
    out += u16le(0);
    // With zip64End the classic end record holds the all-ones markers, and the real values live
    // only in the zip64 records.
    out += u16le(zip64End ? 0xffff : members.size());
    out += u16le(zip64End ? 0xffff : members.size());
    out += u32le(zip64End ? 0xffffffff : directorySize);
    out += u32le(zip64End ? 0xffffffff : directoryStart + offsetBase);
    out += u16le(comment.size());
    out += comment;
    return built;
}

Bytes buildGzip(const GzipMember& member) {
    Bytes out = "\x1f\x8b\x08";
    // The FHCRC, FEXTRA, FNAME and FCOMMENT bits follow which optional fields are present;
    // member.flags can add any other bits.
    const std::uint8_t flags =
        static_cast<std::uint8_t>(member.flags | (member.headerCrc ? 0x02 : 0) | (member.extra ? 0x04 : 0) |
                                  (member.name ? 0x08 : 0) | (member.comment ? 0x10 : 0));
    out.push_back(static_cast<char>(flags));
    out += u32le(0x5f000000); // modification time
    out.push_back('\x02');    // best compression
    out.push_back(static_cast<char>(member.system));
    // Optional fields come in gzip's fixed order: extra with its 2-byte length, then name and
    // comment each ending in a NUL, then the header CRC.
    if (member.extra) {
        out += u16le(member.extra->size());
        out += *member.extra;
    }
    if (member.name)
        out += *member.name + '\0';
    if (member.comment)
        out += *member.comment + '\0';
    // The header CRC is the low 16 bits of the CRC-32 of every header byte written so far.
    if (member.headerCrc)
        out += u16le(crc32Of(out) & 0xffff);
    out += member.packed.value_or(deflateRaw(member.data));
    // Trailer of CRC-32 and uncompressed size, each of which can be overridden to test a mismatch.
    out += u32le(member.statedCrc.value_or(crc32Of(member.data)));
    out += u32le(member.statedSize.value_or(static_cast<std::uint32_t>(member.data.size())));
    return out;
}

} // namespace zendrow::test
