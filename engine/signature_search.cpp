#include "engine/signature_search.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define ZENDROW_X86_LOOPS 1
#include <immintrin.h>
#endif

namespace zendrow {

namespace {

std::uint16_t pairAt(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t slotOf(std::uint32_t pair, unsigned shift) {
    return (pair * 0x9E3779B1u) >> shift;
}

/// The signatures of one group of the vector filter, as the nibbles each of their first three bytes
/// may have (one bit per nibble value). A signature of two bytes takes any third byte.
struct FilterGroup {
    std::uint16_t low[3] = {};
    std::uint16_t high[3] = {};

    static FilterGroup of(const std::uint8_t* bytes, std::size_t length) {
        FilterGroup group;
        for (int k = 0; k < 3; ++k) {
            if (static_cast<std::size_t>(k) < length) {
                group.low[k] = static_cast<std::uint16_t>(1u << (bytes[k] & 15));
                group.high[k] = static_cast<std::uint16_t>(1u << (bytes[k] >> 4));
            } else {
                group.low[k] = group.high[k] = 0xffff;
            }
        }
        return group;
    }
    FilterGroup with(const FilterGroup& other) const {
        FilterGroup group;
        for (int k = 0; k < 3; ++k) {
            group.low[k] = static_cast<std::uint16_t>(low[k] | other.low[k]);
            group.high[k] = static_cast<std::uint16_t>(high[k] | other.high[k]);
        }
        return group;
    }
    /// How many of the 2^24 values of three bytes pass this group: its share of random positions.
    std::uint64_t passing() const {
        std::uint64_t count = 1;
        for (int k = 0; k < 3; ++k)
            count *= static_cast<std::uint64_t>(std::popcount(low[k])) * std::popcount(high[k]);
        return count;
    }
    bool operator==(const FilterGroup&) const = default;
};

constexpr std::size_t kGroups = 8; // one bit of a mask byte each
/// Up to this many distinct groups are merged pair by pair, always the pair that adds least to what
/// passes (cubic, a few milliseconds); more are placed one by one in the group they add least to.
constexpr std::size_t kMergedPairwise = 160;

std::vector<FilterGroup> groupsFor(std::vector<FilterGroup> groups) {
    if (groups.size() > kMergedPairwise) {
        std::vector<FilterGroup> placed(kGroups);
        std::vector<bool> used(kGroups, false);
        for (const FilterGroup& group : groups) {
            std::size_t best = 0;
            std::uint64_t bestAdded = UINT64_MAX;
            for (std::size_t g = 0; g < kGroups; ++g) {
                const std::uint64_t added =
                    used[g] ? placed[g].with(group).passing() - placed[g].passing() : group.passing();
                if (added < bestAdded) {
                    bestAdded = added;
                    best = g;
                }
            }
            placed[best] = used[best] ? placed[best].with(group) : group;
            used[best] = true;
        }
        return placed;
    }
    while (groups.size() > kGroups) {
        std::size_t bestA = 0;
        std::size_t bestB = 1;
        std::uint64_t bestAdded = UINT64_MAX;
        for (std::size_t a = 0; a < groups.size(); ++a)
            for (std::size_t b = a + 1; b < groups.size(); ++b) {
                const std::uint64_t added =
                    groups[a].with(groups[b]).passing() - groups[a].passing() - groups[b].passing();
                if (added < bestAdded) {
                    bestAdded = added;
                    bestA = a;
                    bestB = b;
                }
            }
        groups[bestA] = groups[bestA].with(groups[bestB]);
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
    return groups;
}

#if defined(ZENDROW_X86_LOOPS)

// The vector loops: for 32 (16) positions at once, look up the groups each of a position's first
// three bytes allows by its two nibbles (pshufb), and keep those all three allow. Random bytes
// rarely leave a group standing; the positions that do are checked exactly by onCandidate.

__attribute__((target("avx2"))) inline __m256i groupsAllowedAvx2(__m256i bytes, __m256i low, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble)),
                            _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)));
}

__attribute__((target("avx2"))) inline __m256i groupsAtAvx2(const std::uint8_t* p, const __m256i* masks) {
    return _mm256_and_si256(
        _mm256_and_si256(groupsAllowedAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), masks[0], masks[1]),
                         groupsAllowedAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)), masks[2],
                                           masks[3])),
        groupsAllowedAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2)), masks[4], masks[5]));
}

__attribute__((target("avx2"))) inline std::uint32_t passedAvx2(__m256i groups) {
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(groups, _mm256_setzero_si256())));
}

