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
    std::vector<std::vector<std::uint8_t>> m_signatures;
    std::size_t m_longest = 0;
    /// For every value of a position's first two bytes (first byte low), the signatures that start
    /// with them, as a range of m_byPair; empty for most pairs.
    std::vector<std::uint32_t> m_pairStart;
    std::vector<std::uint16_t> m_byPair;
};

} // namespace zendrow
