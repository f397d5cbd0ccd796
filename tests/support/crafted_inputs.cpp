/*
 * Builds inputs of a requested size, filled with many candidate module headers of one tracker
 * format whose counts, offsets or lengths lead into large structures. These are long runs of
 * patterns or tracks, big sample or instrument tables, or chains of chunks. Most builders work in
 * groups: a row of candidates, then a run that every candidate of the group points into, repeated
 * while room is left, with offsets taken from each candidate's own start. The local writers are
 * little-endian and write through operator[] and memcpy without checks, so each builder's loop
 * bounds are what keep writes within size.
 */
#include "tests/support/crafted_inputs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tests/support/module_builder.h"

namespace zendrow::test {

namespace {

// Low byte first; operator[] checks nothing, so at + 1 must lie within the string.
void put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// 0x11223344 is stored as 44 33 22 11.
void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Copies exactly text.size() bytes, with no terminator or padding.
void putText(Bytes& bytes, std::size_t at, std::string_view text) {
    std::memcpy(bytes.data() + at, text.data(), text.size());
}

// The sample count of each full IT candidate; its offset table takes 4 * 3999 = 15996 bytes after
// the 0xC0-byte header.
constexpr std::uint32_t kItSamples = 3999;

void putItHeader(Bytes& bytes, std::size_t at, std::uint16_t samples) {
    putText(bytes, at, "IMPMCrafted");
    put16(bytes, at + 0x24, samples);
}

} // namespace

// Units of 606250 bytes: 16188 of header and table, 319920 of sample headers, 262144 for one
// sample's empty blocks and 7998 for the later samples' starts.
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
            // With sharedData every sample's data starts at the same offset; otherwise sample i
            // starts 2 * i bytes later.
            put32(bytes, start + header + 0x48, static_cast<std::uint32_t>(data + (sharedData ? 0 : 2 * i)));
        }
    }
    return bytes;
}

// Writes IT candidates every 16640 bytes, which leaves room for their 16188 bytes of header and
// table; all 3999 offsets of each lead to the two sample headers in the last 160 bytes.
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
        // Offsets are taken from each candidate's start, so every table reaches the same two
        // headers. Entries 0 to 3997 name the empty header, and only entry 3998 names the one
        // claiming data.
        for (std::uint32_t i = 0; i < kItSamples; ++i)
            put32(bytes, start + 0xC0 + 4 * i, static_cast<std::uint32_t>((i + 1 < kItSamples ? empty : bad) - start));
    }
    return bytes;
}

// Writes S3M candidates 608 bytes apart in groups, each group followed by a run of 0xFF bytes
// where every candidate's 256 pattern paragraphs land 16 bytes apart. Only the candidates' own
// bytes are zeroed.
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

