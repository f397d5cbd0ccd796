#include "engine/formats/module_formats.h"

#include <unordered_map>
#include <vector>

#include "engine/formats/s3m_rows.h"

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 0x60;
constexpr std::size_t kInstrumentSize = 80;

/// Scream Tracker 3: "SCRM" 44 bytes in, with 0x1A and type 16 at 0x1C.
///
/// A candidate is a module when its header is sane (at most 256 orders, instruments and patterns),
/// its tables and panning table lie in the file and every instrument it points at (80 bytes) lies
/// whole in the file; every pointer that is followed (instruments, patterns, the data of PCM
/// instruments with data) must land inside the file and past the 96-byte header. Empty pointers
/// (0) and AdLib or empty instruments' data are not followed.
///
/// The module ends just after the last of its structures: header, tables, panning table,
/// instruments, sample data, and patterns walked row by row (the stored length is not trusted);
/// rows cut by the file's end count one byte each as missing.
Verdict checkS3m(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    if (header[0x1C] != 0x1A || header[0x1D] != 16)
        return Verdict::NoModule;
    const std::uint32_t orders = le16(header + 0x20);
    const std::uint32_t instruments = le16(header + 0x22);
    const std::uint32_t patterns = le16(header + 0x24);
    if (orders > 256 || instruments > 256 || patterns > 256)
        return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    auto lands = [&](std::uint64_t offset) { return offset >= kHeaderSize && start + offset < fileSize; };

    Extent extent;
    const std::uint64_t tablesAt = start + kHeaderSize + orders;
    std::vector<std::uint8_t> pointers(2 * std::size_t{instruments + patterns});
    if (!source.read(tablesAt, pointers.data(), pointers.size()))
        return rejection(source);
    const std::uint64_t panning = header[0x35] == 0xFC ? 32 : 0;
    if (tablesAt + pointers.size() + panning > fileSize)
        return Verdict::NoModule;
    extent.cover(tablesAt + pointers.size() + panning);

    const std::uint8_t* pointer = pointers.data();
    for (std::uint32_t i = 0; i < instruments; ++i, pointer += 2) {
        const std::uint64_t at = std::uint64_t{le16(pointer)} * 16;
        if (at == 0)
            continue;
        if (!lands(at))
            return Verdict::NoModule;
        std::uint8_t instrument[kInstrumentSize];
        if (!source.read(start + at, instrument, sizeof instrument))
            return rejection(source);
        extent.cover(start + at + kInstrumentSize);
        const std::uint64_t length = le32(instrument + 0x10);
        if (instrument[0] != 1 || length == 0)
            continue; // no PCM data: an empty slot or an AdLib instrument
        const std::uint64_t data = ((std::uint64_t{instrument[0x0D]} << 16) | le16(instrument + 0x0E)) * 16;
        if (!lands(data))
            return Verdict::NoModule;
        const std::uint8_t flags = instrument[0x1F];
        extent.cover(start + data + length * ((flags & 2) != 0 ? 2 : 1) * ((flags & 4) != 0 ? 2 : 1));
    }

    // Patterns that share their rows share the walk: it is done once.
    std::unordered_map<std::uint64_t, std::uint64_t> walked; // rows' start -> end
    for (std::uint32_t i = 0; i < patterns; ++i, pointer += 2) {
        const std::uint64_t at = std::uint64_t{le16(pointer)} * 16;
        if (at == 0)
            continue; // an empty pattern
        if (!lands(at))
            return Verdict::NoModule;
        auto [known, added] = walked.try_emplace(start + at + 2, 0);
        if (added)
            known->second = s3mRowsEnd(source, start + at + 2);
        extent.cover(known->second);
    }

    return accept(source, start, extent, titleOf(header, 28), found);
}

constexpr Signature kSignatures[] = {{"SCRM", 44, 0}};

constexpr std::string_view kFuzzTokens[] = {"\x1a\x10", "SCRS"};

} // namespace

constexpr ModuleFormat kS3mFormat{
    .name = "S3M",
    .longName = "Scream Tracker 3",
    .kindName = "s3m",
    .extension = ".s3m",
    .codePage = CodePage::Cp437,
    .titleWidth = 28,
    .signatures = kSignatures,
    .fuzzTokens = kFuzzTokens,
    .check = checkS3m,
    .stripHue = 16,
};

} // namespace zendrow
