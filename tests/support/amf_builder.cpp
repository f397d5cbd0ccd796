#include "tests/support/amf_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

Bytes buildAmf(const AmfLayout& layout) {
    const int version = layout.version;
    const int channels = version >= 9 ? layout.channels : 4;
    const auto samples = static_cast<std::uint32_t>(layout.samples.size());
    const int tracks = layout.orders * channels;

    Bytes out = "AMF" + Bytes(1, static_cast<char>(version)) + Bytes(32, '\0');
    writer::putText(out, 4, layout.title, 32);
    out += static_cast<char>(samples);
    out += static_cast<char>(layout.orders);
    out += u16le(static_cast<std::uint16_t>(tracks));
    if (version >= 9)
        out += static_cast<char>(channels);
    if (version >= 11) {
        for (int c = 0; c < (version >= 12 ? 32 : 16); ++c)
            out += static_cast<char>(c % 2 == 0 ? -32 : 32);
    } else if (version >= 9) {
        for (int c = 0; c < 16; ++c)
            out += static_cast<char>(c);
    }
    if (version >= 13)
        out += Bytes("\x7d\x06", 2);
    for (int o = 0; o < layout.orders; ++o) {
        if (version >= 14)
            out += u16le(64);
        for (int c = 0; c < channels; ++c)
            out += u16le(static_cast<std::uint16_t>(o * channels + c + 1));
    }

    const bool wide = version >= 10 && !layout.narrowHeaders;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const std::uint32_t index = layout.headersReversed ? samples - i : i + 1;
        const std::uint32_t length = layout.samples[index - 1].length;
        Bytes header(wide ? 65 : 59, '\0');
        writer::put8(header, 0, 1);
        writer::putText(header, 1, "Sample " + std::to_string(index), 32);
        writer::put32(header, 46, index);
        if (wide) {
            writer::put32(header, 50, length);
            writer::put16(header, 54, 8363);
            writer::put8(header, 56, 64);
            writer::put32(header, 61, 0);
        } else {
            writer::put16(header, 50, static_cast<unsigned>(length));
            writer::put16(header, 52, 8363);
            writer::put8(header, 54, 64);
            writer::put16(header, 57, version >= 10 ? 0 : 0xFFFF);
        }
        out += header;
    }

    for (int t = 0; t < tracks; ++t)
        out += u16le(static_cast<std::uint16_t>(t + 1));
    for (int t = 0; t < tracks; ++t) {
        // An instrument and a note at row 0, with a volume.
        const Bytes events("\x00\x80\x00\x00\x30\x40", 6);
        out += u16le(2) + Bytes(1, '\0') + events + (version == 1 ? Bytes(3, '\0') : Bytes());
    }
    for (const AmfSample& sample : layout.samples)
        out += repeated(sample.fill, sample.length);
    return out;
}

Bytes buildAsylum(const AsylumLayout& layout) {
    Bytes out(38 + 256 + 64 * 37, '\0');
    writer::putRaw(out, 0, Bytes("ASYLUM Music Format V1.0\0", 25));
    writer::put8(out, 32, 6);
    writer::put8(out, 33, 125);
    writer::put8(out, 34, static_cast<unsigned>(layout.samples.size()));
    writer::put8(out, 35, static_cast<unsigned>(layout.patterns));
    writer::put8(out, 36, static_cast<unsigned>(layout.patterns));
    for (int i = 0; i < layout.patterns; ++i)
        writer::put8(out, 38 + static_cast<std::size_t>(i), static_cast<unsigned>(i));
    for (std::size_t i = 0; i < layout.samples.size(); ++i) {
        const std::size_t at = 38 + 256 + 37 * i;
        writer::putText(out, at, "Sample " + std::to_string(i + 1), 22);
        writer::put8(out, at + 23, 64);
        writer::put32(out, at + 25, layout.samples[i]);
    }
    for (int i = 0; i < layout.patterns; ++i) {
        Bytes pattern(64 * 8 * 4, '\0');
        writer::putRaw(pattern, 0, Bytes("\x30\x01\x00\x00", 4)); // a note of instrument 1 on row 0
        out += pattern;
    }
    for (std::uint32_t length : layout.samples)
        out += repeated("as", length);
    return out;
}

} // namespace zendrow::test
