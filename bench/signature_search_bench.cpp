// The speed of SignatureSearch::find over random bytes, in GB/s, for each of its loops this
// processor runs, beside two older searches kept here for comparison: the plain first version (a
// list of signatures per pair of first bytes) and the SSE2 prefilter the scanner had before (third
// and fourth bytes of the scanner's signatures, then a 4-byte table). The buffer is searched in
// chunks of 1 MiB that overlap by the longest signature less one, as the scanner does.
//   signature_search_bench [MIB [RUNS]]     (default 256 MiB, best of 5 runs)
//   signature_search_bench --file FILE      reads FILE in 1 MiB chunks, as the scanner does, and
//                                           searches each with today's signatures; prints the hits
// The second form, timed beside cat FILE, shows what the search adds to reading the bytes at all.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/signature_search.h"
#include "tests/support/signature_search_probe.h"

using namespace zendrow;

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

std::vector<std::string> todaysSignatures() {
    std::vector<std::string> s = {"IMPM", "SCRM", "Extended Module: ", "M.K.", "M!K!", "M&K!", "FLT4", "CD81",
                                  "OKTA", "OCTA"};
    for (int n = 1; n <= 9; ++n)
        s.push_back(std::to_string(n) + "CHN");
    for (int n = 10; n <= 32; ++n)
        s.push_back(std::to_string(n) + "CH");
    for (int n = 1; n <= 3; ++n)
        s.push_back("TDZ" + std::to_string(n));
    return s;
}

// Today's and a guess at those of the formats to come, with two-byte ones.
std::vector<std::string> comingSignatures() {
    std::vector<std::string> s = todaysSignatures();
    const char* const more[] = {"if",
                                "JN",
                                "MTM",
                                "PTMF",
                                "IM10",
                                "DBM0",
                                "MMD0",
                                "MMD1",
                                "MMD2",
                                "MMD3",
                                "OKTASONG",
                                "RIFF",
                                "FAR\xFE",
                                "GDM\xFE",
                                "MAS_UTrack_V00",
                                "ziRCONia",
                                "PSM\xFE",
                                "MT20",
                                "AMShdr",
                                "DSMF",
                                "MDL",
                                "ULT",
                                "669",
                                "C.V.2",
                                "PP20",
                                "AON4",
                                "SONG",
                                "FORM",
                                "LIST",
                                "sv",
                                "un",
                                "dig",
                                "MED",
                                "STM",
                                "!Scream!",
                                "BMOD2STM",
                                "Imago Orpheus",
                                "PSMF",
                                "MO3",
                                "OPLModule",
                                "XPK",
                                "MUSX",
                                "SymM",
                                "FC14",
                                "SMOD",
                                "TFMX"};
    for (const char* signature : more)
        s.push_back(signature);
    return s;
}

