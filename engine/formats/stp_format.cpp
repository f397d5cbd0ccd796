#include "engine/formats/module_formats.h"

#include <algorithm>
#include <array>
#include <optional>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 204;
constexpr std::size_t kMostOrders = 128;
constexpr unsigned kMidiBytes = 50;        // every version stores 50
constexpr unsigned kMostSamples = 3999;    // sample numbers are 1 to 3999
constexpr unsigned kMostPatterns = 128;    // versions 1 and 2 store at most 128, each with its number
constexpr unsigned kMostChannels = 127;    // in a pattern of versions 1 and 2
constexpr std::uint32_t kLongestSample = 1 << 24;
constexpr std::size_t kSampleFieldsSize = 20; // length, volume, loop, default command, period, finetune
constexpr std::size_t kOldSampleTextSize = 31 + 1 + 30; // path, flags, name
constexpr std::uint16_t kEndMark = 0xFFFF;              // ends the patterns and the scripts
constexpr std::uint64_t kDrumPadSize = 17 * 2;

/// Where the fields of a version 2 sample start in its chunk: after its path (NUL-ended, at most
/// 257 bytes read), a flags byte and its name (NUL-ended, at most 31 bytes read), at an even offset;
/// nothing when they do not fit in the chunk.
std::optional<std::uint64_t> newSampleFieldsAt(ByteSource& source, std::uint64_t chunk, std::uint64_t chunkSize) {
    std::uint64_t at = 0;
    for (const std::uint64_t longest : {std::uint64_t{257}, std::uint64_t{31}}) {
        for (std::uint64_t read = 0; read < longest; ++read) {
            std::uint8_t c = 0;
            if (at >= chunkSize || !source.tryByte(chunk + at, c))
                return std::nullopt;
            ++at;
            if (c == 0)
                break;
        }
        if (longest == 257)
            ++at; // the flags
    }
    at += at % 2;
    if (at + kSampleFieldsSize > chunkSize)
        return std::nullopt;
    return at;
}

/// Soundtracker Pro II ("STP3"), versions 0 to 2: a 204-byte header, then the samples' headers
/// (each with its number, the last header of a number counting), the patterns (version 0: a count
/// and patterns of four channels as long as the header says; later versions: up to 128, each with
/// its number, rows and channels, until 0xFFFF), in later versions the scripts (until 0xFFFF) and
/// the drum pad, then the samples' data in the order of their numbers.
///
/// A candidate is a module when its version is 0 to 2, its song 1 to 128 orders long, its timer
/// value not 0, its MIDI table 50 bytes, it has fewer than 4000 samples, each numbered 1 to 3999
/// with its fields in its chunk, a volume up to 64 and at most 16 MiB of data, and no pattern has
/// more than 127 channels.
///
/// The module ends after the samples' data.
Verdict checkStp(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const unsigned version = be16(header + 4);
    const unsigned orders = header[6];
    const unsigned rows = header[7];
    const unsigned samples = be16(header + 200);
    const unsigned sampleStructSize = be16(header + 202);
    if (version > 2 || orders < 1 || orders > kMostOrders || be16(header + 140) == 0 ||
        be16(header + 148) != kMidiBytes || samples > kMostSamples)
        return Verdict::NoModule;
    if (version < 2 && sampleStructSize < kOldSampleTextSize + kSampleFieldsSize)
        return Verdict::NoModule;

    std::array<std::uint32_t, kMostSamples + 1> lengths{};
    unsigned highestSample = 0;
    std::uint64_t at = start + kHeaderSize;
    for (unsigned i = 0; i < samples; ++i) {
        std::uint8_t entry[6];
        if (!source.read(at, entry, version == 2 ? 6 : 2))
            return rejection(source);
        const unsigned number = be16(entry);
        if (number < 1 || number > kMostSamples)
            return Verdict::NoModule;
        std::uint64_t chunk = at + 2;
        std::uint64_t chunkSize = sampleStructSize;
        std::uint64_t fieldsAt = kOldSampleTextSize;
        if (version == 2) {
            const std::uint32_t stored = be32(entry + 2); // 2 bytes more than the chunk
            if (stored < 2)
                return Verdict::NoModule;
            chunk = at + 6;
            chunkSize = stored - 2;
            const std::optional<std::uint64_t> fields = newSampleFieldsAt(source, chunk, chunkSize);
            if (!fields)
                return rejection(source);
            fieldsAt = *fields;
        }
        std::uint8_t fields[kSampleFieldsSize];
        if (!source.read(chunk + fieldsAt, fields, sizeof fields))
            return rejection(source);
        const std::uint32_t length = be32(fields);
        if (length > kLongestSample || fields[4] > 64)
            return Verdict::NoModule;
        lengths[number] = length;
        highestSample = std::max(highestSample, number);
        at = chunk + chunkSize;
        if (version >= 1) {
            std::uint8_t loops[2];
            if (!source.read(at, loops, sizeof loops))
                return rejection(source);
            at += 2 + std::uint64_t{be16(loops)} * 8;
        }
    }

    if (version == 0) {
        std::uint8_t count[2];
        if (!source.read(at, count, sizeof count))
            return rejection(source);
        at += 2 + std::uint64_t{be16(count)} * 4 * rows * 4;
    } else {
        for (unsigned i = 0; i < kMostPatterns; ++i) {
            std::uint8_t pattern[6];
            if (!source.read(at, pattern, 2))
                return rejection(source);
            if (be16(pattern) == kEndMark) {
                at += 2;
                break;
            }
            if (!source.read(at + 2, pattern + 2, 4))
                return rejection(source);
            const unsigned channels = be16(pattern + 4);
            if (channels > kMostChannels)
                return Verdict::NoModule;
            at += 6 + std::uint64_t{be16(pattern + 2)} * channels * 4;
        }
        // The scripts, each a number, 2 bytes and its length, until the end mark; then the drum pad.
        for (;;) {
            std::uint8_t script[8];
            if (!source.read(at, script, 2))
                return rejection(source);
            if (be16(script) == kEndMark) {
                at += 2;
                break;
            }
            if (!source.read(at + 2, script + 2, 6))
                return rejection(source);
            at += 8 + std::uint64_t{be32(script + 4)};
        }
        at += kDrumPadSize;
    }

    Extent extent;
    extent.cover(at);
    for (unsigned number = 1; number <= highestSample; ++number)
        extent.end += lengths[number];
    return accept(source, start, extent, std::string(), found);
}

constexpr Signature kSignatures[] = {{"STP3", 0, 0}};

} // namespace

constexpr ModuleFormat kStpFormat{
    .name = "STP",
    .longName = "Soundtracker Pro II",
    .kindName = "stp",
    .extension = ".stp",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 0,              // the format has no title
    .signatures = kSignatures,
    .signatureNote = "version 0 to 2, with a MIDI table of 50 bytes, samples numbered 1 to 3999 and patterns of at "
                     "most 127 channels",
    .check = checkStp,
    .stripHue = 40,
};

} // namespace zendrow
