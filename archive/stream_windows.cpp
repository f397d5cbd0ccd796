// A compressed stream states the window its decoder keeps in its headers: each xz block its own
// dictionary (xz format 1.1.0, 3.1.6 and 5.3.1), each lzip member its own (lzip manual, "File
// format"), the lzma stream one for all, each zstd frame its window (RFC 8878, 3.1.1.1). The
// decoders allocate what they ask for and fill it as they unpack, so a small file could make them
// take as much memory as it is allowed to unpack. Only headers are read here, before libarchive
// unpacks anything much.

#include "archive/stream_windows.h"

#include <lzma.h>

#include <algorithm>
#include <array>
#include <vector>

namespace zendrow::archive {

namespace {

constexpr std::array<std::uint8_t, 6> kXzMagic{0xFD, '7', 'z', 'X', 'Z', 0x00};
constexpr std::size_t kXzStreamHeaderSize = 12;
/// liblzma may keep the indexes of all streams of a file in this much memory while finding them.
constexpr std::uint64_t kIndexMemory = std::uint64_t{16} << 20;
constexpr std::size_t kPiece = std::size_t{64} << 10;
/// What FieldReader reads at once: many small headers in one read, and little read in vain where
/// they lie far apart (zstd blocks of 128 KiB).
constexpr std::size_t kFieldPiece = std::size_t{4} << 10;
/// The work a header counts as between two keepGoing asks: 4096 of them ask once.
constexpr std::uint64_t kHeaderWork = ReaderContext::kAskEvery / 4096;

constexpr std::array<std::uint8_t, 4> kLzipMagic{'L', 'Z', 'I', 'P'};
constexpr std::size_t kLzipHeaderSize = 6;
constexpr std::size_t kLzipTrailerSize = 20;

constexpr std::uint32_t kZstdMagic = 0xFD2FB528;
constexpr std::uint32_t kZstdSkippableMagic = 0x184D2A50; ///< the low four bits are free
constexpr std::uint32_t kZstdBlockHeaderSize = 3;

/// Reads small fields one after another through a piece of the bytes kept from the last read, so
/// that walking many small headers costs no read each.
class FieldReader {
public:
    explicit FieldReader(ReaderContext& context) : m_context(context), m_piece(kFieldPiece) {}

    bool read(std::uint64_t at, std::span<std::uint8_t> out) {
        if (at < m_start || out.size() > m_length || at - m_start > m_length - out.size()) {
            if (at >= m_context.size)
                return false;
            m_start = at;
            m_length = static_cast<std::size_t>(std::min<std::uint64_t>(m_piece.size(), m_context.size - at));
            if (!m_context.readExactly(at, std::span(m_piece).first(m_length))) {
                m_length = 0;
                return false;
            }
            if (out.size() > m_length)
                return false;
        }
        std::copy_n(m_piece.begin() + static_cast<std::ptrdiff_t>(at - m_start), out.size(), out.begin());
        return true;
    }

private:
    ReaderContext& m_context;
    std::vector<std::uint8_t> m_piece;
    std::uint64_t m_start = 0;
    std::size_t m_length = 0;
};

/// liblzma's figure for an LZMA1 decoder of the given dictionary (lzip and lzma streams).
std::optional<std::uint64_t> lzma1Memory(std::uint32_t dictionary) {
    lzma_options_lzma options{};
    options.dict_size = dictionary;
    options.lc = LZMA_LC_DEFAULT;
    options.lp = LZMA_LP_DEFAULT;
    options.pb = LZMA_PB_DEFAULT;
    const std::array<lzma_filter, 2> filters{lzma_filter{LZMA_FILTER_LZMA1, &options},
                                             lzma_filter{LZMA_VLI_UNKNOWN, nullptr}};
    const std::uint64_t memory = lzma_raw_decoder_memusage(filters.data());
    if (memory == UINT64_MAX)
        return std::nullopt;
    return memory;
}

/// The memory of the xz block whose header starts at at, from its filter chain; next is where the
/// block after it starts, when the header states its compressed size. Nothing when the header cannot
/// be read (the index's first byte is 0), or names filters that liblzma does not know.
std::optional<std::uint64_t> xzBlockMemory(ReaderContext& context, std::uint64_t at, lzma_check check,
                                           std::optional<std::uint64_t>* next = nullptr) {
    std::array<std::uint8_t, LZMA_BLOCK_HEADER_SIZE_MAX> header{};
    if (!context.readExactly(at, std::span(header).first(1)) || header[0] == 0)
        return std::nullopt;
    const std::uint32_t size = lzma_block_header_size_decode(header[0]);
    if (!context.readExactly(at, std::span(header).first(size)))
        return std::nullopt;
    std::array<lzma_filter, LZMA_FILTERS_MAX + 1> filters{};
    lzma_block block{};
    block.version = 1;
    block.check = check;
    block.header_size = size;
    block.filters = filters.data();
    if (lzma_block_header_decode(&block, nullptr, header.data()) != LZMA_OK)
        return std::nullopt;
    const std::uint64_t memory = lzma_raw_decoder_memusage(filters.data());
    lzma_filters_free(filters.data(), nullptr);
    if (next) {
        const std::uint32_t checkSize = lzma_check_size(check);
        // Both below 2^63: the sum stays within 64 bits, and a start past the file reads nothing.
        if (block.compressed_size != LZMA_VLI_UNKNOWN && checkSize != UINT32_MAX)
            *next = at + size + ((block.compressed_size + 3) & ~std::uint64_t{3}) + checkSize;
        else
            next->reset();
    }
    if (memory == UINT64_MAX)
        return std::nullopt;
    return memory;
}

/// Finds every stream's index, from the end of the bytes back, as liblzma's file information
/// decoder does; nothing when they cannot all be read (a stream cut short, bytes after the last).
lzma_index* readXzIndexes(ReaderContext& context) {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_index* index = nullptr;
    if (lzma_file_info_decoder(&stream, &index, kIndexMemory, context.size) != LZMA_OK)
        return nullptr;
    std::vector<std::uint8_t> piece(kPiece);
    std::uint64_t position = 0;
    // The decoder reads headers, footers and indexes, and seeks between them: more than twice the
    // bytes themselves would be a loop.
    std::uint64_t fed = 0;
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK) {
        if (stream.avail_in == 0 && position < context.size) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), context.size - position));
            if (!context.readExactly(position, std::span(piece).first(want)) || fed > 2 * context.size + kPiece ||
                !context.keepGoing(want))
                break;
            stream.next_in = piece.data();
            stream.avail_in = want;
            position += want;
            fed += want;
        }
        result = lzma_code(&stream, position >= context.size ? LZMA_FINISH : LZMA_RUN);
        if (result == LZMA_SEEK_NEEDED) {
            position = stream.seek_pos;
            stream.avail_in = 0;
            result = LZMA_OK;
        }
    }
    lzma_end(&stream);
    if (result == LZMA_STREAM_END)
        return index;
    if (index)
        lzma_index_end(index, nullptr);
    return nullptr;
}