/// The plain first version of the search.
class PlainSearch {
public:
    explicit PlainSearch(const std::vector<std::string>& signatures) : m_signatures(signatures), m_pairStart(65537) {
        std::vector<std::vector<std::uint16_t>> byPair(65536);
        for (std::size_t i = 0; i < signatures.size(); ++i)
            byPair[pairAt(reinterpret_cast<const std::uint8_t*>(signatures[i].data()))].push_back(
                static_cast<std::uint16_t>(i));
        for (std::size_t pair = 0; pair < 65536; ++pair) {
            m_pairStart[pair] = static_cast<std::uint32_t>(m_byPair.size());
            m_byPair.insert(m_byPair.end(), byPair[pair].begin(), byPair[pair].end());
        }
        m_pairStart[65536] = static_cast<std::uint32_t>(m_byPair.size());
    }
    void find(std::span<const std::uint8_t> data, std::vector<SignatureHit>& hits) const {
        for (std::size_t pos = 0; pos + 2 <= data.size(); ++pos) {
            const std::uint16_t pair = pairAt(data.data() + pos);
            for (std::uint32_t k = m_pairStart[pair]; k < m_pairStart[pair + 1]; ++k) {
                const std::string& signature = m_signatures[m_byPair[k]];
                if (signature.size() <= data.size() - pos &&
                    std::memcmp(data.data() + pos, signature.data(), signature.size()) == 0)
                    hits.push_back({static_cast<std::uint32_t>(pos), m_byPair[k]});
            }
        }
    }

private:
    static std::uint16_t pairAt(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
    std::vector<std::string> m_signatures;
    std::vector<std::uint32_t> m_pairStart;
    std::vector<std::uint16_t> m_byPair;
};

/// The scanner's former hot loop, for today's signatures only: 16 positions at a time pass when
/// their third byte is one of the signatures' third bytes and their fourth one of their fourth
/// bytes; a 4-byte table then decides.
class OldPrefilter {
public:
    explicit OldPrefilter(const std::vector<std::string>& signatures) {
        for (std::size_t i = 0; i < signatures.size(); ++i) {
            std::uint32_t key;
            std::memcpy(&key, signatures[i].data(), 4);
            std::size_t slot = slotOf(key);
            while (m_slots[slot].second != 0)
                slot = (slot + 1) % m_slots.size();
            m_slots[slot] = {key, static_cast<std::uint16_t>(i + 1)};
        }
    }
    void find(std::span<const std::uint8_t> span, std::vector<SignatureHit>& hits) const {
        const std::uint8_t* data = span.data();
        const std::size_t end = span.size();
        if (end < 4)
            return;
        auto consider = [&](std::size_t pos) {
            std::uint32_t key;
            std::memcpy(&key, data + pos, 4);
            for (std::size_t slot = slotOf(key); m_slots[slot].second != 0; slot = (slot + 1) % m_slots.size())
                if (m_slots[slot].first == key) {
                    hits.push_back(
                        {static_cast<std::uint32_t>(pos), static_cast<std::uint16_t>(m_slots[slot].second - 1)});
                    return;
                }
        };
        std::size_t pos = 0;
#if defined(__SSE2__)
        static constexpr char kThirdBytes[] = {'P', 'R', 't', 'K', 'T', 'H', '8', 'C', 'Z'};
        static constexpr char kFourthBytes[] = {'M', 'e', '.', '!', '4', 'N', '1', 'A', 'H', '2', '3'};
        auto anyOf = [](__m128i bytes, const auto& set) {
            __m128i hit = _mm_setzero_si128();
            for (const char c : set)
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
            return hit;
        };
        for (; pos + 19 <= end; pos += 16) {
            const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 2));
            const __m128i fourth = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 3));
            auto passed = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(anyOf(third, kThirdBytes), anyOf(fourth, kFourthBytes))));
            for (; passed != 0; passed &= passed - 1)
                consider(pos + static_cast<std::size_t>(__builtin_ctz(passed)));
        }
#endif
        for (; pos + 4 <= end; ++pos)
            consider(pos);
    }

private:
    static std::size_t slotOf(std::uint32_t key) {
        return (key * 0x9E3779B1u) >> 24;
    }
    std::array<std::pair<std::uint32_t, std::uint16_t>, 256> m_slots{};
};

struct Result {
    double gbPerSecond = 0;    ///< by the wall clock
    double gbPerCpuSecond = 0; ///< by this thread's processor time: what the machine's other work leaves out
    std::size_t hits = 0;
};

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// The best of |runs| searches of data in overlapping chunks.
template <class Find>
Result measure(const std::vector<std::uint8_t>& data, std::size_t overlap, int runs, Find&& find) {
    Result result;
    std::vector<SignatureHit> hits;
    double best = 1e9;
    double bestCpu = 1e9;
    for (int run = 0; run < runs; ++run) {
        hits.clear();
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = threadSeconds();
        for (std::size_t at = 0; at < data.size(); at += kChunk)
            find(std::span<const std::uint8_t>(data.data() + at, std::min(kChunk + overlap, data.size() - at)), hits);
        bestCpu = std::min(bestCpu, threadSeconds() - startCpu);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    result.gbPerSecond = static_cast<double>(data.size()) / best / 1e9;
    result.gbPerCpuSecond = static_cast<double>(data.size()) / bestCpu / 1e9;
    result.hits = hits.size();
    return result;
}

void report(const char* list, const char* search, const Result& result) {
    std::printf("%-9s %-28s %7.2f GB/s %7.2f GB/s %9zu\n", list, search, result.gbPerSecond, result.gbPerCpuSecond,
                result.hits);
    std::fflush(stdout);
}

} // namespace

