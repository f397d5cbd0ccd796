// A gzip member (RFC 1952) is opened when its header is plausible: method 8, no reserved flag
// bits, a known system byte, a name and a comment of at most 1 KiB each, a header CRC that checks
// when one is there; and when its deflate data decodes a whole block and 1 KiB before anything
// goes wrong (or whole). The trailer's CRC-32 and size (mod 2^32) are checked.

#include "archive/gzip_stream.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "archive/inflater.h"
#include "archive/member_bytes.h"

namespace zendrow::archive {

namespace {

constexpr std::size_t kFixedSize = 10;
constexpr std::size_t kTrailerSize = 8;
constexpr std::size_t kMaxText = 1024;
constexpr std::uint64_t kTrustedOutput = 1024;

constexpr std::uint8_t kHeaderCrcFlag = 0x02;
constexpr std::uint8_t kExtraFlag = 0x04;
constexpr std::uint8_t kNameFlag = 0x08;
constexpr std::uint8_t kCommentFlag = 0x10;
constexpr std::uint8_t kReservedFlags = 0xE0;

/// Reads a NUL-terminated field at at, appending its bytes (NUL included) to header; false when
/// no NUL comes within kMaxText bytes.
bool readText(ReaderContext& context, std::uint64_t& at, std::vector<std::uint8_t>& header, std::string* text) {
    std::array<std::uint8_t, kMaxText + 1> bytes{};
    const auto available = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), context.size - at));
    if (!context.readExactly(at, std::span(bytes).first(available)))
        return false;
    const auto end = std::find(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(available), 0);
    if (end == bytes.begin() + static_cast<std::ptrdiff_t>(available))
        return false;
    if (text)
        text->assign(bytes.begin(), end);
    header.insert(header.end(), bytes.begin(), end + 1);
    at += static_cast<std::uint64_t>(end - bytes.begin()) + 1;
    return true;
}

} // namespace

std::optional<std::uint64_t> openGzip(ReaderContext& context, std::uint64_t start, std::span<const std::uint8_t> peek) {
    if (start >= context.size || context.size - start < kFixedSize + kTrailerSize)
        return std::nullopt;
    std::vector<std::uint8_t> header(kFixedSize);
    if (peek.size() >= kFixedSize)
        std::copy_n(peek.begin(), kFixedSize, header.begin());
    else if (!context.readExactly(start, header))
        return std::nullopt;
    const std::uint8_t flags = header[3];
    const std::uint8_t system = header[9];
    if (header[0] != 0x1f || header[1] != 0x8b || header[2] != 8 || (flags & kReservedFlags) ||
        (system > 13 && system != 255))
        return std::nullopt;

    std::uint64_t at = start + kFixedSize;
    if (flags & kExtraFlag) {
        std::array<std::uint8_t, 2> length{};
        if (!context.readExactly(at, length))
            return std::nullopt;
        std::vector<std::uint8_t> extra(static_cast<std::size_t>(length[0] | length[1] << 8));
        if (!context.readExactly(at + 2, extra))
            return std::nullopt;
        header.insert(header.end(), length.begin(), length.end());
        header.insert(header.end(), extra.begin(), extra.end());
        at += 2 + extra.size();
    }
    std::string name;
    if ((flags & kNameFlag) && !readText(context, at, header, &name))
        return std::nullopt;
    if ((flags & kCommentFlag) && !readText(context, at, header, nullptr))
        return std::nullopt;
    if (flags & kHeaderCrcFlag) {
        std::array<std::uint8_t, 2> stated{};
        if (!context.readExactly(at, stated) ||
            (crc32Of(0, header) & 0xFFFF) != static_cast<std::uint32_t>(stated[0] | stated[1] << 8))
            return std::nullopt;
        at += 2;
    }
    if (at >= context.size)
        return std::nullopt;

    // ISO 8859-1, as RFC 1952 has it.
    const ArchivePlace place{"gzip", "deflate", memberName(name, {CodePage::Latin1}), start};
    MemberBytes bytes(context.budget);
    const UnpackResult result =
        inflateRaw(context, at, context.size - at, bytes, {},
                   peek.subspan(static_cast<std::size_t>(std::min<std::uint64_t>(at - start, peek.size()))));
    switch (result.status) {
    case UnpackStatus::Stopped:
        return at;
    case UnpackStatus::OverLimit:
        context.notOpened(place, kOverTheLimit);
        return at;
    case UnpackStatus::WriteFailed:
        context.notOpened(place, "not unpacked: " + bytes.error());
        return at;
    case UnpackStatus::ReadFailed:
        context.notOpened(place, context.readFailure());
        return at;
    case UnpackStatus::BadData:
    case UnpackStatus::Cut: {
        // Random bytes after a header that only looks like one may decode for a while: deflate
        // data that breaks before a whole block and kTrustedOutput bytes came out is no gzip.
        if (!result.blockDone || bytes.size() < kTrustedOutput)
            return std::nullopt;
        if (bytes.size() > 0 && !context.member(place, bytes, bytes.size()))
            return at;
        const bool cut = result.status == UnpackStatus::Cut;
        context.notOpened(place, cut ? kCutShort : "damaged: bad deflate data");
        return cut ? context.size : at;
    }
    case UnpackStatus::Whole:
        break;
    }
    const std::uint64_t trailerAt = at + result.packed;
    std::array<std::uint8_t, kTrailerSize> trailer{};
    if (!context.readExactly(trailerAt, trailer)) {
        const std::string reason = context.readFailure();
        if (!context.member(place, bytes, bytes.size()))
            return at;
        context.notOpened(place, reason);
        return context.size;
    }
    const std::uint64_t end = trailerAt + kTrailerSize;
    if (littleEndian32(trailer.data()) != result.crc) {
        context.notOpened(place, kCrcMismatch);
        return end;
    }
    if (littleEndian32(trailer.data() + 4) != static_cast<std::uint32_t>(bytes.size())) {
        context.notOpened(place, "damaged: size mismatch");
        return end;
    }
    context.member(place, bytes, bytes.size());
    return end;
}

} // namespace zendrow::archive
