#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "archive/archive_reader.h"
#include "archive/member_bytes.h"

namespace zendrow::archive {

/// How unpacking one member's bytes went.
enum class UnpackStatus {
    Whole,       ///< to the stream's end (or the stated length when copying)
    Cut,         ///< the bytes ended first: the file, or the length the archive gave
    BadData,     ///< the deflate data broke
    OverLimit,   ///< the budget ran out
    Stopped,     ///< visitor.keepGoing said false
    WriteFailed, ///< the scratch file could not take the bytes (MemberBytes::error says why)
    ReadFailed,  ///< a read of the packed bytes failed (context.readError says why)
};

struct UnpackResult {
    UnpackStatus status = UnpackStatus::Whole;
    std::uint64_t packed = 0; ///< the packed bytes used: up to the deflate stream's end when Whole
    std::uint32_t crc = 0;    ///< CRC-32 of the bytes appended to out
    bool blockDone = false;   ///< at least one deflate block was decoded whole
};

/// Changes packed bytes in place as they are read, before they are unpacked (decryption); may be empty.
using PackedFilter = std::function<void(std::span<std::uint8_t>)>;

/// Inflates the raw deflate stream (no zlib or gzip wrapper) that starts at from in context.bytes,
/// reading at most limit bytes and never past context.size, into out. Reads in pieces that grow
/// to 64 KiB, the first of them from preread (the bytes at from, when the caller has them in
/// memory already), takes every packed byte read from the budget, and counts its work through
/// context.keepGoing.
UnpackResult inflateRaw(ReaderContext& context, std::uint64_t from, std::uint64_t limit, MemberBytes& out,
                        const PackedFilter& filter = {}, std::span<const std::uint8_t> preread = {});

/// Copies length bytes from from into out as they are (a stored member), through filter; Cut when
/// the file ends first, ReadFailed when a read fails.
UnpackResult copyStored(ReaderContext& context, std::uint64_t from, std::uint64_t length, MemberBytes& out,
                        const PackedFilter& filter = {});

/// The CRC-32 of bytes continued from crc (0 to start).
std::uint32_t crc32Of(std::uint32_t crc, std::span<const std::uint8_t> bytes);

} // namespace zendrow::archive
