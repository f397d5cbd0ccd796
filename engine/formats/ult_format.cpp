#include "engine/formats/module_formats.h"

#include <vector>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 48;
constexpr std::uint64_t kLeastEvent = 5;

constexpr std::uint8_t kHighestNote = 96;

/// The end of the tracks at pos: 64 rows each, in events of a note byte and 4 more, or 0xFC, a
/// repeat count and then those 5 (a count of 0 ends the track). A walk cut by the file's end
/// counts kLeastEvent bytes for each track still to come. Nothing (0) when a note is past the
/// highest UltraTracker knows: bytes that are no tracks.
std::uint64_t tracksEnd(ByteSource& source, std::uint64_t pos, std::uint64_t tracks) {
    for (std::uint64_t track = 0; track < tracks; ++track) {
        unsigned row = 0;
        while (row < 64) {
            std::uint8_t note = 0;
            unsigned repeat = 1;
            if (!source.tryByte(pos, note))
                return pos + kLeastEvent * (tracks - track);
            if (note == 0xFC) {
                std::uint8_t count = 0;
                if (!source.tryByte(pos + 1, count))
                    return pos + kLeastEvent * (tracks - track);
                if (!source.tryByte(pos + 2, note))
                    return pos + kLeastEvent * (tracks - track);
                repeat = count;
                pos += 2;
            }
            if (note > kHighestNote)
                return 0;
            pos += 5;
            if (repeat == 0)
                break;
            row += repeat;
        }
    }
    return pos;
}

/// UltraTracker: "MAS_UTrack_V00" at the start, then a version of '1' to '4'.
///
/// A candidate is a module when at most 127 channels are used, every order is a stored pattern or
/// an end mark (0xFE, 0xFF) and every note of its tracks is one UltraTracker knows (up to 96). The header, the song
/// message, the sample headers (64 bytes, 66 from version 4), the orders, the counts and the channels' panning (from
/// version 3) must be in the file.
///
/// The module ends after the tracks of every channel in every pattern, walked event by event (an
/// event of 5 bytes, or 7 when it repeats over several rows), and the samples' data after them;
/// a walk cut by the file's end counts 5 bytes as missing for each track still to come.
Verdict checkUlt(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::uint8_t version = header[14];
    if (version < '1' || version > '4')
        return Verdict::NoModule;
    std::uint64_t pos = start + kHeaderSize + std::uint64_t{header[47]} * 32; // the message's lines
    std::uint8_t samples = 0;
    if (!source.read(pos, &samples, 1))
        return rejection(source);
    ++pos;
    // Version 4 added the sample's rate before its finetune.
    const std::size_t sampleSize = version >= '4' ? 66 : 64;
    std::vector<std::uint8_t> sampleHeaders(sampleSize * samples);
    if (!source.read(pos, sampleHeaders.data(), sampleHeaders.size()))
        return rejection(source);
    pos += sampleHeaders.size();
    std::uint8_t orders[256 + 2];
    if (!source.read(pos, orders, sizeof orders))
        return rejection(source);
    pos += sizeof orders;
    const std::uint32_t channels = orders[256] + 1u;
    const std::uint32_t patterns = orders[257] + 1u;
    if (channels > 127)
        return Verdict::NoModule;
    for (std::size_t i = 0; i < 256; ++i)
        if (orders[i] >= patterns && orders[i] < 0xFE)
            return Verdict::NoModule;
    if (version >= '3') {
        std::uint8_t panning[128];
        if (!source.read(pos, panning, channels))
            return rejection(source);
        pos += channels;
    }

    std::uint64_t sampleBytes = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        const std::uint8_t* sample = sampleHeaders.data() + sampleSize * i;
        const std::uint32_t from = le32(sample + 52);
        const std::uint32_t to = le32(sample + 56);
        if (to > from)
            sampleBytes += std::uint64_t{to - from} * ((sample[61] & 4) != 0 ? 2 : 1);
    }
    pos = tracksEnd(source, pos, std::uint64_t{channels} * patterns);
    if (pos == 0)
        return Verdict::NoModule;
    Extent extent;
    extent.cover(pos + sampleBytes);
    return accept(source, start, extent, titleOf(header + 15, 32), found);
}

constexpr Signature kSignatures[] = {{"MAS_UTrack_V00", 0, 0}};

} // namespace

constexpr ModuleFormat kUltFormat{
    .name = "ULT",
    .longName = "UltraTracker",
    .kindName = "ult",
    .extension = ".ult",
    .codePage = CodePage::Cp437,
    .titleWidth = 32,
    .signatures = kSignatures,
    .signatureNote = "then a version of '1' to '4'",
    .check = checkUlt,
    .stripHue = 130,
};

} // namespace zendrow
