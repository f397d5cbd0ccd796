#include "engine/formats/module_formats.h"

#include <unordered_map>
#include <vector>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 608;
constexpr std::size_t kSampleSize = 80;
constexpr std::size_t kOrdersAt = 96;
constexpr std::size_t kPatternPointersAt = 352;

/// The end of the 64 packed rows at pos: 0 ends a row; otherwise bit 0x20 adds a note and a
/// sample, 0x40 an effect and its parameter, 0x80 a volume. A cut row ends the walk, counting 1
/// byte for each row still to come (its end byte).
std::uint64_t rowsEnd(ByteSource& source, std::uint64_t pos) {
    int rows = 0;
    while (rows < 64) {
        std::uint8_t what = 0;
        if (!source.tryByte(pos, what))
            return pos + (64 - rows);
        ++pos;
        if (what == 0) {
            ++rows;
            continue;
        }
        pos += ((what & 0x20) != 0 ? 2 : 0) + ((what & 0x40) != 0 ? 2 : 0) + ((what & 0x80) != 0 ? 1 : 0);
    }
    return pos;
}

/// PolyTracker: "PTMF" 44 bytes in, with 0x1A at 28.
///
/// A candidate is a module when its header is sane (a version up to 2, no flags, 1 to 32
/// channels, 1 to 256 orders, 1 to 255 samples and 1 to 128 patterns), every played order is a
/// stored pattern or an end mark (0xFE, 0xFF), its sample headers (80 bytes each, after the
/// 608-byte header) are in the file, and every pointer it follows (patterns, PCM samples' data)
/// lands in the file past the header. Empty pattern pointers (0) are not followed.
///
/// The module ends just after the last of its structures: sample headers, sample data, and
/// patterns walked row by row; rows cut by the file's end count one byte each as missing.
Verdict checkPtm(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::uint32_t orders = le16(header + 32);
    const std::uint32_t samples = le16(header + 34);
    const std::uint32_t patterns = le16(header + 36);
    const std::uint32_t channels = le16(header + 38);
    if (header[28] != 0x1A || header[30] > 2 || le16(header + 40) != 0 || channels == 0 || channels > 32 ||
        orders == 0 || orders > 256 || samples == 0 || samples > 255 || patterns == 0 || patterns > 128)
        return Verdict::NoModule;
    for (std::size_t i = 0; i < orders; ++i) {
        const std::uint8_t order = header[kOrdersAt + i];
        if (order >= patterns && order < 0xFE)
            return Verdict::NoModule;
    }

    const std::uint64_t fileSize = source.size();
    auto lands = [&](std::uint64_t offset) { return offset >= kHeaderSize && start + offset < fileSize; };
    Extent extent;
    std::vector<std::uint8_t> sampleHeaders(kSampleSize * samples);
    if (!source.read(start + kHeaderSize, sampleHeaders.data(), sampleHeaders.size()))
        return rejection(source);
    extent.cover(start + kHeaderSize + sampleHeaders.size());
    for (std::uint32_t i = 0; i < samples; ++i) {
        const std::uint8_t* sample = sampleHeaders.data() + kSampleSize * i;
        const std::uint64_t length = le32(sample + 22);
        if ((sample[0] & 3) != 1 || length == 0)
            continue; // no PCM data
        const std::uint64_t data = le32(sample + 18);
        if (!lands(data))
            return Verdict::NoModule;
        extent.cover(start + data + length);
    }

    std::unordered_map<std::uint64_t, std::uint64_t> walked; // rows' start -> end
    for (std::uint32_t i = 0; i < patterns; ++i) {
        const std::uint64_t at = std::uint64_t{le16(header + kPatternPointersAt + 2 * i)} * 16;
        if (at == 0)
            continue; // an empty pattern
        if (!lands(at))
            return Verdict::NoModule;
        auto [known, added] = walked.try_emplace(start + at, 0);
        if (added)
            known->second = rowsEnd(source, start + at);
        extent.cover(known->second);
    }
    return accept(source, start, extent, titleOf(header, 28), found);
}

constexpr Signature kSignatures[] = {{"PTMF", 44, 0}};

constexpr std::string_view kFuzzTokens[] = {"PTMS"};

} // namespace

constexpr ModuleFormat kPtmFormat{
    .name = "PTM",
    .longName = "PolyTracker",
    .kindName = "ptm",
    .extension = ".ptm",
    .codePage = CodePage::Cp437,
    .titleWidth = 28,
    .signatures = kSignatures,
    .signatureNote = "with 0x1A at 28 and sane counts",
    .fuzzTokens = kFuzzTokens,
    .check = checkPtm,
    .stripHue = 147,
};

} // namespace zendrow
