#include "engine/formats/stm_format.h"

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kSampleSize = 32;
constexpr std::size_t kSamples = 31;
constexpr int kCells = 64 * 4;

/// The end of the numPatterns patterns at pos, walked cell by cell: a cell is one byte (0xFB to
/// 0xFD: empty, nothing, note cut) or four. A cell cut by the file's end ends the walk, counting 1
/// byte for each cell still to come.
std::uint64_t patternsEnd(ByteSource& source, std::uint64_t pos, std::uint32_t patterns) {
    const std::uint64_t cells = std::uint64_t{kCells} * patterns;
    for (std::uint64_t cell = 0; cell < cells; ++cell) {
        std::uint8_t note = 0;
        if (!source.tryByte(pos, note))
            return pos + (cells - cell);
        pos += note >= 0xFB && note <= 0xFD ? 1 : 4;
    }
    return pos;
}

} // namespace

Verdict checkStm(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize + kSampleSize * kSamples + 128];
    if (!source.read(start, header, kHeaderSize))
        return rejection(source);
    const std::uint8_t minor = header[31];
    const std::uint32_t patterns = header[33];
    if ((header[28] != 0x1A && header[28] != 2) || header[29] != 2 || header[30] != 2 ||
        (minor != 0 && minor != 10 && minor != 20 && minor != 21) || patterns > 64 ||
        (header[34] > 64 && header[34] != 0x58))
        return Verdict::NoModule;
    // Version 2.00 stores 64 orders, the later ones 128.
    const std::size_t ordersEnd = kHeaderSize + kSampleSize * kSamples + (minor == 0 ? 64 : 128);
    if (!source.read(start + kHeaderSize, header + kHeaderSize, ordersEnd - kHeaderSize))
        return rejection(source);
    for (std::size_t i = kHeaderSize + kSampleSize * kSamples; i < ordersEnd; ++i)
        if (header[i] > 63 && header[i] != 99 && header[i] != 255)
            return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    Extent extent;
    for (std::size_t i = 0; i < kSamples; ++i) {
        const std::uint8_t* sample = header + kHeaderSize + kSampleSize * i;
        if (sample[12] != 0 && sample[12] != 46)
            return Verdict::NoModule;
        const std::uint64_t length = le16(sample + 16);
        if (length == 0)
            continue;
        const std::uint64_t data = std::uint64_t{le16(sample + 14)} * 16;
        if (data < ordersEnd || start + data >= fileSize)
            return Verdict::NoModule;
        extent.cover(start + data + length);
    }
    extent.cover(patternsEnd(source, start + ordersEnd, patterns));
    // libopenmpt wants room for every pattern at 4 bytes a cell, even when empty cells take one
    // (a cut module's walk knows only a least length).
    if (extent.end <= fileSize && extent.end < start + ordersEnd + std::uint64_t{kCells} * 4 * patterns)
        return Verdict::NoModule;
    return accept(source, ModuleKind::STM, start, extent, titleOf(header, 20), found);
}

} // namespace zendrow