// Places one block of XM instruments at the end and, before it, a candidate every 96 bytes whose
// single pattern header has a length that reaches that block.
Bytes craftedXmInstruments(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t instrument = 33 + 256 * 18;
    // With room for 256 instruments (1188096 bytes) and one 96-byte candidate, the block fills the
    // end; otherwise it starts at size / 2. A size of 2000000 puts it at 811904.
    const std::size_t shared = size >= 256 * instrument + 96 ? size - 256 * instrument : size / 2;
    const std::size_t instruments = (size - shared) / instrument;
    for (std::size_t i = 0; i < instruments; ++i) {
        const std::size_t at = shared + i * instrument;
        put32(bytes, at, 33);
        // Each instrument's 33 bytes and 256 sample headers of 18 bytes fill its 4641-byte slot
        // exactly; the last instrument counts one header more than its slot holds.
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

// Each start that is a multiple of 4 finds the tag at its offset 1080, which is itself a multiple
// of 4.
Bytes craftedModTags(std::size_t size) {
    return repeated("M.K.", size);
}

// Keeps a 16384-byte table at the end and, before it, one MTM candidate per track count. Each
// candidate is placed so that its header, its orders and its 192-byte tracks end where the table
// begins.
Bytes craftedMtmPatterns(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t tableSize = 256 * 64;
    const std::size_t table = size - tableSize;
    put16(bytes, size - 2, 0xFFFF);
    // The table lies 66 + 128 bytes and the tracks past each start, and each track is 192 bytes.
    for (std::size_t tracks = 1; 66 + 128 + 192 * tracks <= table; ++tracks) {
        // A size of 20000 puts the table at 3616, and track counts 1 to 17 give starts from 3230
        // down to 158.
        const std::size_t start = table - 66 - 128 - 192 * tracks;
        putText(bytes, start, "MTM\x10");
        put16(bytes, start + 24, static_cast<std::uint16_t>(tracks));
        bytes[start + 26] = '\xFF'; // 256 patterns
        bytes[start + 32] = 64;
        bytes[start + 33] = 4;
    }
    return bytes;
}

// Every multiple of 4 starts with "if". The 669 builder writes the sample and pattern counts at
// 110 and 111, which fall 2 and 3 past a multiple of 4, so each candidate reads 1 sample and 1
// pattern.
Bytes crafted669Headers(std::size_t size) {
    return repeated(Bytes("if\x01\x01", 4), size);
}

// Writes STM candidates back to back every 1168 bytes; their sample headers and orders stay zero.
Bytes craftedStmPatterns(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t unit = 48 + 31 * 32 + 128; // header, sample headers, orders
    for (std::size_t start = 0; start + unit <= size; start += unit) {
        putText(bytes, start, "Crafted");
        putText(bytes, start + 20, "!Scream!\x1a\x02\x02\x15\x60\x40\x40");
    }
    return bytes;
}

// Follows the S3M layout with 256-byte units and up to 1024 per group, each candidate pointing 64
// pattern paragraphs into the run.
Bytes craftedStxPatterns(std::size_t size) {
    Bytes bytes(size, '\xFF');
    const std::size_t unit = 256; // header, pattern table at 64, one order at 224
    // A size of 4096 gives a 2048-byte group of 8 units and a 2048-byte run, so candidate 0's
    // pointers go from paragraph 128 to 191.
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

// Writes ULT candidates back to back every 434 bytes; the zero sample count at 48 puts the 256
// orders straight after it.
Bytes craftedUltTracks(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t unit = 48 + 1 + 256 + 2 + 127; // header, sample count, orders, counts, panning
    for (std::size_t start = 0; start + unit <= size; start += unit) {
        putText(bytes, start, "MAS_UTrack_V004Crafted");
        // The count bytes after the orders get 126 and 0xFF; the unit holds 127 bytes of panning,
        // one more than the first count.
        bytes[start + 48 + 1 + 256] = 126;
        bytes[start + 48 + 1 + 257] = '\xFF';
    }
    return bytes;
}

// Follows the S3M layout with 688-byte units of 43 paragraphs each: 608 bytes of header, a zeroed
// 80-byte sample header, and 128 pattern pointers at 352 that point into the run.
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

// Places 256 sample headers of 62 bytes at the end and a GDM candidate every 160 bytes before
// them. Each candidate's offsets at 118, 123 and 128 all lead to those headers; a size of 100000
// puts them at 84128.
Bytes craftedGdmSamples(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t unit = 160;
    const std::size_t headers = size - 256 * 62; // the sample headers every candidate shares
    for (std::size_t start = 0; start + unit <= headers; start += unit) {
        putText(bytes, start,
                "GDM\xFE"
                "Crafted");
        putText(bytes, start + 68, "\r\n\x1aGMFS\x01");
        bytes[start + 116] = 1;
        put32(bytes, start + 118, static_cast<std::uint32_t>(headers - start));
        put32(bytes, start + 123, static_cast<std::uint32_t>(headers - start));
        put32(bytes, start + 128, static_cast<std::uint32_t>(headers - start));
        put32(bytes, start + 132, 0xFFFFFFF0);
        bytes[start + 136] = static_cast<char>(0xFF);
    }
    for (std::size_t i = 0; i < 256; ++i)
        bytes[headers + 62 * i + 45] = 1; // one byte of data each
    return bytes;
}

// Writes groups of 60 IMF candidates 1024 bytes apart, then up to 255 instruments of 16704 bytes.
// Each instrument has 255 at 378, matching its 255 slots of 64 bytes, except the last, which has
// 256.
Bytes craftedImfInstruments(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t stride = 1024;
    const std::size_t candidates = 60;
    const std::size_t runAt = candidates * stride + 832; // within a pattern length's reach of every candidate
    const std::size_t instrument = 384 + 255 * 64;
    for (std::size_t group = 0; group + runAt + instrument <= size;) {
        const std::size_t instruments = std::min<std::size_t>(255, (size - group - runAt) / instrument);
        const std::size_t run = group + runAt;
        for (std::size_t i = 0; i < instruments; ++i)
            put16(bytes, run + i * instrument + 378, i + 1 < instruments ? 255 : 256);
        for (std::size_t start = group; start < group + candidates * stride; start += stride) {
            putText(bytes, start, "Crafted");
            put16(bytes, start + 34, 1);
            put16(bytes, start + 36, static_cast<std::uint16_t>(instruments));
            bytes[start + 49] = 125;
            bytes[start + 51] = 48;
            putText(bytes, start + 60, "IM10");
            // The pattern's length reaches the instruments: 62272 - 832 = 61440 for the group's
            // first candidate, and 1024 for its last, at 60416.
            put16(bytes, start + 832, static_cast<std::uint16_t>(run - (start + 832)));
        }
        group = run + instruments * instrument;
    }
    return bytes;
}

// Writes an AMF candidate every 256 bytes, but only where 2 * 65535 + 256 bytes follow its first
// 144 bytes, so a single candidate needs at least 131470 bytes.
Bytes craftedAmfTracks(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t map = 41 + 32 + 2 + 4 + 65; // header, panning, tempo, one order, one sample header
    for (std::size_t start = 0; start + map + 2 * 65535 + 256 <= size; start += 256) {
        putText(bytes, start,
                "AMF\x0e"
                "Crafted");
        bytes[start + 36] = 1;
        bytes[start + 37] = 1;
        put16(bytes, start + 38, 0xFFFF);
        bytes[start + 40] = 1;
        bytes[start + map - 65] = 1;
        bytes[start + map - 65 + 46] = 1;
        bytes[start + map - 65 + 50] = 1;
    }
    return bytes;
}

// Each "PSM " at 8 says FILE at 16 and is followed, at every later multiple of 20, by a 12-byte
// DSMP chunk, so a chunk walk from any candidate crosses every later unit.
Bytes craftedPsmChunks(std::size_t size) {
    Bytes bytes(size, '\0');
    for (std::size_t at = 0; at + 20 <= size; at += 20) {
        putText(bytes, at, "DSMP");
        put32(bytes, at + 4, 12);
        putText(bytes, at + 8, "PSM ");
        putText(bytes, at + 16, "FILE");
    }
    return bytes;
}

// Each 212-byte PATT chunk holds a RIFF DSMF candidate whose SONG chunk ends at 220, where the
// next unit's PATT begins, and so on to the end.
Bytes craftedDsmChunks(std::size_t size) {
    Bytes bytes(size, '\0');
    for (std::size_t at = 0; at + 220 <= size; at += 220) {
        putText(bytes, at, "PATT");
        put32(bytes, at + 4, 212);
        putText(bytes, at + 8, "RIFF");
        put32(bytes, at + 12, 0xFFFFFFF0);
        putText(bytes, at + 16,
                "DSMF"
                "SONG");
        put32(bytes, at + 24, 192);
        putText(bytes, at + 28, "Crafted");
        put16(bytes, at + 28 + 40, 256);
    }
    return bytes;
}

// Writes 162-byte units: the signature and a version byte, then an IN chunk whose 91 bytes from 11
// hold the name, then two-letter IDs every 6 bytes from 102, each with a zero length.
Bytes craftedMdlChunks(std::size_t size) {
    Bytes bytes(size, '\0');
    const char* ids[] = {"ME", "PA", "PN", "TR", "II", "VE", "PE", "FE", "IS", "SA", "IN"};
    for (std::size_t at = 0; at + 162 <= size; at += 162) {
        putText(bytes, at,
                "DMDL\x11"
                "IN");
        put32(bytes, at + 7, 91);
        putText(bytes, at + 11, "Crafted");
        for (std::size_t i = 0; i < 11; ++i)
            putText(bytes, at + 102 + 6 * i, ids[i]);
    }
    return bytes;
}

// Writes groups of up to 256 MT2 candidates of 388 bytes whose last 4 bytes skip to the group's
// run. The run holds 6 bytes per pattern and 18396 more, with 0x7FFFFFFF at its end.
Bytes craftedMt2Patterns(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t unit = 126 + 256 + 2 + 4; // header, orders, drum size, extra data size
    const std::size_t slots = 511 * 36;
    const std::size_t patterns = size / 2 > slots ? std::min<std::size_t>(65535, (size / 2 - slots) / 6) : 0;
    const std::size_t run = 6 * patterns + slots;
    // Groups of candidates, each group followed by the run its candidates walk.
    for (std::size_t group = 0; group + unit + run <= size;) {
        const std::size_t candidates = std::min<std::size_t>(256, (size - run - group) / unit);
        const std::size_t runAt = group + candidates * unit;
        put32(bytes, runAt + run - 4, 0x7FFFFFFF);
        for (std::size_t start = group; start < runAt; start += unit) {
            putText(bytes, start, "MT20");
            put16(bytes, start + 8, 0x0203);
            put16(bytes, start + 110, static_cast<std::uint16_t>(patterns));
            put16(bytes, start + 112, 4);
            put32(bytes, start + unit - 4, static_cast<std::uint32_t>(runAt - (start + unit)));
        }
        group = runAt + run;
    }
    return bytes;
}

// Each candidate's length at 8 counts the bytes from it to the end, and its packed length at 16 is
// that less 24, so its body spans every later candidate. Start 26 of 100 gives 74 and 50.
Bytes craftedJ2bBodies(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t unit = 24 + 2;
    for (std::size_t start = 0; start + unit <= size; start += unit) {
        putText(bytes, start, "MUSE\xde\xad\xba\xbe");
        const auto packed = static_cast<std::uint32_t>(size - start - 24);
        put32(bytes, start + 8, packed + 24);
        put32(bytes, start + 12, 0x12345678);
        put32(bytes, start + 16, packed);
        put32(bytes, start + 20, 1000);
        putText(bytes, start + 24, "\x78\x9c");
    }
    return bytes;
}

// Writes groups of OKT candidates of 110 bytes, each a chain of song chunks ending in a PBOD whose
// body spans the later candidates. The body reaches the run of empty PBODs every 8 bytes, which is
// closed by an empty CMOD.
Bytes craftedOktChunks(std::size_t size) {
    Bytes bytes(size, '\0');
    auto chunk = [&](std::size_t at, std::string_view id, std::uint32_t length) {
        putText(bytes, at, id);
        for (int i = 0; i < 4; ++i)
            bytes[at + 4 + static_cast<std::size_t>(i)] = static_cast<char>(length >> (24 - 8 * i));
        return at + 8 + length;
    };
    const std::size_t unit = 8 + 16 + 40 + 3 * 10 + 8 + 8; // signature, song chunks, a pattern's header
    const std::size_t run = std::min<std::size_t>(size / 2, 256 * 1024) / 8 * 8;
    for (std::size_t group = 0; group + unit + run <= size;) {
        // A size of 4000 gives a 2000-byte run and 18 candidates, which put the run at 1980, so
        // candidate 0's PBOD at 102 is 1870 bytes long.
        const std::size_t runAt = group + std::min<std::size_t>(256, (size - run - group) / unit) * unit;
        for (std::size_t at = runAt; at + 8 < runAt + run; at += 8)
            chunk(at, "PBOD", 0);
        chunk(runAt + run - 8, "CMOD", 0);
        for (std::size_t start = group; start < runAt; start += unit) {
            putText(bytes, start, "OKTASONG");
            std::size_t at = chunk(start + 8, "CMOD", 8);
            at = chunk(at, "SAMP", 32);
            at = chunk(at, "SPEE", 2);
            at = chunk(at, "SLEN", 2);
            at = chunk(at, "PLEN", 2);
            at = chunk(at, "PATT", 0);
            chunk(at, "PBOD", static_cast<std::uint32_t>(runAt - (at + 8)));
        }
        group = runAt + run;
    }
    return bytes;
}

// Writes groups of MMD1 candidates of 840 bytes, then a block table, then a run in which every
// even offset reads as a block header.
Bytes craftedMedBlocks(std::size_t size) {
    Bytes bytes(size, '\0');
    auto putBe32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    };
    const std::size_t unit = 52 + 63 * 8 + 284; // header and song
    const std::size_t blocks = std::min<std::size_t>(0x7FFF, size / 16);
    for (std::size_t group = 0;;) {
        const std::size_t room = size - std::min(size, group + 4 * blocks + 16);
        // Each candidate needs 840 bytes of header and 840 of run; a size of 100000 gives 6250
        // blocks, a room of 74984 and 44 candidates.
        const std::size_t candidates = std::min<std::size_t>(256, room / (2 * unit));
        if (candidates == 0)
            break;
        const std::size_t table = group + candidates * unit;
        const std::size_t run = table + 4 * blocks; // block headers of 1 track and 2 rows at every even offset
        const std::size_t end = run + candidates * unit + 16;
        for (std::size_t at = run; at + 1 < end; at += 2)
            bytes[at + 1] = 1;
        // All but the last entry hold run - group. Read from candidate k at group + 840k, that
        // lands at run + 840k, so each candidate reads its blocks at its own place in the run.
        for (std::size_t i = 0; i + 1 < blocks; ++i)
            putBe32(table + 4 * i, static_cast<std::uint32_t>(run - group));
        for (std::size_t start = group; start < table; start += unit) {
            putText(bytes, start, "MMD1");
            putBe32(start + 4, static_cast<std::uint32_t>(end - start));
            putBe32(start + 8, 52);
            putBe32(start + 16, static_cast<std::uint32_t>(table - start));
            bytes[start + 52 + 504] = static_cast<char>(blocks >> 8);
            bytes[start + 52 + 505] = static_cast<char>(blocks & 0xFF);
        }
        group = end;
    }
    return bytes;
}

// Writes groups of up to 256 DBM candidates of 40 bytes, then a run of zeroed 6-byte pattern
// headers that each candidate's PATT chunk and first pattern reach.
Bytes craftedDbmPatterns(std::size_t size) {
    Bytes bytes(size, '\0');
    auto putBe32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    };
    const std::size_t unit = 8 + 18 + 8 + 6; // header, INFO, PATT's header, the first pattern's header
    const std::size_t patterns = std::min<std::size_t>(65535, size / 2 / 6);
    const std::size_t run = 6 * (patterns - 1);
    for (std::size_t group = 0;;) {
        const std::size_t candidates = std::min<std::size_t>(256, (size - std::min(size, group + run)) / unit);
        if (candidates == 0)
            break;
        const std::size_t runAt = group + candidates * unit;
        for (std::size_t start = group; start < runAt; start += unit) {
            putText(bytes, start, "DBM0");
            putText(bytes, start + 8, "INFO");
            putBe32(start + 12, 10);
            bytes[start + 16 + 6] = static_cast<char>(patterns >> 8);
            bytes[start + 16 + 7] = static_cast<char>(patterns & 0xFF);
            bytes[start + 16 + 9] = 4;
            // The chunk holds all but the last pattern header; the first pattern's rows reach to the run.
            putText(bytes, start + 26, "PATT");
            putBe32(start + 30, static_cast<std::uint32_t>(runAt + run - 6 - (start + 34)));
            // A size of 60000 gives 5000 patterns and a 29994-byte run at 10240, so candidate 0's
            // PATT is 40194 bytes long and its first pattern 10200.
            putBe32(start + 36, static_cast<std::uint32_t>(runAt - (start + 40)));
        }
        group = runAt + run;
    }
    return bytes;
}

// Writes groups of up to 64 FAR candidates of 869 bytes, whose header length at 47 skips to the
// shared block. That block holds 8 bytes of 0xFF, one bit for each of the 64 sample headers of 48
// bytes that follow.
Bytes craftedFarSamples(std::size_t size) {
    Bytes bytes(size, '\0');
    constexpr std::size_t unit = 98 + 771;      // header and order header, no song text
    constexpr std::size_t shared = 8 + 64 * 48; // the map of samples and every sample's header
    constexpr std::size_t candidates = 64;      // each within a header's reach (64 KiB) of the shared part
    for (std::size_t group = 0; group + unit + shared <= size; group += candidates * unit + shared) {
        const std::size_t count = std::min(candidates, (size - group - shared) / unit);
        const std::size_t sharedAt = group + count * unit;
        for (std::size_t start = group; start < sharedAt; start += unit) {
            putText(bytes, start, "FAR\xFE");
            putText(bytes, start + 4, "Crafted");
            putText(bytes, start + 44, "\r\n\x1A");
            put16(bytes, start + 47, static_cast<std::uint16_t>(sharedAt - start)); // no patterns
        }
        std::memset(bytes.data() + sharedAt, 0xFF, 8);
        put32(bytes, sharedAt + 8 + 63 * 48 + 32, 0x10001);
    }
    return bytes;
}

// craftedItSamples also takes a defaulted second argument, so a lambda gives it the one-argument
// form the other builders have.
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
        {"gdm_samples", craftedGdmSamples},
        {"imf_instruments", craftedImfInstruments},
        {"amf_tracks", craftedAmfTracks},
        {"psm_chunks", craftedPsmChunks},
        {"dsm_chunks", craftedDsmChunks},
        {"mdl_chunks", craftedMdlChunks},
        {"mt2_patterns", craftedMt2Patterns},
        {"j2b_bodies", craftedJ2bBodies},
        {"okt_chunks", craftedOktChunks},
        {"med_blocks", craftedMedBlocks},
        {"dbm_patterns", craftedDbmPatterns},
        {"far_samples", craftedFarSamples},
    };
}

} // namespace zendrow::test
