#include "engine/formats/module_formats.h"

#include <algorithm>
#include <vector>

namespace zendrow {

namespace {

constexpr std::uint64_t kHeaderSize = 52;
constexpr std::size_t kSongSize = 63 * 8 + 284; // the sample headers, then the song proper
constexpr std::size_t kExpansionSize = 80;
constexpr std::uint64_t kBlockInfoSize = 36;
constexpr std::uint64_t kSynthSize = 272;
constexpr std::uint32_t kMaxWaveforms = 64;
constexpr std::size_t kTitleWidth = 64;

/// OctaMED (MMD0 to MMD3): "MMD0" to "MMD3" at the start, then the module's stored length and
/// offsets (from its start) of its song, its block (pattern) array, its sample array and its
/// expansion data.
///
/// A candidate is a module when its song, block array and sample array lie whole in the file and
/// are sane (at most 63 samples and 0x7FFF blocks; MMD0/1: at most 256 orders; MMD2/3: 1 to 64
/// tracks), and every structure they and the expansion data lead to (blocks of 1 to 64 tracks,
/// block info, instruments with their data, synth waveform tables, instrument extensions and
/// info, the annotation and the song name) lies past the 52-byte header and within the stored
/// length: the stored length is checked against every structure the check can see.
///
/// The module ends at its stored length; what lies past the file's end counts as missing. Blocks
/// and instruments the file no longer holds are not looked at. The title is the song name the
/// expansion data points at, up to its first 64 bytes.
Verdict checkMed(ByteSource& source, std::uint64_t start, unsigned version, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::uint64_t length = be32(header + 4);
    const std::uint64_t songAt = be32(header + 8);
    const std::uint64_t blocksAt = be32(header + 16);
    const std::uint64_t samplesAt = be32(header + 24);
    const std::uint64_t expansionAt = be32(header + 32);
    // A structure at offset of size bytes: past the header, within the stored length.
    auto within = [&](std::uint64_t offset, std::uint64_t size) {
        return offset >= kHeaderSize && offset <= length && size <= length - offset;
    };
    if (!within(songAt, kSongSize) || !within(blocksAt, 0) || (samplesAt != 0 && !within(samplesAt, 0)) ||
        (expansionAt != 0 && !within(expansionAt, kExpansionSize)))
        return Verdict::NoModule;

    std::uint8_t song[kSongSize];
    if (!source.read(start + songAt, song, sizeof song))
        return rejection(source);
    const std::uint32_t blocks = be16(song + 504);
    const std::uint32_t orders = be16(song + 506);
    const std::uint32_t samples = song[787];
    const std::uint32_t tracks = be16(song + 508 + 12); // MMD2/3: the song's track count
    if (samples > 63 || blocks > 0x7FFF || (samples > 0 && samplesAt == 0))
        return Verdict::NoModule;
    if (version < 2 ? orders > 256 : tracks < 1 || tracks > 64)
        return Verdict::NoModule;

    // The blocks: a header (MMD0: u8 tracks and rows - 1; later: u16 each and a block info offset)
    // and 3 (MMD0) or 4 bytes for each track of each row.
    std::vector<std::uint8_t> table(4 * std::size_t{std::max(blocks, samples)});
    if (!within(blocksAt, 4 * std::uint64_t{blocks}) || !source.read(start + blocksAt, table.data(), 4 * blocks))
        return rejection(source);
    const std::uint64_t blockHeader = version == 0 ? 2 : 8;
    for (std::uint32_t i = 0; i < blocks; ++i) {
        const std::uint64_t at = be32(table.data() + 4 * i);
        if (!within(at, blockHeader))
            return Verdict::NoModule;
        std::uint8_t block[8];
        if (!source.tryRead(start + at, block, blockHeader))
            continue; // cut by the file's end
        const std::uint64_t blockTracks = version == 0 ? block[0] : be16(block);
        const std::uint64_t rows = (version == 0 ? block[1] : be16(block + 2)) + std::uint64_t{1};
        if (blockTracks < 1 || blockTracks > 64 ||
            !within(at, blockHeader + blockTracks * rows * (version == 0 ? 3 : 4)))
            return Verdict::NoModule;
        const std::uint64_t info = version == 0 ? 0 : be32(block + 4);
        if (info != 0 && !within(info, kBlockInfoSize))
            return Verdict::NoModule;
    }

    // The instruments: a u32 length and an s16 type, then samples (twice the length for stereo
    // ones), or a synth's tables and its waveforms' offsets.
    if (samples > 0 &&
        (!within(samplesAt, 4 * std::uint64_t{samples}) || !source.read(start + samplesAt, table.data(), 4 * samples)))
        return rejection(source);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const std::uint64_t at = be32(table.data() + 4 * i);
        if (at == 0)
            continue; // an empty slot
        if (!within(at, 6))
            return Verdict::NoModule;
        std::uint8_t instrument[24];
        if (!source.tryRead(start + at, instrument, 6))
            continue;
        const std::uint64_t size = be32(instrument);
        const auto type = static_cast<std::int16_t>(be16(instrument + 4));
        if (type < -4)
            return Verdict::NoModule;
        if (type == -1 || type == -2) {
            if (!within(at, 6 + kSynthSize))
                return Verdict::NoModule;
            if (!source.tryRead(start + at + 6, instrument + 6, 18))
                continue;
            const std::uint32_t waveforms = be16(instrument + 6 + 16);
            if (waveforms <= kMaxWaveforms && !within(at, 6 + kSynthSize + 4 * waveforms))
                return Verdict::NoModule;
            continue;
        }
        if (!within(at, 6 + size * (type > 0 && (type & 0x20) != 0 ? 2 : 1)))
            return Verdict::NoModule;
    }

    std::string title;
    std::uint8_t expansion[kExpansionSize];
    if (expansionAt != 0 && source.tryRead(start + expansionAt, expansion, sizeof expansion)) {
        const struct {
            std::uint64_t at, size;
        } parts[] = {
            {be32(expansion + 4), std::uint64_t{be16(expansion + 8)} * be16(expansion + 10)},   // instrument extensions
            {be32(expansion + 12), be32(expansion + 16)},                                       // annotation
            {be32(expansion + 20), std::uint64_t{be16(expansion + 24)} * be16(expansion + 26)}, // instrument info
            {be32(expansion + 44), be32(expansion + 48)},                                       // song name
        };
        for (const auto& part : parts)
            if (part.at != 0 && !within(part.at, part.size))
                return Verdict::NoModule;
        const std::uint64_t nameAt = be32(expansion + 44);
        std::uint8_t name[kTitleWidth];
        const std::size_t width = static_cast<std::size_t>(std::min<std::uint64_t>(be32(expansion + 48), kTitleWidth));
        if (nameAt != 0 && source.tryRead(start + nameAt, name, width))
            title = titleOf(name, width);
    }

    Extent extent;
    extent.cover(start + length);
    return accept(source, start, extent, std::move(title), found);
}

constexpr Signature kSignatures[] = {
    {"MMD0", 0, 0},
    {"MMD1", 0, 1},
    {"MMD2", 0, 2},
    {"MMD3", 0, 3},
};

constexpr std::string_view kFuzzTokens[] = {"MCN"};

} // namespace

constexpr ModuleFormat kMedFormat{
    .name = "MED",
    .longName = "OctaMED",
    .kindName = "med",
    .extension = ".med",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 64,             // the song name's first bytes: its length is stored, not fixed
    .signatures = kSignatures,
    .signatureNote = "every structure within the stored length",
    .fuzzTokens = kFuzzTokens,
    .check = checkMed,
    .stripHue = 310,
};

} // namespace zendrow
