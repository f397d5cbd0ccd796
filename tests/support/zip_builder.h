#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Writers of zip archives and gzip members for the archive tests, with zlib doing the deflating:
// each switch makes one thing a writer may do (or get wrong) happen.
namespace zendrow::test {

/// Raw deflate (no zlib or gzip wrapper) of data at zlib's best level.
Bytes deflateRaw(const Bytes& data);
/// Raw deflate of data flushed to a byte boundary but not finished: more blocks may follow.
Bytes deflateUnfinished(const Bytes& data);
std::uint32_t crc32Of(const Bytes& data);

struct ZipMember {
    std::string name{};
    Bytes data{};
    std::uint16_t method = 8;        ///< 0 stores, 8 deflates; any other number stores data as the packed bytes
    std::string password{};          ///< traditional PKWARE encryption with this password when not empty
    bool zip64 = false;              ///< 0xFFFFFFFF in the 32-bit sizes (and offset), the values in zip64 fields
    bool descriptor = false;         ///< bit 3: zeros in the local header, a data descriptor after the data
    bool descriptorSignature = true; ///< the descriptor starts with "PK\7\8"
    bool utf8 = false;               ///< bit 11: the name is UTF-8
    std::uint16_t extraFlags = 0;    ///< or'ed into the flags (bit 0 for an AES member, ...)
    std::uint16_t time = 0x7a31;     ///< DOS time; with bit 3 its high byte checks the password
    std::optional<std::uint32_t> statedCrc{};      ///< stated in place of the real CRC-32
    std::optional<std::uint64_t> statedUnpacked{}; ///< stated in place of the real unpacked size
    std::optional<Bytes> packed{};                 ///< these packed bytes in place of the real ones
};

struct BuiltZip {
    Bytes bytes{};
    std::vector<std::uint64_t> localOffsets{}; ///< where each member's local header starts in bytes
    std::vector<std::uint64_t> dataOffsets{};  ///< where each member's data starts in bytes
    std::uint64_t centralStart = 0;            ///< where the central directory starts (the end without one)
};

struct ZipBuilder {
    std::vector<ZipMember> members{};
    bool centralDirectory = true; ///< the central directory and end record after the members
    bool zip64End = false;        ///< the zip64 end record and locator before the end record
    std::string comment{};        ///< the end record's comment
    /// The offsets in the central directory count from where the zip starts at this many bytes
    /// into the file (a self-extractor that rewrote them), or from the zip's own start (0).
    std::uint64_t offsetBase = 0;

    BuiltZip build() const;
};

struct GzipMember {
    Bytes data{};
    std::optional<std::string> name{};    ///< FNAME, as ISO 8859-1 bytes
    std::optional<std::string> comment{}; ///< FCOMMENT
    std::optional<Bytes> extra{};         ///< FEXTRA
    bool headerCrc = false;               ///< FHCRC
    std::uint8_t flags = 0;               ///< or'ed into the flags (reserved bits, ...)
    std::uint8_t system = 3;              ///< the OS byte
    std::optional<std::uint32_t> statedCrc{};
    std::optional<std::uint32_t> statedSize{};
    std::optional<Bytes> packed{}; ///< in place of the deflated data
};

Bytes buildGzip(const GzipMember& member);

} // namespace zendrow::test
