#include "archive/inflater.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <zlib.h>

namespace zendrow::archive {

namespace {

constexpr std::size_t kPiece = std::size_t{64} << 10;
/// The first piece of packed bytes a stream reads; each next one is twice as large, up to kPiece.
constexpr std::size_t kFirstPiece = 512;
/// The first room made for unpacked bytes; it doubles, up to kPiece, each time they fill it.
constexpr std::size_t kFirstOutput = 4096;

/// Room on the stack for zlib's state of one stream (about 7 KiB in zlib 1.2 and 1.3), which zlib
/// would otherwise take from the heap: a search tries a stream at every gzip or zip signature,
/// and bytes crafted as countless headers made those allocations half of the work. What does not
/// fit (the 32 KiB window, a larger state) comes from the heap.
struct ZlibRoom {
    alignas(std::max_align_t) unsigned char bytes[8192];
    bool taken = false;

    static voidpf allocate(voidpf opaque, uInt items, uInt size) {
        auto& room = *static_cast<ZlibRoom*>(opaque);
        const std::size_t wanted = std::size_t{items} * size;
        if (!room.taken && wanted <= sizeof room.bytes) {
            room.taken = true;
            return room.bytes;
        }
        return std::malloc(wanted);
    }
    static void release(voidpf opaque, voidpf address) {
        auto& room = *static_cast<ZlibRoom*>(opaque);
        if (address == room.bytes)
            room.taken = false;
        else
            std::free(address);
    }
};

/// The next piece of packed bytes at offset, at most want of them: taken from inMemory (the bytes
/// at offset that the caller holds already) while it lasts, else read from the file; through filter,
/// in buffer, when there is one. Empty at the end of the file, or when a read fails (readFailed then
/// true).
std::span<const std::uint8_t> nextPiece(ReaderContext& context, std::uint64_t offset, std::size_t want,
                                        std::span<const std::uint8_t> inMemory, const PackedFilter& filter,
                                        std::vector<std::uint8_t>& buffer, bool& readFailed) {
    if (!inMemory.empty() && !filter)
        return inMemory.first(std::min(want, inMemory.size()));
    if (buffer.size() < want)
        buffer.resize(want);
    std::span<std::uint8_t> piece = std::span(buffer).first(want);
    if (!inMemory.empty()) {
        piece = piece.first(std::min(want, inMemory.size()));
        std::copy_n(inMemory.begin(), piece.size(), piece.begin());
    } else {
        const std::int64_t n = context.readSome(offset, piece);
        readFailed = n < 0;
        piece = piece.first(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    if (filter && !piece.empty())
        filter(piece);
    return piece;
}

/// Appends to out and keeps the CRC; the status when out refuses the bytes.
bool appendTo(MemberBytes& out, std::span<const std::uint8_t> bytes, UnpackResult& result) {
    if (bytes.empty())
        return true;
    if (!out.append(bytes)) {
        result.status = out.overLimit() ? UnpackStatus::OverLimit : UnpackStatus::WriteFailed;
        return false;
    }
    result.crc = crc32Of(result.crc, bytes);
    return true;
}

} // namespace

std::uint32_t crc32Of(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    // zlib takes lengths as uInt: feed it in pieces that fit.
    while (!bytes.empty()) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), std::size_t{1} << 30);
        crc = static_cast<std::uint32_t>(::crc32(crc, bytes.data(), static_cast<uInt>(n)));
        bytes = bytes.subspan(n);
    }
    return crc;
}

UnpackResult copyStored(ReaderContext& context, std::uint64_t from, std::uint64_t length, MemberBytes& out,
                        const PackedFilter& filter) {
    UnpackResult result;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, length)));
    while (result.packed < length) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), length - result.packed));
        const std::int64_t n = context.readSome(from + result.packed, std::span(piece).first(want));
        if (n <= 0) {
            result.status = n < 0 ? UnpackStatus::ReadFailed : UnpackStatus::Cut;
            return result;
        }
        const auto bytes = std::span(piece).first(static_cast<std::size_t>(n));
        if (filter)
            filter(bytes);
        if (!appendTo(out, bytes, result))
            return result;
        result.packed += bytes.size();
        if (!context.keepGoing(bytes.size())) {
            result.status = UnpackStatus::Stopped;
            return result;
        }
    }
    return result;
}

