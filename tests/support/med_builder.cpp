#include "tests/support/med_builder.h"

#include "tests/support/module_builder.h"

namespace zendrow::test {

namespace {

void putBe16(Bytes& out, std::size_t at, unsigned value) {
    out.at(at) = static_cast<char>((value >> 8) & 0xFF);
    out.at(at + 1) = static_cast<char>(value & 0xFF);
}
void putBe32(Bytes& out, std::size_t at, std::uint32_t value) {
    putBe16(out, at, value >> 16);
    putBe16(out, at + 2, value & 0xFFFF);
}
Bytes be16(unsigned value) {
    Bytes out(2, '\0');
    putBe16(out, 0, value);
    return out;
}
Bytes be32(std::uint32_t value) {
    Bytes out(4, '\0');
    putBe32(out, 0, value);
    return out;
}

} // namespace

Bytes buildMed(const MedLayout& layout) {
    const auto tracks = static_cast<std::size_t>(layout.tracks);
    const std::size_t blocks = static_cast<std::size_t>(layout.blocks);
    Bytes out(52, '\0');
    out.replace(0, 4, "MMD" + std::to_string(layout.version));

    std::vector<std::uint32_t> instrumentAt;
    auto writeInstruments = [&] {
        for (const MedSample& sample : layout.samples) {
            instrumentAt.push_back(sample.length != 0 ? static_cast<std::uint32_t>(out.size()) : 0);
            if (sample.length == 0)
                continue;
            out += be32(sample.length) + be16(sample.sixteenBit ? 0x10 : 0) + repeated(sample.fill, sample.length);
            if (out.size() % 2 != 0)
                out += '\0';
        }
    };
    if (layout.samplesFirst)
        writeInstruments();

    // The song: 63 sample headers, then the song proper.
    const std::size_t song = out.size();
    putBe32(out, 8, static_cast<std::uint32_t>(song));
    out += Bytes(63 * 8 + 284, '\0');
    for (std::size_t i = 0; i < layout.samples.size(); ++i)
        out[song + 8 * i + 6] = 64; // volume
    putBe16(out, song + 504, static_cast<unsigned>(blocks));
    putBe16(out, song + 764, 125); // tempo
    out[song + 769] = 6;           // ticks a row
    for (std::size_t i = 0; i < 16; ++i)
        out[song + 770 + i] = 64;
    out[song + 786] = 64;
    out[song + 787] = static_cast<char>(layout.samples.size());
    if (layout.version < 2) {
        putBe16(out, song + 506, static_cast<unsigned>(blocks));
        for (std::size_t i = 0; i < blocks; ++i)
            out[song + 508 + i] = static_cast<char>(i);
    } else {
        // One section playing one sequence of the blocks in order.
        putBe16(out, song + 506, 1);
        putBe16(out, song + 508 + 12, static_cast<unsigned>(tracks));
        putBe16(out, song + 508 + 14, 1);
        const std::size_t sequence = out.size();
        out += Bytes(32, '\0') + be32(0) + be32(0) + be16(static_cast<unsigned>(blocks));
        for (std::size_t i = 0; i < blocks; ++i)
            out += be16(static_cast<unsigned>(i));
        putBe32(out, song + 508, static_cast<std::uint32_t>(out.size()));
        out += be32(static_cast<std::uint32_t>(sequence));
        putBe32(out, song + 508 + 4, static_cast<std::uint32_t>(out.size()));
        out += be16(0);
        putBe32(out, song + 508 + 8, static_cast<std::uint32_t>(out.size()));
        out += Bytes(tracks, '\x40'); // track volumes
    }

    // The tables and the song name before the blocks and instruments, as OctaMED stores them.
    const std::size_t blockArray = out.size();
    putBe32(out, 16, static_cast<std::uint32_t>(blockArray));
    out += Bytes(4 * blocks, '\0');
    const std::size_t sampleArray = out.size();
    if (!layout.samples.empty()) {
        putBe32(out, 24, static_cast<std::uint32_t>(sampleArray));
        out += Bytes(4 * layout.samples.size(), '\0');
    }
    if (!layout.title.empty()) {
        const std::size_t expansion = out.size();
        putBe32(out, 32, static_cast<std::uint32_t>(expansion));
        out += Bytes(80, '\0');
        putBe32(out, expansion + 44, static_cast<std::uint32_t>(out.size()));
        putBe32(out, expansion + 48, static_cast<std::uint32_t>(layout.title.size() + 1));
        out += layout.title + '\0';
        if (out.size() % 2 != 0)
            out += '\0';
    }

    for (std::size_t i = 0; i < blocks; ++i) {
        putBe32(out, blockArray + 4 * i, static_cast<std::uint32_t>(out.size()));
        const std::size_t cell = layout.version == 0 ? 3 : 4;
        Bytes rows(64 * tracks * cell, '\0');
        rows[0] = 0x19; // a note with sample 1
        if (layout.version == 0) {
            rows[1] = 0x10;
            out += static_cast<char>(tracks) + Bytes(1, '\x3f') + rows;
        } else {
            rows[1] = 0x01;
            out += be16(static_cast<unsigned>(tracks)) + be16(63) + be32(0) + rows;
        }
    }
    if (!layout.samplesFirst)
        writeInstruments();
    for (std::size_t i = 0; i < instrumentAt.size(); ++i)
        putBe32(out, sampleArray + 4 * i, instrumentAt[i]);
    putBe32(out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

} // namespace zendrow::test
