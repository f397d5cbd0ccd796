#include "engine/formats/module_formats.h"

#include <cstring>

namespace zendrow {

namespace {

constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kSampleHeader = 32;
constexpr std::size_t kMostSamples = 36;

/// The chunks of a song, in the order Oktalyzer writes them; the data chunks may repeat.
enum Chunk { Cmod, Samp, Spee, Slen, Plen, Patt, Pbod, Sbod, Unknown };
constexpr std::array<std::string_view, 8> kChunkIds = {"CMOD", "SAMP", "SPEE", "SLEN", "PLEN", "PATT", "PBOD", "SBOD"};

Chunk chunkOf(const std::uint8_t* id) {
    for (std::size_t i = 0; i < kChunkIds.size(); ++i)
        if (std::memcmp(id, kChunkIds[i].data(), 4) == 0)
            return static_cast<Chunk>(i);
    return Unknown;
}

/// Oktalyzer: "OKTASONG" at the start, then IFF chunks (a big-endian id and size each).
///
/// A candidate is a module when its chunks hold "CMOD" (8 bytes, each track single or paired),
/// "SAMP" (1 to 36 sample headers of 32 bytes), "SPEE", "SLEN", "PLEN" (2 bytes each) and "PATT"
/// (at most 256 orders) once each, whole in the file, in any order and among the patterns ("PBOD")
/// and sample data ("SBOD") as players read them. Only these ids belong to the module: the first
/// other id ends it.
///
/// The module ends after its last chunk, as the chunks' sizes say. A chunk cut by the file's end
/// counts as missing, and so does the sample data ("SBOD", 8 + the length "SAMP" gives) of every
/// sample that has data and whose chunk the file no longer holds.
Verdict checkOkt(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    const std::uint64_t fileSize = source.size();
    std::uint8_t header[kChunkHeader];
    std::array<std::uint64_t, kMostSamples> sampleLengths{};
    std::size_t samples = 0;
    unsigned seen = 0;
    constexpr unsigned kSong = (1u << Cmod) | (1u << Samp) | (1u << Spee) | (1u << Slen) | (1u << Plen) | (1u << Patt);
    std::size_t sampleData = 0; // the "SBOD" chunks met
    std::uint64_t pos = start + kSignatureSize;
    Extent extent;
    extent.cover(pos);
    bool fileEnded = false;
    while (true) {
        if (!source.tryRead(pos, header, kChunkHeader)) {
            fileEnded = true;
            break;
        }
        const Chunk chunk = chunkOf(header);
        if (chunk == Unknown)
            break;
        const std::uint64_t size = be32(header + 4);
        if (chunk == Pbod || chunk == Sbod) {
            sampleData += chunk == Sbod ? 1 : 0;
        } else {
            if ((seen & (1u << chunk)) != 0)
                return Verdict::NoModule; // a song chunk twice
            seen |= 1u << chunk;
            const bool sane = chunk == Cmod   ? size == 8
                              : chunk == Samp ? size % kSampleHeader == 0 && size >= kSampleHeader &&
                                                    size <= kMostSamples * kSampleHeader
                              : chunk == Patt ? size <= 256
                                              : size == 2;
            if (!sane || pos + kChunkHeader + size > fileSize)
                return Verdict::NoModule; // the song's chunks are its headers: they must be whole
            if (chunk == Cmod) {
                std::uint8_t tracks[8];
                if (!source.read(pos + kChunkHeader, tracks, sizeof tracks))
                    return rejection(source);
                for (int track = 0; track < 4; ++track)
                    if (be16(tracks + 2 * track) > 1)
                        return Verdict::NoModule;
            }
            if (chunk == Samp) {
                samples = static_cast<std::size_t>(size / kSampleHeader);
                std::uint8_t sample[kMostSamples * kSampleHeader];
                if (!source.read(pos + kChunkHeader, sample, static_cast<std::size_t>(size)))
                    return rejection(source);
                for (std::size_t i = 0; i < samples; ++i)
                    sampleLengths[i] = be32(sample + kSampleHeader * i + 20);
            }
        }
        pos += kChunkHeader + size;
        extent.cover(pos);
        if (pos > fileSize) {
            fileEnded = true;
            break;
        }
    }
    if (seen != kSong)
        return Verdict::NoModule;
    if (fileEnded) {
        // The sample data the file no longer holds: one chunk for each sample with data, in order.
        std::size_t withData = 0;
        for (std::size_t i = 0; i < samples; ++i) {
            if (sampleLengths[i] == 0)
                continue;
            if (++withData > sampleData)
                extent.end += kChunkHeader + sampleLengths[i];
        }
    }
    return accept(source, start, extent, std::string(), found);
}

constexpr Signature kSignatures[] = {{"OKTASONG", 0, 0}};

constexpr std::string_view kFuzzTokens[] = {"CMOD", "SAMP", "SPEE", "SLEN", "PLEN", "PATT", "PBOD", "SBOD"};

} // namespace

constexpr ModuleFormat kOktFormat{
    .name = "OKT",
    .longName = "Oktalyzer",
    .kindName = "okt",
    .extension = ".okt",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 0,              // the format has no title
    .signatures = kSignatures,
    .signatureNote = "the song's chunks once each, in any order",
    .fuzzTokens = kFuzzTokens,
    .check = checkOkt,
    .stripHue = 294,
};

} // namespace zendrow