/// Calls onCandidate(pos) in order for each position the filter passes, up to the returned one.
template <class OnCandidate>
__attribute__((target("avx2"))) std::size_t filterAvx2(const std::uint8_t (*nibbleMasks)[16],
                                                       const std::uint8_t* data, std::size_t size,
                                                       OnCandidate&& onCandidate) {
    __m256i masks[6];
    for (int i = 0; i < 6; ++i)
        masks[i] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(nibbleMasks[i])));
    auto report = [&](std::uint32_t passed, std::size_t base) {
        for (; passed != 0; passed &= passed - 1)
            onCandidate(base + static_cast<std::size_t>(std::countr_zero(passed)));
    };
    std::size_t pos = 0;
    // Every load of 32 bytes at pos + 2 must end inside data.
    for (; pos + 64 + 2 <= size; pos += 64) {
        const __m256i first = groupsAtAvx2(data + pos, masks);
        const __m256i second = groupsAtAvx2(data + pos + 32, masks);
        const __m256i either = _mm256_or_si256(first, second);
        if (!_mm256_testz_si256(either, either)) {
            report(passedAvx2(first), pos);
            report(passedAvx2(second), pos + 32);
        }
    }
    for (; pos + 32 + 2 <= size; pos += 32)
        report(passedAvx2(groupsAtAvx2(data + pos, masks)), pos);
    return pos;
}

__attribute__((target("ssse3"))) inline __m128i groupsAllowedSsse3(__m128i bytes, __m128i low, __m128i high) {
    const __m128i nibble = _mm_set1_epi8(0x0f);
    return _mm_and_si128(_mm_shuffle_epi8(low, _mm_and_si128(bytes, nibble)),
                         _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble)));
}

__attribute__((target("ssse3"))) inline __m128i groupsAtSsse3(const std::uint8_t* p, const __m128i* masks) {
    return _mm_and_si128(
        _mm_and_si128(groupsAllowedSsse3(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), masks[0], masks[1]),
                      groupsAllowedSsse3(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), masks[2], masks[3])),
        groupsAllowedSsse3(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2)), masks[4], masks[5]));
}

__attribute__((target("ssse3"))) inline std::uint32_t passedSsse3(__m128i groups) {
    return ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(groups, _mm_setzero_si128()))) & 0xffff;
}

template <class OnCandidate>
__attribute__((target("ssse3"))) std::size_t filterSsse3(const std::uint8_t (*nibbleMasks)[16],
                                                         const std::uint8_t* data, std::size_t size,
                                                         OnCandidate&& onCandidate) {
    __m128i masks[6];
    for (int i = 0; i < 6; ++i)
        masks[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(nibbleMasks[i]));
    auto report = [&](std::uint32_t passed, std::size_t base) {
        for (; passed != 0; passed &= passed - 1)
            onCandidate(base + static_cast<std::size_t>(std::countr_zero(passed)));
    };
    std::size_t pos = 0;
    for (; pos + 32 + 2 <= size; pos += 32) {
        const __m128i first = groupsAtSsse3(data + pos, masks);
        const __m128i second = groupsAtSsse3(data + pos + 16, masks);
        const __m128i either = _mm_or_si128(first, second);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(either, _mm_setzero_si128())) != 0xffff) {
            report(passedSsse3(first), pos);
            report(passedSsse3(second), pos + 16);
        }
    }
    for (; pos + 16 + 2 <= size; pos += 16)
        report(passedSsse3(groupsAtSsse3(data + pos, masks)), pos);
    return pos;
}

#endif

} // namespace

