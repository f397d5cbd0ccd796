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
    auto operator<=>(const FilterGroup&) const = default;
};

constexpr std::size_t kGroups = 8; // one bit of a mask byte each
/// Up to this many distinct keys are merged pair by pair, always the pair that adds least to what
/// passes, then moved one by one while that lets less pass (cubic: a millisecond or two for a
/// hundred keys); more are placed one by one in the group they add least to.
constexpr std::size_t kMergedPairwise = 160;

std::int64_t passing(const FilterGroup& group) {
    return static_cast<std::int64_t>(group.passing());
}

/// The filter's groups for these keys (distinct first three bytes, or first two and any third).
std::vector<FilterGroup> groupsFor(const std::vector<FilterGroup>& keys) {
    if (keys.size() <= kGroups)
        return keys;
    std::vector<FilterGroup> groups;
    if (keys.size() > kMergedPairwise) {
        groups.assign(keys.begin(), keys.begin() + kGroups);
        for (std::size_t k = kGroups; k < keys.size(); ++k) {
            std::size_t best = 0;
            for (std::size_t g = 1; g < kGroups; ++g)
                if (passing(groups[g].with(keys[k])) - passing(groups[g]) <
                    passing(groups[best].with(keys[k])) - passing(groups[best]))
                    best = g;
            groups[best] = groups[best].with(keys[k]);
        }
        return groups;
    }
    std::vector<std::vector<std::size_t>> members(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k)
        members[k] = {k};
    groups = keys;
    // What merging each pair of groups would add to what passes, kept up to date as groups merge.
    std::vector<std::vector<std::int64_t>> added(groups.size(), std::vector<std::int64_t>(groups.size()));
    auto addedByMerging = [&](std::size_t a, std::size_t b) {
        return passing(groups[a].with(groups[b])) - passing(groups[a]) - passing(groups[b]);
    };
    for (std::size_t a = 0; a < groups.size(); ++a)
        for (std::size_t b = a + 1; b < groups.size(); ++b)
            added[a][b] = addedByMerging(a, b);
    while (groups.size() > kGroups) {
        std::size_t bestA = 0;
        std::size_t bestB = 1;
        for (std::size_t a = 0; a < groups.size(); ++a)
            for (std::size_t b = a + 1; b < groups.size(); ++b)
                if (added[a][b] < added[bestA][bestB]) {
                    bestA = a;
                    bestB = b;
                }
        groups[bestA] = groups[bestA].with(groups[bestB]);
        members[bestA].insert(members[bestA].end(), members[bestB].begin(), members[bestB].end());
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(bestB));
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(bestB));
        added.erase(added.begin() + static_cast<std::ptrdiff_t>(bestB));
        for (std::vector<std::int64_t>& row : added)
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(bestB));
        for (std::size_t other = 0; other < groups.size(); ++other)
            if (other != bestA)
                added[std::min(bestA, other)][std::max(bestA, other)] = addedByMerging(bestA, other);
    }
    // Merging never undoes an early choice; moving single keys afterwards often lets less pass.
    auto without = [&](std::size_t g, std::size_t skipped) {
        FilterGroup rest = keys[members[g][skipped == 0 ? 1 : 0]];
        for (std::size_t i = 0; i < members[g].size(); ++i)
            if (i != skipped)
                rest = rest.with(keys[members[g][i]]);
        return rest;
    };
    // A few rounds take most of the gain; random keys would keep improving by little for long.
    bool moved = true;
    for (int round = 0; moved && round < 4; ++round) {
        moved = false;
        for (std::size_t from = 0; from < groups.size(); ++from)
            for (std::size_t i = 0; i < members[from].size() && members[from].size() > 1; ++i) {
                const FilterGroup& key = keys[members[from][i]];
                const FilterGroup rest = without(from, i);
                const std::int64_t saved = passing(groups[from]) - passing(rest);
                std::size_t best = from;
                std::int64_t bestGain = 0;
                for (std::size_t to = 0; to < groups.size(); ++to) {
                    const std::int64_t gain = saved - (passing(groups[to].with(key)) - passing(groups[to]));
                    if (to != from && gain > bestGain) {
                        bestGain = gain;
                        best = to;
                    }
                }
                if (best == from)
                    continue;
                groups[best] = groups[best].with(key);
                members[best].push_back(members[from][i]);
                groups[from] = rest;
                members[from].erase(members[from].begin() + static_cast<std::ptrdiff_t>(i));
                --i;
                moved = true;
            }
    }
    return groups;
}

#if defined(ZENDROW_X86_LOOPS)

// The vector loops: for 32 (16) positions at once, look up the groups each of a position's first
// three bytes allows by its two nibbles (pshufb), and keep those all three allow. Random bytes
// rarely leave a group standing; the positions that do are checked exactly by onPassed.

__attribute__((target("avx2"))) inline __m256i groupsAllowedAvx2(__m256i bytes, __m256i low, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble)),
                            _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)));
}

/// The filter's six masks, each in both halves of a register.
struct MasksAvx2 {
    __m256i low0, high0, low1, high1, low2, high2;
};

