#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zendrow {

/// Where one of the search's signatures lies in a buffer.
struct SignatureHit {
    std::uint32_t position = 0;  ///< of the signature's first byte, relative to the buffer
    std::uint16_t signature = 0; ///< its index in the list the search was made from
};

/// Finds every occurrence of a fixed set of byte strings (module signatures, 2 to 32 bytes each)
/// in a buffer: the whole-file search's hot loop, which must run close to the speed of reading the
/// bytes at all. Made once per set; searching is const and may be done from several threads.
class SignatureSearch {
public:
    /// The signatures, in the order whose indexes the hits carry. Each is 2 to 32 bytes long;
    /// at most 65535 of them. The search keeps its own copy of the bytes.
    explicit SignatureSearch(std::span<const std::string_view> signatures);

    /// Appends to |hits| every place in data where a signature's bytes lie whole, ordered by
    /// position and, at one position, by signature index. Hits already in |hits| are kept.
    /// data is at most 4 GiB.
    void find(std::span<const std::uint8_t> data, std::vector<SignatureHit>& hits) const;

    /// The length of the longest signature: a caller that searches a file in chunks overlaps
    /// them by this much less one, so that no signature is cut in two.
    std::size_t longest() const { return m_longest; }

private:
    friend struct SignatureSearchProbe; // the tests run every loop, not only the one this machine picks

    /// The ways to run the search, all giving the same hits: plain C++, 16 positions at a time
    /// (SSSE3), 32 at a time (AVX2).
    enum class Loop : std::uint8_t { Portable, Ssse3, Avx2 };
    /// The fastest loop this processor runs.
    static Loop fastestLoop();
    /// Whether this processor runs |loop|.
    static bool runs(Loop loop);
    void findWith(Loop loop, std::span<const std::uint8_t> data, std::vector<SignatureHit>& hits) const;
    /// Appends the hits at data[pos], which has at least two bytes from pos to the end.
    void verifyAt(const std::uint8_t* data, std::size_t size, std::size_t pos, std::vector<SignatureHit>& hits) const;
    /// Whether some signature starts with this pair of bytes (first byte low).
    bool pairStarts(std::uint16_t pair) const { return (m_pairBits[pair >> 6] >> (pair & 63)) & 1; }

    /// One signature, its first eight bytes ready for one comparison.
    struct Entry {
        std::uint64_t head = 0;     ///< its first eight bytes as they lie in memory, zeros past its end
        std::uint64_t headMask = 0; ///< 0xff for each byte of head that belongs to the signature
        std::uint32_t tail = 0;     ///< where its bytes from the ninth on lie in m_tails
        std::uint16_t length = 0;
        std::uint16_t signature = 0; ///< its index
    };
    /// The signatures that start with one pair of bytes: m_entries[begin, end).
    struct PairSlot {
        std::uint32_t pair = kNoPair;
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
    };
    static constexpr std::uint32_t kNoPair = 0x10000;

    std::size_t m_longest = 0;
    /// Ordered by first pair, then by index: the hits at one position are one run of it, in order.
    std::vector<Entry> m_entries;
    std::vector<std::uint8_t> m_tails;
    /// An open-addressed table from a first pair to its run of m_entries; a power of two long.
    std::vector<PairSlot> m_pairSlots;
    unsigned m_pairShift = 0; ///< 32 less the number of bits of a slot's index
    /// One bit per pair of bytes: whether it starts a signature (8 KiB, so that it stays in L1).
    std::vector<std::uint64_t> m_pairBits;
    /// The vector loops' filter: for each of a position's first three bytes, a mask of signature
    /// groups (one bit each, at most eight) indexed by the byte's low nibble (16 bytes), then one
    /// by its high nibble. A position passes when one group is in all six; every signature's group
    /// is, at each of its positions, so the filter misses none.
    alignas(16) std::uint8_t m_nibbleMasks[6][16] = {};
};

} // namespace zendrow
