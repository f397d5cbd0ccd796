#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/signature_search.h"

namespace zendrow {

/// Runs a SignatureSearch with a loop of the caller's choice, so that tests and fuzzing reach the
/// loops this processor would not pick; and a plain search to hold them against.
struct SignatureSearchProbe {
    using Loop = SignatureSearch::Loop;
    static constexpr Loop kLoops[] = {Loop::Portable, Loop::Ssse3, Loop::Avx2};

    static bool runs(Loop loop) { return SignatureSearch::runs(loop); }
    static const char* name(Loop loop) {
        return loop == Loop::Avx2 ? "Avx2" : loop == Loop::Ssse3 ? "Ssse3" : "Portable";
    }
    static void find(const SignatureSearch& search, Loop loop, std::span<const std::uint8_t> data,
                     std::vector<SignatureHit>& hits) {
        search.findWith(loop, data, hits);
    }

    /// The share of random positions the vector loops' filter passes, from its tables.
    static double filterPassRate(const SignatureSearch& search) {
        double rate = 0;
        for (int group = 0; group < 8; ++group) {
            double groupRate = 1;
            for (const auto& mask : search.m_nibbleMasks)
                groupRate *= static_cast<double>(std::count_if(std::begin(mask), std::end(mask),
                                                               [&](std::uint8_t m) { return m >> group & 1; })) /
                             16;
            rate += groupRate;
        }
        return rate;
    }

    /// Every position and signature, one by one: what the search must find.
    static std::vector<SignatureHit> naiveFind(std::span<const std::string_view> signatures,
                                               std::span<const std::uint8_t> data) {
        std::vector<SignatureHit> hits;
        for (std::size_t pos = 0; pos < data.size(); ++pos)
            for (std::size_t i = 0; i < signatures.size(); ++i)
                if (signatures[i].size() <= data.size() - pos &&
                    std::equal(signatures[i].begin(), signatures[i].end(), data.begin() + pos,
                               [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
                    hits.push_back({static_cast<std::uint32_t>(pos), static_cast<std::uint16_t>(i)});
        return hits;
    }
};

} // namespace zendrow
