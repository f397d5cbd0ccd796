/*
 * Builds Allegro 4 datafiles and packfiles in memory for tests. objectsOf writes a big-endian
 * object count, then for each object its properties, an optional NAME property and a chunk holding
 * its stored and unpacked sizes. For FILE objects it recurses into the children. allegroDatafile
 * and allegroPackfile add their magics. The whole datafile, or single chunks, can go through
 * allegroLzss, a greedy hash-chain LZSS encoder. allegroEncrypted works on a finished packfile, so
 * it comes last.
 */
#include "tests/support/allegro_builder.h"

#include <algorithm>
#include <vector>

#include "tests/support/byte_writer.h"

namespace zendrow::test {

namespace {

// The decoder's ring is 4096 bytes and its first write lands at 4078. Matches are at most 18 bytes
// long and reach back no more than 4096 - 18 positions.
constexpr std::size_t kRing = 4096;
constexpr std::size_t kFirstWrite = 4078;
constexpr std::size_t kLongest = 18;
constexpr std::size_t kFarthest = kRing - kLongest;
constexpr std::size_t kCandidates = 64;
constexpr unsigned kHashBits = 15;

std::uint32_t prefixHash(std::string_view data, std::size_t at) {
    const std::uint32_t key = static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at])) << 16 |
                              static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at + 1])) << 8 |
                              static_cast<std::uint8_t>(data[at + 2]);
    // Multiplicative hash of the three bytes at at, keeping the top 15 bits as an index into
    // newest. The caller must ensure at + 3 <= data.size().
    return (key * 2654435761u) >> (32 - kHashBits);
}

Bytes objectsOf(const std::vector<AllegroObject>& objects, std::optional<std::uint32_t> statedCount) {
    Bytes out = u32be(statedCount.value_or(static_cast<std::uint32_t>(objects.size())));
    for (const AllegroObject& object : objects) {
        for (const auto& [type, value] : object.properties)
            out += "prop" + type + u32be(static_cast<std::uint32_t>(value.size())) + value;
        if (!object.name.empty())
            out += "propNAME" + u32be(static_cast<std::uint32_t>(object.name.size())) + object.name;
        // A FILE object's chunk is its children written as a nested count and objects, without the
        // ALL. magic. That chunk can then be packed like any other.
        const Bytes data = object.type == "FILE" ? objectsOf(object.children, {}) : object.data;
        const Bytes stored = object.packed ? allegroLzss(data) : data;
        // A packed chunk stores its unpacked size negated in 32 bits, so 100 bytes become
        // 0xFFFFFF9C. statedUnpacked, when set, replaces either form.
        const std::uint32_t unpacked =
            object.packed ? 0u - static_cast<std::uint32_t>(data.size()) : static_cast<std::uint32_t>(data.size());
        out += object.type + u32be(static_cast<std::uint32_t>(stored.size())) +
               u32be(object.statedUnpacked.value_or(unpacked)) + stored;
    }
    return out;
}

} // namespace

Bytes allegroLzss(std::string_view data) {
    // Chains of earlier positions with the same 3-byte prefix hash, newest first.
    std::vector<std::int64_t> newest(std::size_t{1} << kHashBits, -1);
    std::vector<std::int64_t> older(data.size(), -1);
    const auto remember = [&](std::size_t at) {
        // The last two positions of the input have no full prefix, so they are never chained.
        if (at + 3 > data.size())
            return;
        const std::uint32_t hash = prefixHash(data, at);
        older[at] = newest[hash];
        newest[hash] = static_cast<std::int64_t>(at);
    };
    Bytes out;
    std::size_t flagAt = 0;
    int bit = 8;
    std::size_t at = 0;
    while (at < data.size()) {
        std::size_t bestLength = 0;
        std::size_t bestFrom = 0;
        if (at + 3 <= data.size()) {
            std::int64_t from = newest[prefixHash(data, at)];
            // The walk goes newest first and stops at 64 candidates, at the end of the chain, or
            // at the first source farther than kFarthest, because older entries are farther still.
            for (std::size_t tried = 0; from >= 0 && tried < kCandidates; ++tried, from = older[from]) {
                const auto start = static_cast<std::size_t>(from);
                if (at - start > kFarthest)
                    break;
                std::size_t length = 0;
                const std::size_t most = std::min(kLongest, data.size() - at);
                while (length < most && data[start + length] == data[at + length])
                    ++length;
                if (length > bestLength)
                    bestLength = length, bestFrom = start;
            }
        }
        // A flag byte is reserved as zero before every eight tokens, and its bits are filled from
        // the lowest.
        if (bit == 8) {
            flagAt = out.size();
            out += '\0';
            bit = 0;
        }
        if (bestLength >= 3) {
            // Source 10 becomes ring position 4088 = 0xFF8. It is written as 0xF8 and then 0xF0 |
            // (length - 3), so length 18 puts 15 in the low nibble.
            const std::size_t ring = (kFirstWrite + bestFrom) % kRing;
            out += static_cast<char>(ring & 0xFF);
            out += static_cast<char>((ring >> 4 & 0xF0) | (bestLength - 3));
            // Every covered position is chained, so later matches can start inside this one.
            for (std::size_t k = 0; k < bestLength; ++k)
                remember(at + k);
            at += bestLength;
        } else {
            // A set bit marks a literal, and a match leaves its bit clear.
            out[flagAt] = static_cast<char>(static_cast<std::uint8_t>(out[flagAt]) | 1u << bit);
            out += data[at];
            remember(at);
            ++at;
        }
        ++bit;
    }
    return out;
}

Bytes allegroDatafile(const std::vector<AllegroObject>& objects, std::optional<std::uint32_t> statedCount) {
    return "ALL." + objectsOf(objects, statedCount);
}

Bytes allegroPackfile(const std::vector<AllegroObject>& objects, bool packed) {
    const Bytes datafile = allegroDatafile(objects);
    return packed ? "slh!" + allegroLzss(datafile) : "slh." + datafile;
}

Bytes allegroEncrypted(const Bytes& packfile, std::string_view password) {
    // Allegro 4's encrypt_id: password characters (signed, as x86 chars are) XORed in at shifts of
    // 0, 8, 16, 24 bits in turn, then the first four (repeated) from the top byte down, then 42.
    std::int32_t mask = 0;
    for (std::size_t i = 0; i < password.size(); ++i)
        mask ^= static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int8_t>(password[i]))
                                          << ((i % 4) * 8));
    for (std::size_t i = 0; i < 4; ++i)
        mask ^= static_cast<std::int32_t>(
            static_cast<std::uint32_t>(static_cast<std::int8_t>(password[i % password.size()])) << (24 - i * 8));
    mask ^= 42;
    Bytes out = packfile;
    // Only the first four bytes take the mask, highest mask byte first.
    for (std::size_t i = 0; i < 4 && i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<std::uint8_t>(out[i]) ^
                                   (static_cast<std::uint32_t>(mask) >> (24 - 8 * i) & 0xFF));
    // Then every byte, the magic included, is XORed with the password cycled from its first
    // character, so byte 5 of a three-character password takes character 2.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ password[i % password.size()]);
    return out;
}

} // namespace zendrow::test
