#include "tests/support/dsm_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

namespace {

Bytes chunk(std::string_view id, const Bytes& data) {
    return Bytes(id) + u32le(static_cast<std::uint32_t>(data.size())) + data;
}

} // namespace

Bytes buildDsm(const DsmLayout& layout) {
    Bytes song(192, '\0');
    writer::putText(song, 0, layout.title, 28);
    writer::put16(song, 28, 0x40);
    writer::put16(song, 36, static_cast<unsigned>(layout.patterns));
    writer::put16(song, 38, static_cast<unsigned>(layout.samples.size()));
    writer::put16(song, 40, static_cast<unsigned>(layout.patterns));
    writer::put16(song, 42, static_cast<unsigned>(layout.channels));
    writer::put8(song, 44, 64);
    writer::put8(song, 45, 0x80);
    writer::put8(song, 46, 6);
    writer::put8(song, 47, 125);
    for (int c = 0; c < 16; ++c)
        writer::put8(song, 48 + static_cast<std::size_t>(c), c % 2 == 0 ? 0x20 : 0x60);
    for (int i = 0; i < 128; ++i)
        writer::put8(song, 64 + static_cast<std::size_t>(i), i < layout.patterns ? static_cast<unsigned>(i) : 0xFF);

    Bytes instruments;
    for (std::size_t i = 0; i < layout.samples.size(); ++i) {
        Bytes header(64, '\0');
        writer::putText(header, 0, "SAMPLE.RAW", 13);
        writer::put8(header, 15, 64);
        writer::put32(header, 16, layout.samples[i]);
        writer::put32(header, 32, 8363);
        writer::putText(header, 36, "Sample " + std::to_string(i + 1), 28);
        instruments += chunk("INST", header + repeated("\x80\x81", layout.samples[i]));
    }
    Bytes patterns;
    for (int i = 0; i < layout.patterns; ++i) {
        // Row 0: channel 0 with a note and instrument 1; 64 row ends.
        const Bytes rows = Bytes("\xc0\x31\x01", 3) + Bytes(64, '\0');
        patterns += chunk("PATT", u16le(static_cast<std::uint16_t>(rows.size() + 2)) + rows);
    }
    const Bytes body =
        "DSMF" + chunk("SONG", song) + (layout.patternsFirst ? patterns + instruments : instruments + patterns);
    return "RIFF" + u32le(static_cast<std::uint32_t>(body.size() + layout.riffSizeAdded)) + body;
}

} // namespace zendrow::test