std::optional<std::uint64_t> xzMemory(ReaderContext& context) {
    std::array<std::uint8_t, kXzStreamHeaderSize> header{};
    lzma_stream_flags flags{};
    if (!context.readExactly(0, header) || lzma_stream_header_decode(&flags, header.data()) != LZMA_OK)
        return std::nullopt;
    std::uint64_t most = 0;
    if (lzma_index* index = readXzIndexes(context)) {
        lzma_index_iter block;
        lzma_index_iter_init(&block, index);
        while (!lzma_index_iter_next(&block, LZMA_INDEX_ITER_BLOCK) && context.keepGoing(kHeaderWork)) {
            const lzma_check check = block.stream.flags ? block.stream.flags->check : flags.check;
            if (const std::optional<std::uint64_t> memory =
                    xzBlockMemory(context, block.block.compressed_file_offset, check))
                most = std::max(most, *memory);
        }
        lzma_index_end(index, nullptr);
        return most;
    }
    // No index to read: the first stream's blocks, as long as each says where the next begins (those
    // of a multi-threaded xz do; a single-threaded one has one block).
    std::optional<std::uint64_t> at = kXzStreamHeaderSize;
    while (at && context.keepGoing(kHeaderWork)) {
        const std::uint64_t here = *at;
        const std::optional<std::uint64_t> memory = xzBlockMemory(context, here, flags.check, &at);
        if (!memory)
            break;
        most = std::max(most, *memory);
    }
    return most;
}

/// The dictionary size that the lzip header at at states, when it is one.
std::optional<std::uint32_t> lzipDictionary(ReaderContext& context, std::uint64_t at) {
    std::array<std::uint8_t, kLzipHeaderSize> header{};
    if (!context.readExactly(at, header) || !std::equal(kLzipMagic.begin(), kLzipMagic.end(), header.begin()) ||
        header[4] != 1)
        return std::nullopt;
    // A power of two from 4 KiB to 512 MiB, less up to seven sixteenths of it.
    const unsigned exponent = header[5] & 0x1Fu;
    if (exponent < 12 || exponent > 29)
        return std::nullopt;
    const std::uint32_t base = std::uint32_t{1} << exponent;
    return base - (base / 16) * ((header[5] >> 5) & 7u);
}

std::optional<std::uint64_t> lzipMemory(ReaderContext& context) {
    const std::optional<std::uint32_t> first = lzipDictionary(context, 0);
    if (!first)
        return std::nullopt;
    std::uint32_t most = *first;
    // Each member's trailer ends with the member's size: from the last back to the first, or only
    // the first when they do not chain (a cut member, bytes after the last).
    std::uint32_t chained = 0;
    std::uint64_t end = context.size;
    while (end > 0 && context.keepGoing(kHeaderWork)) {
        std::array<std::uint8_t, 8> sizeField{};
        if (end < kLzipHeaderSize + kLzipTrailerSize || !context.readExactly(end - 8, sizeField))
            break;
        const std::uint64_t memberSize = littleEndian(sizeField);
        if (memberSize < kLzipHeaderSize + kLzipTrailerSize || memberSize > end)
            break;
        const std::optional<std::uint32_t> dictionary = lzipDictionary(context, end - memberSize);
        if (!dictionary)
            break;
        chained = std::max(chained, *dictionary);
        end -= memberSize;
    }
    if (end == 0)
        most = std::max(most, chained);
    return lzma1Memory(most);
}