__attribute__((target("avx2"))) inline __m256i groupsAtAvx2(const std::uint8_t* p, const MasksAvx2& m) {
    auto at = [p](int k) { return reinterpret_cast<const __m256i*>(p + k); };
    return _mm256_and_si256(_mm256_and_si256(groupsAllowedAvx2(_mm256_loadu_si256(at(0)), m.low0, m.high0),
                                             groupsAllowedAvx2(_mm256_loadu_si256(at(1)), m.low1, m.high1)),
                            groupsAllowedAvx2(_mm256_loadu_si256(at(2)), m.low2, m.high2));
}

__attribute__((target("avx2"))) inline std::uint32_t passedAvx2(__m256i groups) {
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(groups, _mm256_setzero_si256())));
}

/// Calls onPassed(passed, pos) in order for blocks of up to 64 positions from pos on, up to the
/// returned one, where bit i of passed is set when the filter passes position pos + i.
template <class OnPassed>
__attribute__((target("avx2"))) std::size_t filterAvx2(const std::uint8_t (*nibbleMasks)[16], const std::uint8_t* data,
                                                       std::size_t size, OnPassed&& onPassed) {
    auto mask = [nibbleMasks](int i) { return reinterpret_cast<const __m128i*>(nibbleMasks[i]); };
    const MasksAvx2 masks = {
        _mm256_broadcastsi128_si256(_mm_loadu_si128(mask(0))), _mm256_broadcastsi128_si256(_mm_loadu_si128(mask(1))),
        _mm256_broadcastsi128_si256(_mm_loadu_si128(mask(2))), _mm256_broadcastsi128_si256(_mm_loadu_si128(mask(3))),
        _mm256_broadcastsi128_si256(_mm_loadu_si128(mask(4))), _mm256_broadcastsi128_si256(_mm_loadu_si128(mask(5)))};
    std::size_t pos = 0;
    // Every load of 32 bytes at pos + 2 must end inside data.
    for (; pos + 64 + 2 <= size; pos += 64) {
        const __m256i first = groupsAtAvx2(data + pos, masks);
        const __m256i second = groupsAtAvx2(data + pos + 32, masks);
        const __m256i either = _mm256_or_si256(first, second);
        if (!_mm256_testz_si256(either, either))
            onPassed(passedAvx2(first) | std::uint64_t{passedAvx2(second)} << 32, pos);
    }
    for (; pos + 32 + 2 <= size; pos += 32)
        onPassed(passedAvx2(groupsAtAvx2(data + pos, masks)), pos);
    return pos;
}

__attribute__((target("ssse3"))) inline __m128i groupsAllowedSsse3(__m128i bytes, __m128i low, __m128i high) {
    const __m128i nibble = _mm_set1_epi8(0x0f);
    return _mm_and_si128(_mm_shuffle_epi8(low, _mm_and_si128(bytes, nibble)),
                         _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble)));
}

struct MasksSsse3 {
    __m128i low0, high0, low1, high1, low2, high2;
};

__attribute__((target("ssse3"))) inline __m128i groupsAtSsse3(const std::uint8_t* p, const MasksSsse3& m) {
    auto at = [p](int k) { return reinterpret_cast<const __m128i*>(p + k); };
    return _mm_and_si128(_mm_and_si128(groupsAllowedSsse3(_mm_loadu_si128(at(0)), m.low0, m.high0),
                                       groupsAllowedSsse3(_mm_loadu_si128(at(1)), m.low1, m.high1)),
                         groupsAllowedSsse3(_mm_loadu_si128(at(2)), m.low2, m.high2));
}

__attribute__((target("ssse3"))) inline std::uint32_t passedSsse3(__m128i groups) {
    return ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(groups, _mm_setzero_si128()))) & 0xffff;
}

template <class OnPassed>
__attribute__((target("ssse3"))) std::size_t
filterSsse3(const std::uint8_t (*nibbleMasks)[16], const std::uint8_t* data, std::size_t size, OnPassed&& onPassed) {
    auto mask = [nibbleMasks](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(nibbleMasks[i])); };
    const MasksSsse3 masks = {mask(0), mask(1), mask(2), mask(3), mask(4), mask(5)};
    std::size_t pos = 0;
    for (; pos + 32 + 2 <= size; pos += 32) {
        const __m128i first = groupsAtSsse3(data + pos, masks);
        const __m128i second = groupsAtSsse3(data + pos + 16, masks);
        const __m128i either = _mm_or_si128(first, second);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(either, _mm_setzero_si128())) != 0xffff)
            onPassed(passedSsse3(first) | passedSsse3(second) << 16, pos);
    }
    for (; pos + 16 + 2 <= size; pos += 16)
        onPassed(passedSsse3(groupsAtSsse3(data + pos, masks)), pos);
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

    std::vector<FilterGroup> keys;
    for (const std::string_view bytes : signatures)
        keys.push_back(FilterGroup::of(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const std::vector<FilterGroup> groups = groupsFor(keys);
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
    // First, without a branch per position, which of the positions passed start a signature's
    // pair: bytes that pass the filter often (drawn from the signatures' own) would otherwise
    // mispredict at every other position.
    auto check = [&](std::uint64_t passed, std::size_t base) {
        std::uint64_t paired = 0;
        for (; passed != 0; passed &= passed - 1) {
            const int bit = std::countr_zero(passed);
            paired |= std::uint64_t{pairStarts(pairAt(bytes + base + bit))} << bit;
        }
        for (; paired != 0; paired &= paired - 1)
            verifyAt(bytes, size, base + static_cast<std::size_t>(std::countr_zero(paired)), hits);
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
