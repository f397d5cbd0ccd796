#include "tests/support/okt_builder.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/module_builder.h"

namespace zendrow::test {

namespace {

Bytes be16(unsigned value) {
    return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}
Bytes be32(std::uint32_t value) {
    return be16(value >> 16) + be16(value & 0xFFFF);
}

} // namespace

Bytes oktChunk(std::string_view id, const Bytes& payload) {
    if (id.size() != 4)
        throw std::invalid_argument("an IFF chunk id has 4 bytes");
    return Bytes(id) + be32(static_cast<std::uint32_t>(payload.size())) + payload;
}

Bytes buildOkt(const OktLayout& layout) {
    Bytes tracks;
    for (int track = 0; track < 4; ++track)
        tracks += be16(track < layout.pairedTracks ? 1 : 0);
    const std::size_t channels = 4 + static_cast<std::size_t>(layout.pairedTracks);

    Bytes headers;
    for (int i = 0; i < layout.sampleSlots; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        const std::uint32_t length = index < layout.samples.size() ? layout.samples[index].length : 0;
        Bytes header = length != 0 ? "Sample " + std::to_string(i + 1) : "";
        header.resize(20, '\0');
        header += be32(length) + be16(0) + be16(0) + be16(64) + be16(1); // no loop, full volume, 8-bit
        headers += header;
    }
    Bytes orders(128, '\0');
    for (int i = 0; i < layout.patterns; ++i)
        orders[static_cast<std::size_t>(i)] = static_cast<char>(i);

    Bytes out = "OKTASONG" + oktChunk("CMOD", tracks) + oktChunk("SAMP", headers) + oktChunk("SPEE", be16(6)) +
                oktChunk("SLEN", be16(static_cast<unsigned>(layout.patterns))) +
                oktChunk("PLEN", be16(static_cast<unsigned>(std::max(layout.patterns, 1)))) + oktChunk("PATT", orders);
    std::vector<Bytes> patterns;
    for (int i = 0; i < layout.patterns; ++i) {
        // Row 0, channel 1: note 13 with sample 1; every other cell empty.
        Bytes rows(64 * channels * 4, '\0');
        rows[0] = 13;
        rows[1] = 0;
        patterns.push_back(oktChunk("PBOD", be16(64) + rows));
    }
    std::vector<Bytes> data;
    for (const OktSample& sample : layout.samples)
        if (sample.length != 0)
            data.push_back(oktChunk("SBOD", repeated(sample.fill, sample.length)));
    if (layout.dataInterleaved) {
        for (std::size_t i = 0; i < std::max(patterns.size(), data.size()); ++i)
            out += (i < patterns.size() ? patterns[i] : Bytes()) + (i < data.size() ? data[i] : Bytes());
    } else {
        for (const Bytes& pattern : patterns)
            out += pattern;
        for (const Bytes& sample : data)
            out += sample;
    }
    return out;
}

} // namespace zendrow::test
