#include "engine/formats/module_formats.h"

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 218;
constexpr std::size_t kPatchesAt = 63; // 8 channels: an 8-byte name, then 11 bytes of OPL2 patch
constexpr std::size_t kPatchSize = 19;
constexpr std::size_t kChannels = 8;

/// FM Tracker: "FMTracker\x01\x01" (the version is part of the tag), the tracker's and the song's
/// names, eight channels of OPL2 patches, then the last row, order and pattern numbers.
///
/// A candidate is a module when its patches use only OPL2's bits (wave selects up to 3, a
/// feedback and connection byte up to 15), and every order's delay is 1 to 8 ticks.
///
/// The module ends after the header, the orders and their delays, the pattern numbers and the
/// patterns: for each, each channel's rows, one byte for each, where a byte with bit 7 skips that
/// many rows more. A pattern cut by the file's end counts one byte as missing (at least that).
Verdict checkFmt(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    for (std::size_t channel = 0; channel < kChannels; ++channel) {
        const std::uint8_t* patch = header + kPatchesAt + kPatchSize * channel + 8;
        if ((patch[8] & 0xFC) != 0 || (patch[9] & 0xFC) != 0 || (patch[10] & 0xF0) != 0)
            return Verdict::NoModule;
    }
    const std::uint32_t rows = header[215] + 1u;
    const std::uint32_t orders = header[216] + 1u;
    const std::uint32_t patterns = header[217] + 1u;

    // The orders, then each order's delay.
    std::uint8_t delays[256];
    if (!source.read(start + kHeaderSize + orders, delays, orders))
        return rejection(source);
    for (std::size_t i = 0; i < orders; ++i)
        if (delays[i] < 1 || delays[i] > 8)
            return Verdict::NoModule;

    std::uint64_t pos = start + kHeaderSize + 2 * orders + patterns;
    Extent extent;
    extent.cover(pos);
    for (std::uint32_t walks = 0; walks < patterns * kChannels; ++walks) {
        for (std::uint32_t row = 0; row < rows; ++row) {
            std::uint8_t event = 0;
            if (!source.tryByte(pos, event)) {
                extent.cover(pos + 1);
                return accept(source, start, extent, titleOf(header + 31, 32), found);
            }
            ++pos;
            if ((event & 0x80) != 0)
                row += event & 0x7F;
        }
    }
    extent.cover(pos);
    return accept(source, start, extent, titleOf(header + 31, 32), found);
}

constexpr Signature kSignatures[] = {{"FMTracker\x01\x01", 0, 0}};

} // namespace

constexpr ModuleFormat kFmtFormat{
    .name = "FMT",
    .longName = "FM Tracker",
    .kindName = "fmt",
    .extension = ".fmt",
    .codePage = CodePage::Cp437,
    .titleWidth = 32,
    .signatures = kSignatures,
    .signatureNote = "with OPL2 patches and order delays of 1 to 8 ticks",
    .check = checkFmt,
    .stripHue = 171,
};

} // namespace zendrow
