#include "tests/support/dbm_builder.h"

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

Bytes dbmChunk(std::string_view id, const Bytes& payload) {
    if (id.size() != 4)
        throw std::invalid_argument("a DigiBooster chunk id has 4 bytes");
    return Bytes(id) + be32(static_cast<std::uint32_t>(payload.size())) + payload;
}

Bytes buildDbm(const DbmLayout& layout) {
    const auto samples = static_cast<unsigned>(layout.samples.size());
    Bytes name = layout.title.substr(0, 44);
    name.resize(44, '\0');
    const Bytes info = be16(samples) + be16(samples) + be16(1) + be16(static_cast<unsigned>(layout.patterns)) +
                       be16(static_cast<unsigned>(layout.channels));
    Bytes song = name + be16(static_cast<unsigned>(std::max(layout.patterns, 1)));
    for (int i = 0; i < std::max(layout.patterns, 1); ++i)
        song += be16(static_cast<unsigned>(i));

    Bytes instruments;
    for (unsigned i = 0; i < samples; ++i) {
        Bytes instrument = "Instrument " + std::to_string(i + 1);
        instrument.resize(30, '\0');
        instrument += be16(i + 1) + be16(64) + be32(8363) + be32(0) + be32(0) + be16(0) + be16(0);
        instruments += instrument;
    }
    Bytes patterns;
    for (int i = 0; i < layout.patterns; ++i) {
        // Row 0: channel 1 plays note 0x31 with instrument 1; 63 empty rows.
        const Bytes rows = Bytes("\x01\x03\x31\x01\x00", 5) + Bytes(63, '\0');
        patterns += be16(64) + be32(static_cast<std::uint32_t>(rows.size())) + rows;
    }
    Bytes data;
    for (const DbmSample& sample : layout.samples) {
        const std::uint32_t flags =
            sample.length == 0 ? 0 : static_cast<std::uint32_t>(sample.bytesPerFrame == 4 ? 4 : sample.bytesPerFrame);
        data += be32(flags) + be32(sample.length) +
                repeated(sample.fill, std::size_t{sample.length} * static_cast<std::size_t>(sample.bytesPerFrame));
    }

    Bytes out = Bytes("DBM0\x02\x15\0\0", 8) + dbmChunk("NAME", name) + dbmChunk("INFO", info) +
                dbmChunk("SONG", song) + dbmChunk("INST", instruments);
    if (layout.samplesFirst)
        return out + dbmChunk("SMPL", data) + dbmChunk("PATT", patterns);
    return out + dbmChunk("PATT", patterns) + dbmChunk("SMPL", data);
}

} // namespace zendrow::test