UnpackResult inflateRaw(ReaderContext& context, std::uint64_t from, std::uint64_t limit, MemberBytes& out,
                        const PackedFilter& filter, std::span<const std::uint8_t> preread) {
    UnpackResult result;
    ZlibRoom room;
    z_stream stream{};
    stream.zalloc = &ZlibRoom::allocate;
    stream.zfree = &ZlibRoom::release;
    stream.opaque = &room;
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        result.status = UnpackStatus::WriteFailed;
        return result;
    }
    struct End {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};

    // A false signature's data breaks within its first bytes: the pieces read, and the room made
    // for what they unpack to, start small and grow, so that it costs little reading, little of
    // the budget and no large allocation.
    std::size_t pieceSize = kFirstPiece;
    std::vector<std::uint8_t> input;
    std::uint8_t firstOutput[kFirstOutput];
    std::unique_ptr<std::uint8_t[]> outputBytes;
    std::span<std::uint8_t> output(firstOutput);
    std::uint64_t read = 0;
    for (;;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(pieceSize, limit - read));
        pieceSize = std::min(pieceSize * 2, kPiece);
        const std::span<const std::uint8_t> inMemory =
            preread.subspan(static_cast<std::size_t>(std::min<std::uint64_t>(read, preread.size())));
        bool readFailed = false;
        const std::span<const std::uint8_t> packed =
            nextPiece(context, from + read, want, inMemory, filter, input, readFailed);
        if (packed.empty()) {
            result.status = readFailed ? UnpackStatus::ReadFailed : UnpackStatus::Cut;
            return result;
        }
        // The packed bytes cost budget too: a stream that unpacks to nothing still takes time.
        if (!context.budget.takeRead(packed.size())) {
            result.status = UnpackStatus::OverLimit;
            return result;
        }
        stream.next_in = const_cast<Bytef*>(packed.data()); // zlib only reads its input
        stream.avail_in = static_cast<uInt>(packed.size());
        const std::uint64_t pieceStart = read;
        read += packed.size();
        for (;;) {
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            // Z_BLOCK stops at block ends, so that a stream can tell whether a whole block decoded.
            const int status = inflate(&stream, Z_BLOCK);
            if (stream.data_type & 128)
                result.blockDone = result.blockDone || stream.total_out > 0 || status == Z_STREAM_END;
            const std::size_t produced = output.size() - stream.avail_out;
            if (!appendTo(out, output.first(produced), result))
                return result;
            if (produced == output.size() && output.size() < kPiece) {
                outputBytes = std::make_unique_for_overwrite<std::uint8_t[]>(output.size() * 2);
                output = std::span(outputBytes.get(), output.size() * 2);
            }
            if (status == Z_STREAM_END) {
                result.packed = pieceStart + (packed.size() - stream.avail_in);
                result.blockDone = true;
                return result;
            }
            if (status != Z_OK && status != Z_BUF_ERROR) {
                result.status = UnpackStatus::BadData;
                return result;
            }
            if (!context.keepGoing(produced)) {
                result.status = UnpackStatus::Stopped;
                return result;
            }
            if (status == Z_BUF_ERROR)
                break; // no progress without more input
        }
        if (stream.avail_in > 0) {
            // zlib stops short of its input only when its output is full, which it never is here:
            // should it, the bytes left over would be lost, so the stream is taken as broken.
            result.status = UnpackStatus::BadData;
            return result;
        }
        if (!context.keepGoing(packed.size())) {
            result.status = UnpackStatus::Stopped;
            return result;
        }
    }
}

} // namespace zendrow::archive