/// Reads the file chunk by chunk into one buffer, each chunk after the last one's final bytes.
int searchFile(const char* path) {
    const std::vector<std::string> owned = todaysSignatures();
    const std::vector<std::string_view> signatures(owned.begin(), owned.end());
    const SignatureSearch search(signatures);
    const std::size_t overlap = search.longest() - 1;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::perror(path);
        return 1;
    }
    std::vector<std::uint8_t> buffer(kChunk + overlap);
    std::vector<SignatureHit> hits;
    std::size_t kept = 0; // bytes at the buffer's start from the chunk before
    std::size_t total = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data() + kept, 1, kChunk, file);
        if (got == 0)
            break;
        hits.clear();
        search.find(std::span<const std::uint8_t>(buffer.data(), kept + got), hits);
        total += hits.size();
        // The hits wholly in the bytes kept were counted with the chunk before.
        for (const SignatureHit& hit : hits)
            total -= hit.position + owned[hit.signature].size() <= kept;
        const std::size_t keep = std::min(overlap, kept + got);
        std::memmove(buffer.data(), buffer.data() + kept + got - keep, keep);
        kept = keep;
    }
    std::fclose(file);
    std::printf("%zu\n", total);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--file") == 0)
        return searchFile(argv[2]);
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::vector<std::uint8_t> data(mib << 20);
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (std::size_t i = 0; i < data.size(); i += 8) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        std::memcpy(data.data() + i, &state, std::min<std::size_t>(8, data.size() - i));
    }
    std::printf("find() over %zu MiB of random bytes in 1 MiB chunks, best of %d runs\n", mib, runs);
    std::printf("%-9s %-28s %12s %12s %9s\n", "list", "search", "wall clock", "cpu time", "hits");

    for (const bool coming : {false, true}) {
        const std::vector<std::string> owned = coming ? comingSignatures() : todaysSignatures();
        const std::vector<std::string_view> signatures(owned.begin(), owned.end());
        const SignatureSearch search(signatures);
        const std::string list = (coming ? "coming" : "today") + std::string("/") + std::to_string(owned.size());
        std::printf("%s: the vector filter passes %.2e of random positions\n", list.c_str(),
                    SignatureSearchProbe::filterPassRate(search));
        for (const SignatureSearchProbe::Loop loop : SignatureSearchProbe::kLoops) {
            if (!SignatureSearchProbe::runs(loop))
                continue;
            const std::string name = std::string("SignatureSearch ") + SignatureSearchProbe::name(loop);
            report(list.c_str(), name.c_str(), measure(data, search.longest() - 1, runs, [&](auto chunk, auto& hits) {
                       SignatureSearchProbe::find(search, loop, chunk, hits);
                   }));
        }
        const PlainSearch plain(owned);
        report(list.c_str(), "plain first version",
               measure(data, search.longest() - 1, std::min(runs, 2),
                       [&](auto chunk, auto& hits) { plain.find(chunk, hits); }));
        if (!coming) {
            const OldPrefilter old(owned);
            report(list.c_str(), "old SSE2 prefilter (4 bytes)",
                   measure(data, search.longest() - 1, runs, [&](auto chunk, auto& hits) { old.find(chunk, hits); }));
        }
        // The worst bytes for the filter: each drawn from the signatures' own, so that most
        // positions pass it and are checked one by one.
        std::string alphabet;
        for (const std::string& signature : owned)
            alphabet += signature;
        std::vector<std::uint8_t> nearMisses(data.size());
        for (std::size_t i = 0; i < nearMisses.size(); ++i)
            nearMisses[i] = static_cast<std::uint8_t>(alphabet[data[i] % alphabet.size()]);
        report(
            list.c_str(), "SignatureSearch, near misses",
            measure(nearMisses, search.longest() - 1, runs, [&](auto chunk, auto& hits) { search.find(chunk, hits); }));
    }
    return 0;
}