SignatureSearch::SignatureSearch(std::span<const std::string_view> signatures) {
    if (signatures.size() > 65535)
        throw std::invalid_argument("too many signatures");
    for (std::size_t i = 0; i < signatures.size(); ++i) {
        const std::string_view bytes = signatures[i];
        if (bytes.size() < 2 || bytes.size() > 32)
            throw std::invalid_argument("a signature must be 2 to 32 bytes long");
        m_longest = std::max(m_longest, bytes.size());
        Entry entry;
        const std::size_t head = std::min<std::size_t>(bytes.size(), 8);
        // Copied as memory, as the search loads the data: the comparison holds on any byte order.
        std::memcpy(&entry.head, bytes.data(), head);
        std::memset(&entry.headMask, 0xff, head);
        entry.tail = static_cast<std::uint32_t>(m_tails.size());
        m_tails.insert(m_tails.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head), bytes.end());
        entry.length = static_cast<std::uint16_t>(bytes.size());
        entry.signature = static_cast<std::uint16_t>(i);
        m_entries.push_back(entry);
    }
    auto firstPair = [&](const Entry& entry) {
        return pairAt(reinterpret_cast<const std::uint8_t*>(signatures[entry.signature].data()));
    };
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [&](const Entry& a, const Entry& b) { return firstPair(a) < firstPair(b); });

    std::size_t pairs = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        pairs += i == 0 || firstPair(m_entries[i]) != firstPair(m_entries[i - 1]);
    // At most half full, so that a pair no signature starts with soon meets an empty slot.
    unsigned bits = 4;
    while ((std::size_t{1} << bits) < 2 * pairs)
        ++bits;
    m_pairShift = 32 - bits;
    m_pairSlots.assign(std::size_t{1} << bits, PairSlot{});
    m_pairBits.assign(65536 / 64, 0);
    for (std::size_t begin = 0; begin < m_entries.size();) {
        const std::uint16_t pair = firstPair(m_entries[begin]);
        std::size_t end = begin + 1;
        while (end < m_entries.size() && firstPair(m_entries[end]) == pair)
            ++end;
        std::uint32_t slot = slotOf(pair, m_pairShift);
        while (m_pairSlots[slot].pair != kNoPair)
            slot = (slot + 1) & static_cast<std::uint32_t>(m_pairSlots.size() - 1);
        m_pairSlots[slot] = {pair, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
        m_pairBits[pair >> 6] |= std::uint64_t{1} << (pair & 63);
        begin = end;
    }

    std::vector<FilterGroup> groups;
    for (const std::string_view bytes : signatures) {
        const FilterGroup group = FilterGroup::of(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    }
    groups = groupsFor(std::move(groups));
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (int k = 0; k < 3; ++k)
            for (int nibble = 0; nibble < 16; ++nibble) {
                if (groups[g].low[k] >> nibble & 1)
                    m_nibbleMasks[2 * k][nibble] |= static_cast<std::uint8_t>(1u << g);
                if (groups[g].high[k] >> nibble & 1)
                    m_nibbleMasks[2 * k + 1][nibble] |= static_cast<std::uint8_t>(1u << g);
            }
}

bool SignatureSearch::runs(Loop loop) {
    switch (loop) {
    case Loop::Portable:
        return true;
#if defined(ZENDROW_X86_LOOPS)
    case Loop::Ssse3:
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3");
    case Loop::Avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
#else
    case Loop::Ssse3:
    case Loop::Avx2:
        return false;
#endif
    }
    return false;
}

SignatureSearch::Loop SignatureSearch::fastestLoop() {
    static const Loop fastest = runs(Loop::Avx2) ? Loop::Avx2 : runs(Loop::Ssse3) ? Loop::Ssse3 : Loop::Portable;
    return fastest;
}

void SignatureSearch::find(std::span<const std::uint8_t> data, std::vector<SignatureHit>& hits) const {
    findWith(fastestLoop(), data, hits);
}

void SignatureSearch::findWith(Loop loop, std::span<const std::uint8_t> data, std::vector<SignatureHit>& hits) const {
    const std::uint8_t* bytes = data.data();
    const std::size_t size = data.size();
    if (size < 2 || m_entries.empty())
        return;
    std::size_t pos = 0;
#if defined(ZENDROW_X86_LOOPS)
    auto check = [&](std::size_t at) {
        if (pairStarts(pairAt(bytes + at)))
            verifyAt(bytes, size, at, hits);
    };
    if (loop == Loop::Avx2)
        pos = filterAvx2(m_nibbleMasks, bytes, size, check);
    else if (loop == Loop::Ssse3)
        pos = filterSsse3(m_nibbleMasks, bytes, size, check);
#else
    (void)loop;
#endif
    // The portable loop, and the last positions after a vector loop: a lookup of each position's
    // first pair in a table of one bit per pair.
    for (; pos + 1 < size; ++pos)
        if (pairStarts(pairAt(bytes + pos)))
            verifyAt(bytes, size, pos, hits);
}

void SignatureSearch::verifyAt(const std::uint8_t* data, std::size_t size, std::size_t pos,
                               std::vector<SignatureHit>& hits) const {
    const std::uint16_t pair = pairAt(data + pos);
    const std::uint32_t last = static_cast<std::uint32_t>(m_pairSlots.size() - 1);
    std::uint32_t slot = slotOf(pair, m_pairShift);
    while (m_pairSlots[slot].pair != pair) {
        if (m_pairSlots[slot].pair == kNoPair)
            return;
        slot = (slot + 1) & last;
    }
    const std::size_t left = size - pos;
    std::uint64_t head = 0;
    std::memcpy(&head, data + pos, std::min<std::size_t>(left, 8));
    for (std::uint32_t i = m_pairSlots[slot].begin; i < m_pairSlots[slot].end; ++i) {
        const Entry& entry = m_entries[i];
        if (entry.length <= left && (head & entry.headMask) == entry.head &&
            (entry.length <= 8 || std::memcmp(data + pos + 8, m_tails.data() + entry.tail, entry.length - 8u) == 0))
            hits.push_back({static_cast<std::uint32_t>(pos), entry.signature});
    }
}

} // namespace zendrow
