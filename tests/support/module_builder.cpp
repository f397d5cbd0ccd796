/*
 * Builds the byte strings that several module builders and tests share: deterministic high-bit
 * filler, repeated patterns, OpenMPT property blocks, ProTracker sample headers, chunk sequences
 * in a chosen order, and containers that place pieces among filler. The filler from junk pads the
 * gaps in containerOf and wraps the near-miss modules that falseSignatures returns. Those
 * near-misses come from the IT, S3M, XM and MOD builders, each patched with one byte or word so
 * that it no longer passes validation.
 */
#include "tests/support/module_builder.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/byte_writer.h"

namespace zendrow::test {

using namespace writer;

Bytes junk(std::size_t size, std::uint32_t seed) {
    Bytes out(size, '\0');
    // The seed is mixed once before the generator runs, so seed 0 still starts from a non-zero
    // state (12345).
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (char& c : out) {
        state = state * 1103515245u + 12345u;
        // The top byte of the state is taken and bit 7 is forced on, so every byte lies in 0x80 to
        // 0xFF.
        c = static_cast<char>(0x80 | (state >> 24));
    }
    return out;
}

Bytes repeated(std::string_view pattern, std::size_t size) {
    Bytes out(size, '\0');
    // An empty pattern leaves the zeros, which also avoids a modulo by zero.
    if (!pattern.empty())
        for (std::size_t i = 0; i < size; ++i)
            out[i] = pattern[i % pattern.size()];
    return out;
}

Bytes openMptProperties(const std::vector<PropertyEntry>& instrumentEntries, int instruments,
                        const std::vector<PropertyEntry>& songEntries) {
    Bytes out = "XTPM";
    for (const PropertyEntry& entry : instrumentEntries) {
        // The size field holds one instrument's value size, and the value is then written once per
        // instrument. For example, a 2-byte value with 3 instruments gives the code, u16 2, then 6
        // bytes.
        out += entry.code + u16le(static_cast<std::uint16_t>(entry.value.size()));
        for (int i = 0; i < instruments; ++i)
            out += entry.value;
    }
    // "STPM" is written even when there are no song entries.
    out += "STPM";
    for (const PropertyEntry& entry : songEntries)
        out += entry.code + u16le(static_cast<std::uint16_t>(entry.value.size())) + entry.value;
    return out;
}

// --- ProTracker's samples ----------------------------------------------------------------------

void putProTrackerSamples(Bytes& out, const std::vector<std::uint16_t>& words) {
    for (std::size_t i = 0; i < 31; ++i) {
        // Header i starts at 20 + 30i, so the 31st header (i = 30) sits at 920 and ends at 950.
        const std::size_t at = 20 + 30 * i;
        // Slots past the given words get length 0 and keep a blank name.
        const std::uint16_t length = i < words.size() ? words[i] : 0;
        if (length != 0)
            putText(out, at, "Sample " + std::to_string(i + 1), 22);
        putBe16(out, at + 22, length);
        // Within a header, the length is at +22, the volume 64 at +25 and the loop length 1 at
        // +28.
        put8(out, at + 25, 64);
        putBe16(out, at + 28, 1); // no loop
    }
}

// --- Chunks -------------------------------------------------------------------------------------

Bytes storeChunks(const std::vector<StoredChunk>& chunks, const std::vector<std::string>& order) {
    Bytes out;
    // Ids are taken in the order the list gives them, and chunks that share an id keep their input
    // order. An id listed but absent adds nothing, and an id listed twice stores its chunks twice.
    for (const std::string& id : order)
        for (const StoredChunk& chunk : chunks)
            out += chunk.id == id ? chunk.bytes : Bytes();
    // Chunks whose id is not listed follow in input order.
    for (const StoredChunk& chunk : chunks)
        if (std::find(order.begin(), order.end(), chunk.id) == order.end())
            out += chunk.bytes;
    return out;
}

// --- Containers ----------------------------------------------------------------------------------

Bytes containerOf(const std::vector<Placed>& pieces, std::size_t size, std::uint32_t seed) {
    Bytes out = junk(size, seed);
    std::size_t end = 0;
    for (const Placed& piece : pieces) {
        // Pieces must come sorted by offset. A piece may start exactly where the previous one
        // ended, but it may not overlap it or run past size.
        if (piece.offset < end || piece.offset + piece.bytes.size() > size)
            throw std::invalid_argument("container pieces overlap or do not fit");
        out.replace(piece.offset, piece.bytes.size(), piece.bytes);
        end = piece.offset + piece.bytes.size();
    }
    return out;
}

std::vector<Bytes> falseSignatures() {
    std::vector<Bytes> out;
    // IT: too many instruments; then a sane count but a sample header pointer into the header.
    Bytes it = "IMPM" + junk(0xC0 + 64, 2);
    put16(it, 0x20, 2);
    put16(it, 0x22, 300);
    put16(it, 0x24, 0);
    put16(it, 0x26, 0);
    out.push_back(it);
    // The second IT variant reuses the first buffer, so it keeps that buffer's junk and the count
    // at 0x20.
    put16(it, 0x22, 0);
    put16(it, 0x24, 1);
    put32(it, 0xC0 + 2, 0x10);
    out.push_back(it);
    // S3M: the signature with junk around it, then with a wrong type byte.
    out.push_back(junk(44, 3) + "SCRM" + junk(100, 4));
    Bytes s3m = buildS3m({.title = "Not a song"});
    put8(s3m, 0x1D, 17);
    out.push_back(s3m);
    // XM: an older version, and the 0x1A missing.
    Bytes xm = buildXm({.title = "Old"});
    put16(xm, 58, 0x0103);
    out.push_back(xm);
    xm = buildXm({.title = "No EOF mark"});
    put8(xm, 37, 0x20);
    out.push_back(xm);
    // MOD: a tag after junk; an order of 128; a sample volume of 65; a finetune of 16.
    out.push_back(junk(1080, 5) + "M.K." + junk(64, 6));
    Bytes mod = buildMod({.title = "Bad order", .channels = 8});
    // This is the last of the 128 order entries, which start at 952.
    put8(mod, 952 + 127, 128);
    out.push_back(mod);
    mod = buildMod({.title = "Too loud", .channels = 12});
    put8(mod, 20 + 25, 65);
    out.push_back(mod);
    mod = buildMod({.title = "Detuned", .tag = "FLT4"});
    // This is the second sample header's byte at +24 (20 + 30 + 24).
    put8(mod, 20 + 30 + 24, 16);
    out.push_back(mod);
    return out;
}

} // namespace zendrow::test
