#include "engine/signature_search.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zendrow {

namespace {

std::uint16_t pairAt(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

} // namespace

SignatureSearch::SignatureSearch(std::span<const std::string_view> signatures) {
    if (signatures.size() > 65535)
        throw std::invalid_argument("too many signatures");
    std::vector<std::vector<std::uint16_t>> byPair(65536);
    for (std::size_t i = 0; i < signatures.size(); ++i) {
        const std::string_view bytes = signatures[i];
        if (bytes.size() < 2 || bytes.size() > 32)
            throw std::invalid_argument("a signature must be 2 to 32 bytes long");
        m_signatures.emplace_back(bytes.begin(), bytes.end());
        m_longest = std::max(m_longest, bytes.size());
        byPair[pairAt(m_signatures.back().data())].push_back(static_cast<std::uint16_t>(i));
    }
    m_pairStart.resize(65537);
    for (std::size_t pair = 0; pair < 65536; ++pair) {
        m_pairStart[pair] = static_cast<std::uint32_t>(m_byPair.size());
        m_byPair.insert(m_byPair.end(), byPair[pair].begin(), byPair[pair].end());
    }
    m_pairStart[65536] = static_cast<std::uint32_t>(m_byPair.size());
}

void SignatureSearch::find(std::span<const std::uint8_t> data, std::vector<SignatureHit>& hits) const {
    if (data.size() < 2)
        return;
    const std::uint8_t* bytes = data.data();
    for (std::size_t pos = 0; pos + 2 <= data.size(); ++pos) {
        const std::uint16_t pair = pairAt(bytes + pos);
        for (std::uint32_t k = m_pairStart[pair]; k < m_pairStart[pair + 1]; ++k) {
            const std::vector<std::uint8_t>& signature = m_signatures[m_byPair[k]];
            if (signature.size() <= data.size() - pos &&
                std::memcmp(bytes + pos, signature.data(), signature.size()) == 0)
                hits.push_back({static_cast<std::uint32_t>(pos), m_byPair[k]});
        }
    }
}

} // namespace zendrow
