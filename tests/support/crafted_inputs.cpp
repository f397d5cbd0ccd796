#include "tests/support/crafted_inputs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tests/support/module_builder.h"

namespace zendrow::test {

namespace {

void put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

void putText(Bytes& bytes, std::size_t at, std::string_view text) {
    std::memcpy(bytes.data() + at, text.data(), text.size());
}

constexpr std::uint32_t kItSamples = 3999;

void putItHeader(Bytes& bytes, std::size_t at, std::uint16_t samples) {
    putText(bytes, at, "IMPMCrafted");
    put16(bytes, at + 0x24, samples);
}

} // namespace

Bytes craftedItSamples(std::size_t size, bool sharedData) {
    Bytes bytes(size, '\0');
    // header, table, sample headers, then the run of empty blocks a sample walks: 2^32 / 0x8000
    // blocks of 2 bytes, plus room for the later samples' starts.
    const std::size_t headers = 0xC0 + 4 * kItSamples;
    const std::size_t run = 80 * kItSamples;
    const std::size_t unit = headers + run + 2 * 131072 + 2 * kItSamples;
    for (std::size_t start = 0; start + 0xC0 + 4 * 16 + 80 * 16 + 64 <= size; start += unit) {
        const std::size_t room = std::min(unit, size - start);
        // Fewer samples when the file is too small for them all.
        const auto samples = static_cast<std::uint32_t>(room == unit ? kItSamples : (room - 0xC0) / 200);
        putItHeader(bytes, start, static_cast<std::uint16_t>(samples));
        const std::size_t firstHeader = 0xC0 + 4 * samples;
        const std::size_t data = firstHeader + 80 * samples;
        for (std::uint32_t i = 0; i < samples; ++i) {
            const std::size_t header = firstHeader + 80 * i;
            put32(bytes, start + 0xC0 + 4 * i, static_cast<std::uint32_t>(header));
            putText(bytes, start + header, "IMPS");
            bytes[start + header + 0x12] = 1 | 8; // with data, compressed, 8-bit
            put32(bytes, start + header + 0x30, 0xFFFFFFFF);
            put32(bytes, start + header + 0x48, static_cast<std::uint32_t>(data + (sharedData ? 0 : 2 * i)));
        }
    }
    return bytes;
}

Bytes craftedItTables(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t unit = 16 * 1024 + 256;
    const std::size_t empty = size - 160; // the sample every candidate shares
    const std::size_t bad = size - 80;    // its data lies before its module
    putText(bytes, empty, "IMPS");
    putText(bytes, bad, "IMPS");
    bytes[bad + 0x12] = 1;
    put32(bytes, bad + 0x30, 1);
    for (std::size_t start = 0; start + unit <= empty; start += unit) {
        putItHeader(bytes, start, static_cast<std::uint16_t>(kItSamples));
        for (std::uint32_t i = 0; i < kItSamples; ++i)
            put32(bytes, start + 0xC0 + 4 * i, static_cast<std::uint32_t>((i + 1 < kItSamples ? empty : bad) - start));
    }
    return bytes;
}

Bytes craftedS3mPatterns(std::size_t size) {
    Bytes bytes(size, '\xFF');
    const std::size_t unit = 608; // 38 paragraphs: header and 256 pattern pointers
    // A group of candidates, then the run their patterns start in: within the 1 MiB a pointer reaches.
    const std::size_t group = std::max<std::size_t>(unit, std::min<std::size_t>(512, size / 2 / unit) * unit);
    const std::size_t run = std::min<std::size_t>(size / 2, 256 * 1024) / 16 * 16;
    for (std::size_t groupStart = 0; groupStart < size; groupStart += group + run) {
        for (std::size_t start = groupStart; start < groupStart + group && start + unit <= size; start += unit) {
            std::memset(bytes.data() + start, 0, unit);
            putText(bytes, start, "Crafted");
            bytes[start + 0x1C] = 0x1A;
            bytes[start + 0x1D] = 16;
            put16(bytes, start + 0x24, 256);
            putText(bytes, start + 44, "SCRM");
            for (std::size_t i = 0; i < 256; ++i)
                put16(bytes, start + 0x60 + 2 * i,
                      static_cast<std::uint16_t>((groupStart + group + 16 * i - start) / 16));
        }
    }
    return bytes;
}

Bytes craftedXmInstruments(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t instrument = 33 + 256 * 18;
    const std::size_t shared = size >= 256 * instrument + 96 ? size - 256 * instrument : size / 2;
    const std::size_t instruments = (size - shared) / instrument;
    for (std::size_t i = 0; i < instruments; ++i) {
        const std::size_t at = shared + i * instrument;
        put32(bytes, at, 33);
        put16(bytes, at + 27, static_cast<std::uint16_t>(i + 1 < instruments ? 256 : 257));
        put32(bytes, at + 29, 18);
    }
    for (std::size_t start = 0; start + 96 <= shared; start += 96) {
        putText(bytes, start, "Extended Module: Crafted");
        bytes[start + 37] = 0x1A;
        put16(bytes, start + 58, 0x0104);
        put32(bytes, start + 60, 20);
        put16(bytes, start + 68, 4);
        put16(bytes, start + 70, 1);
        put16(bytes, start + 72, static_cast<std::uint16_t>(instruments));
        put32(bytes, start + 80, static_cast<std::uint32_t>(shared - (start + 80))); // the pattern's header length
    }
    return bytes;
}

Bytes craftedModTags(std::size_t size) {
    return repeated("M.K.", size);
}

Bytes craftedMtmPatterns(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t tableSize = 256 * 64;
    const std::size_t table = size - tableSize;
    put16(bytes, size - 2, 0xFFFF);
    // The table lies 66 + 128 bytes and the tracks past each start, and each track is 192 bytes.
    for (std::size_t tracks = 1; 66 + 128 + 192 * tracks <= table; ++tracks) {
        const std::size_t start = table - 66 - 128 - 192 * tracks;
        putText(bytes, start, "MTM\x10");
        put16(bytes, start + 24, static_cast<std::uint16_t>(tracks));
        bytes[start + 26] = '\xFF'; // 256 patterns
        bytes[start + 32] = 64;
        bytes[start + 33] = 4;
    }
    return bytes;
}

Bytes crafted669Headers(std::size_t size) {
    return repeated(Bytes("if\x01\x01", 4), size);
}

Bytes craftedStmPatterns(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t unit = 48 + 31 * 32 + 128; // header, sample headers, orders
    for (std::size_t start = 0; start + unit <= size; start += unit) {
        putText(bytes, start, "Crafted");
        putText(bytes, start + 20, "!Scream!\x1a\x02\x02\x15\x60\x40\x40");
    }
    return bytes;
}

Bytes craftedStxPatterns(std::size_t size) {
    Bytes bytes(size, '\xFF');
    const std::size_t unit = 256; // header, pattern table at 64, one order at 224
    const std::size_t group = std::max<std::size_t>(unit, std::min<std::size_t>(1024, size / 2 / unit) * unit);
    const std::size_t run = std::min<std::size_t>(size / 2, 256 * 1024) / 16 * 16;
    for (std::size_t groupStart = 0; groupStart < size; groupStart += group + run) {
        for (std::size_t start = groupStart; start < groupStart + group && start + unit <= size; start += unit) {
            std::memset(bytes.data() + start, 0, unit);
            putText(bytes, start, "Crafted");
            putText(bytes, start + 20, "!Scream!");
            put16(bytes, start + 28, 64);
            put16(bytes, start + 32, 4);  // the pattern table at 64
            put16(bytes, start + 34, 4);  // no samples
            put16(bytes, start + 36, 12); // the channels at 192, the order at 224
            bytes[start + 42] = 64;
            put32(bytes, start + 44, 1);
            put16(bytes, start + 48, 64);
            put16(bytes, start + 52, 1);
            putText(bytes, start + 60, "SCRM");
            for (std::size_t i = 0; i < 64; ++i)
                put16(bytes, start + 64 + 2 * i,
                      static_cast<std::uint16_t>((groupStart + group + 16 * i - start) / 16));
        }
    }
    return bytes;
}

Bytes craftedUltTracks(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t unit = 48 + 1 + 256 + 2 + 127; // header, sample count, orders, counts, panning
    for (std::size_t start = 0; start + unit <= size; start += unit) {
        putText(bytes, start, "MAS_UTrack_V004Crafted");
        bytes[start + 48 + 1 + 256] = 126;
        bytes[start + 48 + 1 + 257] = '\xFF';
    }
    return bytes;
}

Bytes craftedPtmPatterns(std::size_t size) {
    Bytes bytes(size, '\xFF');
    const std::size_t unit = 608 + 80; // header and one empty sample
    const std::size_t group = std::max<std::size_t>(unit, std::min<std::size_t>(512, size / 2 / unit) * unit);
    const std::size_t run = std::min<std::size_t>(size / 2, 256 * 1024) / 16 * 16;
    for (std::size_t groupStart = 0; groupStart < size; groupStart += group + run) {
        for (std::size_t start = groupStart; start < groupStart + group && start + unit <= size; start += unit) {
            std::memset(bytes.data() + start, 0, unit);
            putText(bytes, start, "Crafted");
            bytes[start + 28] = 0x1A;
            put16(bytes, start + 32, 1);
            put16(bytes, start + 34, 1);
            put16(bytes, start + 36, 128);
            put16(bytes, start + 38, 4);
            putText(bytes, start + 44, "PTMF");
            for (std::size_t i = 0; i < 128; ++i)
                put16(bytes, start + 352 + 2 * i,
                      static_cast<std::uint16_t>((groupStart + group + 16 * i - start) / 16));
        }
    }
    return bytes;
}

std::vector<CraftedInput> craftedInputs() {
    return {
        {"it_samples", [](std::size_t size) { return craftedItSamples(size); }},
        {"it_tables", craftedItTables},
        {"s3m_patterns", craftedS3mPatterns},
        {"xm_instruments", craftedXmInstruments},
        {"mod_tags", craftedModTags},
        {"mtm_patterns", craftedMtmPatterns},
        {"669_headers", crafted669Headers},
        {"stm_patterns", craftedStmPatterns},
        {"stx_patterns", craftedStxPatterns},
        {"ult_tracks", craftedUltTracks},
        {"ptm_patterns", craftedPtmPatterns},
    };
}

} // namespace zendrow::test
