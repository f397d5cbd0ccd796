#include "engine/formats/module_formats.h"

#include <algorithm>
#include <cstring>

namespace zendrow {

namespace {

constexpr std::uint8_t kPsm16Variant = 1;

constexpr std::size_t kTitleWidth = 59;

bool isId(const std::uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

Verdict checkChunked(ByteSource& source, std::uint64_t start, FoundModule& found) {
    std::uint8_t header[12];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    if (!isId(header + 8, "FILE"))
        return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    bool mainSong = false;
    bool song = false;
    std::string title;
    std::uint64_t pos = start + sizeof header;
    std::uint8_t chunk[8];
    while (pos < fileSize && source.tryRead(pos, chunk, sizeof chunk)) {
        const std::uint64_t data = pos + sizeof chunk;
        const std::uint64_t length = le32(chunk + 4);
        if (isId(chunk, "SDFT")) {
            std::uint8_t what[8];
            if (length < sizeof what || !source.read(data, what, sizeof what))
                return rejection(source);
            mainSong = mainSong || std::memcmp(what, "MAINSONG", 8) == 0;
        } else if (isId(chunk, "SONG")) {
            std::uint8_t songHeader[11];
            if (length < sizeof songHeader || !source.read(data, songHeader, sizeof songHeader))
                return rejection(source);
            if (songHeader[9] != 1 || songHeader[10] == 0) // compressed, or no channels
                return Verdict::NoModule;
            song = true;
        } else if (isId(chunk, "TITL")) {
            std::uint8_t text[kTitleWidth];
            const std::size_t width = static_cast<std::size_t>(std::min<std::uint64_t>(length, kTitleWidth));
            if (source.tryRead(data, text, width))
                title = titleOf(text, width);
        } else if (!isId(chunk, "DSMP") && !isId(chunk, "PBOD")) {
            break; // not of the module
        }
        pos = data + length;
    }
    if (!mainSong || !song)
        return Verdict::NoModule;
    Extent extent;
    extent.cover(pos);
    return accept(source, start, extent, std::move(title), found);
}

constexpr std::size_t kPsm16HeaderSize = 146;
constexpr std::size_t kPsm16SampleSize = 64;

Verdict checkPsm16(ByteSource& source, std::uint64_t start, FoundModule& found) {
    std::uint8_t header[kPsm16HeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::uint32_t orders = le16(header + 72);
    const std::uint32_t patterns = le16(header + 74);
    const std::uint32_t samples = le16(header + 76);
    const std::uint32_t channels = std::max(le16(header + 78), le16(header + 80));
    if (header[63] != 0x1A || (header[65] != 0x10 && header[65] != 0x01) || header[66] != 0 || (header[64] & 3) != 0 ||
        le16(header + 78) > 32 || le16(header + 80) > 32 || channels == 0 || orders > 256 || patterns > 256 ||
        samples > 256)
        return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    auto lands = [&](std::uint64_t offset) { return offset >= kPsm16HeaderSize && start + offset < fileSize; };
    Extent extent;
    extent.cover(start + kPsm16HeaderSize);

    // A table's offset points just past its id; 4 or less: no table.
    auto table = [&](std::uint32_t offset, const char* id, std::uint64_t size, std::uint64_t& at) {
        at = 0;
        if (offset <= 4)
            return true;
        std::uint8_t magic[4];
        if (!lands(offset - 4) || start + offset + size > fileSize || !source.read(start + offset - 4, magic, 4) ||
            !isId(magic, id))
            return false;
        at = start + offset;
        extent.cover(at + size);
        return true;
    };
    std::uint64_t at = 0;
    if (!table(le32(header + 82), "PORD", orders, at) || !table(le32(header + 86), "PPAN", channels, at))
        return rejection(source);

    std::uint64_t sampleHeaders = 0;
    if (!table(le32(header + 94), "PSAH", std::uint64_t{samples} * kPsm16SampleSize, sampleHeaders) ||
        (samples != 0 && sampleHeaders == 0))
        return rejection(source);
    for (std::uint32_t i = 0; i < samples; ++i) {
        std::uint8_t sample[kPsm16SampleSize];
        if (!source.read(sampleHeaders + i * kPsm16SampleSize, sample, sizeof sample))
            return rejection(source);
        const std::uint64_t length = le32(sample + 48);
        if (length == 0)
            continue;
        const std::uint32_t data = le32(sample + 37);
        if (!lands(data))
            return Verdict::NoModule;
        extent.cover(start + data + length);
    }

    std::uint64_t pos = 0;
    if (!table(le32(header + 90), "PPAT", 0, pos) || (patterns != 0 && pos == 0))
        return rejection(source);
    for (std::uint32_t i = 0; i < patterns; ++i) {
        std::uint8_t size[2];
        if (!source.tryRead(pos, size, sizeof size)) {
            pos += 16 * std::uint64_t{patterns - i};
            break;
        }
        const std::uint64_t length = le16(size);
        pos += length < 4 ? 4 : (length + 15) / 16 * 16;
    }
    extent.cover(pos);

    const std::uint32_t comment = le32(header + 98);
    if (comment != 0) {
        if (!lands(comment))
            return Verdict::NoModule;
        std::uint8_t length[2];
        const bool whole = source.tryRead(start + comment, length, sizeof length);
        extent.cover(start + comment + 2 + (whole ? le16(length) : 0));
    }
    return accept(source, start, extent, titleOf(header + 4, kTitleWidth), found);
}

/// Epic MegaGames' two PSM formats, one row as both are .psm: the chunked one ("PSM " at the
/// start and "FILE" at 8; variant 0) and the older one ("PSM\xFE" at the start; kPsm16Variant).
///
/// Chunked: the chunks (a 4-byte id, a u32 length, the data) after the 12-byte header are walked
/// while their ids are those of the format (TITL, SDFT, SONG, DSMP, PBOD); a candidate is a module
/// when an SDFT chunk says "MAINSONG" and a SONG chunk says uncompressed with one channel or more.
/// It ends after the last of those chunks (the stored size is not used); the title is the TITL
/// chunk's.
///
/// Older: a candidate is a module when its header is sane (0x1A at 63, format version 0x10 or 1,
/// pattern version 0, 1 to 32 channels, at most 256 orders, patterns and samples) and each of its
/// tables that the header points at follows its own id (PORD, PPAN, PSAH, PPAT) past the 146-byte
/// header and lies whole in the file; sample data and the comment must land in the file too. It
/// ends after the last of the tables, the patterns (each padded to 16 bytes) walked one size after
/// the other, the samples' data and the comment.
Verdict checkPsm(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found) {
    return variant == kPsm16Variant ? checkPsm16(source, start, found) : checkChunked(source, start, found);
}

constexpr Signature kSignatures[] = {{"PSM ", 0, 0}, {"PSM\xFE", 0, kPsm16Variant}};

constexpr std::string_view kFuzzTokens[] = {"FILE", "SDFT", "MAINSONG", "TITL", "DSMP",
                                            "PBOD", "PORD", "PPAN",     "PSAH", "PPAT"};

} // namespace

constexpr ModuleFormat kPsmFormat{
    .name = "PSM",
    .longName = "Epic MegaGames MASI",
    .kindName = "psm",
    .extension = ".psm",
    .codePage = CodePage::Cp437,
    .titleWidth = 59, // the older format's field; of the chunked one's TITL chunk, as many bytes at most
    .signatures = kSignatures,
    .signatureNote = "the first with \"FILE\" at 8",
    .fuzzTokens = kFuzzTokens,
    .check = checkPsm,
    .stripHue = 212,
};

} // namespace zendrow
