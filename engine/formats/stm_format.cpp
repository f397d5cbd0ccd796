#include "engine/formats/module_formats.h"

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

/// Scream Tracker 2: the name of the tracker that wrote it 20 bytes in ("!Scream!", or one of the
/// converters' names that players know), then 0x1A (or 2, as some old files have) and type 2.
///
/// A candidate is a module when its header is sane (version 2.00, 2.10, 2.20 or 2.21, at most 64
/// patterns, a global volume up to 64 or the old placeholder 0x58), each of its 31 sample headers
/// has the 0 (or 46) byte after its name, every order is a pattern below 64 or an end mark (99,
/// 255), and the data of each sample with any lands in the file past the order list. The header,
/// the sample headers and the orders must be in the file.
///
/// The module ends after the last of its patterns (stored after the orders, 4 channels of 64 rows
/// whose cells take 1 byte when empty and 4 otherwise, walked cell by cell) and its samples' data;
/// cells cut by the file's end count one byte each as missing. It must be at least as long as its
/// patterns would be at 4 bytes a cell, as libopenmpt requires.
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
    return accept(source, start, extent, titleOf(header, 20), found);
}

constexpr Signature kSignatures[] = {
    {"!Scream!", 20, 0}, {"BMOD2STM", 20, 0}, {"WUZAMOD!", 20, 0}, {"SWavePro", 20, 0}};

constexpr std::string_view kFuzzTokens[] = {"\x1a\x02\x02\x15"};

} // namespace

constexpr ModuleFormat kStmFormat{
    .name = "STM",
    .longName = "Scream Tracker 2",
    .kindName = "stm",
    .extension = ".stm",
    .codePage = CodePage::Cp437,
    .titleWidth = 20,
    .signatures = kSignatures,
    .signatureNote = "then type 2",
    .fuzzTokens = kFuzzTokens,
    .check = checkStm,
    .stripHue = 98,
};

} // namespace zendrow
