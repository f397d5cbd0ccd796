// SignatureSearch over arbitrary signatures and bytes, with every loop this processor runs: each
// finds exactly what the plain search of every position and signature finds, in the same order.
// Input: a count byte (1 to 16 signatures), then per signature a length byte (2 to 32) and its
// bytes; the rest is the data searched.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "tests/support/signature_search_probe.h"

using namespace zendrow;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t count = 1 + data[0] % 16;
    std::size_t at = 1;
    std::vector<std::string_view> signatures;
    for (std::size_t i = 0; i < count; ++i) {
        if (at >= size)
            return 0;
        const std::size_t length = 2 + data[at++] % 31;
        if (size - at < length)
            return 0;
        signatures.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    const std::span<const std::uint8_t> searched(data + at, size - at);

    const SignatureSearch search(signatures);
    const std::vector<SignatureHit> expected = SignatureSearchProbe::naiveFind(signatures, searched);
    for (const SignatureSearchProbe::Loop loop : SignatureSearchProbe::kLoops) {
        if (!SignatureSearchProbe::runs(loop))
            continue;
        std::vector<SignatureHit> hits;
        SignatureSearchProbe::find(search, loop, searched, hits);
        FUZZ_CHECK(hits.size() == expected.size());
        for (std::size_t i = 0; i < hits.size(); ++i)
            FUZZ_CHECK(hits[i].position == expected[i].position && hits[i].signature == expected[i].signature);
    }
    return 0;
}
