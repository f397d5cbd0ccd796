#include "tests/support/composer669_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildComposer669(const Composer669Layout& layout) {
    const auto patterns = static_cast<std::size_t>(layout.patterns);
    Bytes out(497, '\0');
    putText(out, 0, layout.unis ? "JN" : "if", 2);
    putText(out, 2, layout.title, 36, ' ');
    putText(out, 38, "Made for the tests.", 36, ' ');
    put8(out, 110, static_cast<unsigned>(layout.samples.size()));
    put8(out, 111, static_cast<unsigned>(patterns));
    for (std::size_t i = 0; i < 128; ++i) {
        put8(out, 113 + i, i < patterns ? static_cast<unsigned>(i) : 0xFF);
        put8(out, 241 + i, 4);  // tempo
        put8(out, 369 + i, 63); // the break row: the pattern's last
    }
    int n = 0;
    for (std::uint32_t length : layout.samples) {
        Bytes header(25, '\0');
        putText(header, 0, "SAMPLE" + std::to_string(++n) + ".SAM", 13);
        put32(header, 13, length);
        put32(header, 21, 0xFFFFF); // no loop
        out += header;
    }
    for (std::size_t p = 0; p < patterns; ++p) {
        Bytes pattern = repeated(Bytes("\xFF\x00\xFF", 3), 64 * 8 * 3);
        // Row 0, channel 1: a note with sample 1 at full volume.
        put8(pattern, 0, 36 << 2);
        put8(pattern, 1, 0x0F);
        out += pattern;
    }
    for (std::uint32_t length : layout.samples)
        out += repeated(layout.fill.empty() ? Bytes("\x80\xA0", 2) : layout.fill, length);
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// "if" and two bytes of 1, over and over: a 669 candidate every 4 bytes whose counts pass, so
/// that each reads its whole header before a tempo turns it down.
Bytes crafted669Headers(std::size_t size) {
    return repeated(Bytes("if\x01\x01", 4), size);
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::Composer669>() {
    return {
        .plain = [](const std::string& title) { return buildComposer669({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"Composer 669 with samples",
                     buildComposer669({.title = "Full 669", .patterns = 3, .samples = {1000, 0, 500}}), "669",
                     "Full 669"},
                    {"UNIS 669, one pattern", buildComposer669({.title = "UNIS 669", .unis = true}), "669", "UNIS 669"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({{"669", buildComposer669({.title = "Seed 669", .samples = {30, 20}})},
                                 {"669_unis", buildComposer669({.title = "Seed UNIS", .unis = true, .patterns = 2})}});
            },
        .crafted = {{"669_headers", crafted669Headers}},
    };
}

} // namespace zendrow::test
