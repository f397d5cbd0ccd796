#include "tests/support/mtm_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildMtm(const MtmLayout& layout) {
    const auto patterns = static_cast<std::size_t>(layout.patterns);
    const std::size_t tracks = patterns + static_cast<std::size_t>(layout.spareTracks);
    Bytes out(66, '\0');
    putText(out, 0, "MTM", 3);
    put8(out, 3, 0x10);
    putText(out, 4, layout.title, 20);
    put16(out, 24, static_cast<unsigned>(tracks));
    put8(out, 26, static_cast<unsigned>(patterns - 1));
    put8(out, 27, static_cast<unsigned>(patterns - 1));
    put16(out, 28, static_cast<unsigned>(layout.comment.size()));
    put8(out, 30, static_cast<unsigned>(layout.samples.size()));
    put8(out, 32, 64);
    put8(out, 33, static_cast<unsigned>(layout.channels));
    for (int i = 0; i < 32; ++i)
        put8(out, 34 + static_cast<std::size_t>(i), i % 2 == 0 ? 3 : 12);

    int n = 0;
    for (const MtmSample& sample : layout.samples) {
        Bytes header(37, '\0');
        putText(header, 0, "Sample " + std::to_string(++n), 22);
        put32(header, 22, sample.length);
        put8(header, 35, 64);
        put8(header, 36, sample.sixteenBit ? 1 : 0);
        out += header;
    }
    Bytes orders(128, '\0');
    for (std::size_t i = 0; i < patterns; ++i)
        put8(orders, i, static_cast<unsigned>(i));
    out += orders;
    for (std::size_t t = 0; t < tracks; ++t) {
        // Row 0: a note with sample 1.
        Bytes track(192, '\0');
        put8(track, 0, 24 << 2);
        put8(track, 1, 0x10);
        out += track;
    }
    for (std::size_t p = 0; p < patterns; ++p) {
        Bytes entry(64, '\0');
        put16(entry, 0, static_cast<unsigned>(p + 1)); // channel 1's track; the others are empty
        out += entry;
    }
    out += layout.comment;
    for (const MtmSample& sample : layout.samples)
        out += repeated(sample.fill.empty() ? Bytes("\x80\xC0", 2) : sample.fill, sample.length);
    return out;
}

} // namespace zendrow::test
