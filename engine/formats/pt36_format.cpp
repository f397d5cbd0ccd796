#include "engine/formats/module_formats.h"
#include "engine/formats/protracker_samples.h"

#include <algorithm>
#include <cstring>

namespace zendrow {

namespace {

constexpr std::size_t kChunksAt = 12; // after "FORM", its size and "MODL"
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kInfoSize = 64;       // the song's name (32 bytes), counts, tempo, dates
constexpr std::size_t kModHeaderSize = 1084;
constexpr std::uint64_t kPatternSize = 64 * 4 * 4; // 64 rows of 4 channels' 4-byte events

bool isChunkId(const std::uint8_t* id) {
    return std::all_of(id, id + 4, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

/// The end of the 4-channel ProTracker module at start, as MOD's check reads it ("M.K." or "M!K!",
/// sane sample headers, 1 to 128 orders, each below 128); nothing when it is none.
std::optional<std::uint64_t> proTrackerEnd(ByteSource& source, std::uint64_t start) {
    std::uint8_t header[kModHeaderSize];
    if (!source.read(start, header, sizeof header))
        return std::nullopt;
    if (std::memcmp(header + 1080, "M.K.", 4) != 0 && std::memcmp(header + 1080, "M!K!", 4) != 0)
        return std::nullopt;
    const std::optional<std::uint64_t> sampleBytes = proTrackerSampleBytes(header);
    if (!sampleBytes || header[950] < 1 || header[950] > 128)
        return std::nullopt;
    const std::uint8_t* orders = header + 952;
    const std::uint8_t highest = *std::max_element(orders, orders + 128);
    if (highest >= 128)
        return std::nullopt;
    return start + kModHeaderSize + (std::uint64_t{highest} + 1) * kPatternSize + *sampleBytes;
}

/// ProTracker 3.6: an IFF "FORM" of type "MODL" whose chunks are "VERS" (first), "INFO", "CMNT"
/// and "PTDT", which holds a 4-channel ProTracker module. ProTracker counts a chunk's 8-byte
/// header in its size, and the first chunk's size the 4 bytes of "MODL" too; players take the
/// module in "PTDT" up to the end of the file.
///
/// A candidate is a module when its chunks, from "VERS" to "PTDT", lie in the FORM one after the
/// other, an "INFO" of at least 64 bytes comes before "PTDT" and "PTDT" holds a ProTracker module
/// ("M.K." or "M!K!", sane sample headers, 1 to 128 orders below 128) that ends within the FORM.
///
/// The module ends where the FORM ends, as its size says. Its title is the song's name in "INFO",
/// or the ProTracker module's when that is empty, as players read it.
Verdict checkPt36(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t form[kChunksAt];
    if (!source.read(start, form, sizeof form))
        return rejection(source);
    if (std::memcmp(form, "FORM", 4) != 0)
        return Verdict::NoModule;
    const std::uint64_t formEnd = start + 8 + be32(form + 4);

    std::uint8_t title[32] = {};
    bool hasInfo = false;
    std::uint64_t at = start + kChunksAt;
    for (bool first = true;; first = false) {
        std::uint8_t chunk[kChunkHeaderSize];
        if (at + kChunkHeaderSize > formEnd || !source.read(at, chunk, sizeof chunk))
            return rejection(source);
        if (!isChunkId(chunk) || (first && std::memcmp(chunk, "VERS", 4) != 0))
            return Verdict::NoModule;
        const std::uint64_t size = be32(chunk + 4);
        const std::uint64_t span = first ? size - std::min<std::uint64_t>(size, 4) : size;

        if (std::memcmp(chunk, "PTDT", 4) == 0) {
            // Its size may or may not count its header: the module is all that follows it.
            if (!hasInfo)
                return Verdict::NoModule;
            const std::optional<std::uint64_t> moduleEnd = proTrackerEnd(source, at + kChunkHeaderSize);
            if (!moduleEnd || *moduleEnd > formEnd)
                return rejection(source);
            if (title[0] == 0) {
                std::fill(std::begin(title), std::end(title), std::uint8_t{0});
                if (!source.read(at + kChunkHeaderSize, title, 20))
                    return rejection(source);
            }
            break;
        }
        if (span < kChunkHeaderSize || span > formEnd - at)
            return Verdict::NoModule;
        if (std::memcmp(chunk, "INFO", 4) == 0) {
            if (span < kChunkHeaderSize + kInfoSize || !source.read(at + kChunkHeaderSize, title, sizeof title))
                return rejection(source);
            hasInfo = true;
        }
        at += span;
    }

    Extent extent;
    extent.cover(formEnd);
    return accept(source, start, extent, titleOf(title, sizeof title), found);
}

constexpr Signature kSignatures[] = {{"MODL", 8, 0}};

constexpr std::string_view kFuzzTokens[] = {"FORM", "VERS", "INFO", "CMNT", "PTDT"};

} // namespace

constexpr ModuleFormat kPt36Format{
    .name = "PT36",
    .longName = "ProTracker 3.6",
    .kindName = "pt36",
    .extension = ".pt36",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 32,
    .signatures = kSignatures,
    .signatureNote = "after \"FORM\" and its size, with \"VERS\" first, \"INFO\" before \"PTDT\" and a ProTracker "
                     "module in \"PTDT\" within the FORM",
    .fuzzTokens = kFuzzTokens,
    .check = checkPt36,
    .stripHue = 24,
};

} // namespace zendrow