std::optional<std::uint64_t> lzmaAloneMemory(ReaderContext& context) {
    std::array<std::uint8_t, 5> header{};
    if (!context.readExactly(0, header))
        return std::nullopt;
    return lzma1Memory(static_cast<std::uint32_t>(littleEndian(std::span(header).subspan(1))));
}

/// The window of the zstd frame at at, and where the frame after it starts; nothing when no frame
/// starts there or it is cut short. A skippable frame has no window.
std::optional<std::uint64_t> zstdFrameWindow(FieldReader& fields, std::uint64_t at, std::uint64_t& next) {
    std::array<std::uint8_t, 4> magicField{};
    if (!fields.read(at, magicField))
        return std::nullopt;
    const auto magic = static_cast<std::uint32_t>(littleEndian(magicField));
    if ((magic & 0xFFFFFFF0u) == kZstdSkippableMagic) {
        if (!fields.read(at + 4, magicField))
            return std::nullopt;
        next = at + 8 + littleEndian(magicField);
        return 0;
    }
    if (magic != kZstdMagic)
        return std::nullopt;
    std::array<std::uint8_t, 1> descriptor{};
    if (!fields.read(at + 4, descriptor))
        return std::nullopt;
    const unsigned contentSizeFlag = descriptor[0] >> 6;
    const bool singleSegment = (descriptor[0] & 0x20u) != 0;
    const bool checksum = (descriptor[0] & 0x04u) != 0;
    constexpr std::array<std::uint64_t, 4> kDictionaryIdSizes{0, 1, 2, 4};
    constexpr std::array<std::uint64_t, 4> kContentSizeSizes{0, 2, 4, 8};
    std::uint64_t position = at + 5;
    std::uint64_t window = 0;
    if (!singleSegment) {
        std::array<std::uint8_t, 1> windowDescriptor{};
        if (!fields.read(position++, windowDescriptor))
            return std::nullopt;
        const std::uint64_t base = std::uint64_t{1} << (10 + (windowDescriptor[0] >> 3));
        window = base + (base / 8) * (windowDescriptor[0] & 7u);
    }
    position += kDictionaryIdSizes[descriptor[0] & 3u];
    const std::uint64_t contentSizeSize =
        contentSizeFlag == 0 ? (singleSegment ? 1 : 0) : kContentSizeSizes[contentSizeFlag];
    if (singleSegment) {
        // The window is the whole content, as it states it.
        std::array<std::uint8_t, 8> contentSize{};
        if (!fields.read(position, std::span(contentSize).first(contentSizeSize)))
            return std::nullopt;
        window = littleEndian(std::span(contentSize).first(contentSizeSize)) + (contentSizeSize == 2 ? 256 : 0);
    }
    position += contentSizeSize;
    // The blocks, to the last: each header tells how many bytes follow it (one for a repeated byte).
    for (;;) {
        std::array<std::uint8_t, kZstdBlockHeaderSize> header{};
        if (!fields.read(position, header))
            return window;
        const std::uint64_t value = littleEndian(header);
        const unsigned type = (value >> 1) & 3u;
        if (type == 3)
            return window;
        position += kZstdBlockHeaderSize + (type == 1 ? 1 : value >> 3);
        if (value & 1u)
            break;
    }
    next = position + (checksum ? 4 : 0);
    return window;
}

std::optional<std::uint64_t> zstdMemory(ReaderContext& context) {
    FieldReader fields(context);
    std::optional<std::uint64_t> most;
    std::uint64_t at = 0;
    while (at < context.size && context.keepGoing(kHeaderWork)) {
        std::uint64_t next = UINT64_MAX;
        const std::optional<std::uint64_t> window = zstdFrameWindow(fields, at, next);
        if (!window)
            break;
        most = std::max(most.value_or(0), *window);
        if (next <= at)
            break;
        at = next;
    }
    return most;
}

} // namespace

std::optional<std::uint64_t> windowMemory(ReaderContext& context, WindowedStream stream) {
    switch (stream) {
    case WindowedStream::Xz: {
        std::array<std::uint8_t, kXzMagic.size()> magic{};
        if (!context.readExactly(0, magic) || magic != kXzMagic)
            return std::nullopt;
        return xzMemory(context);
    }
    case WindowedStream::Lzip:
        return lzipMemory(context);
    case WindowedStream::LzmaAlone:
        return lzmaAloneMemory(context);
    case WindowedStream::Zstd:
        return zstdMemory(context);
    }
    return std::nullopt;
}

} // namespace zendrow::archive
