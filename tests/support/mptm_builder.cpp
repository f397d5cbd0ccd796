#include "tests/support/mptm_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

/// A number of the serialized block that says its width (1, 2, 4 or 8 bytes) in its two low bits.
Bytes number1248(std::uint64_t value, bool wide) {
    const unsigned widthCode = wide ? 3 : value < (1u << 6) ? 0 : value < (1u << 14) ? 1 : value < (1u << 30) ? 2 : 3;
    const std::uint64_t coded = value << 2 | widthCode;
    Bytes out;
    for (unsigned i = 0; i < (1u << widthCode); ++i)
        out += static_cast<char>(coded >> (8 * i) & 0xFF);
    return out;
}

Bytes itPartOf(const MptmLayout& layout) {
    Bytes out = buildIt(layout.it);
    put16(out, 0x28, layout.version);
    put16(out, 0x2A, 0x0888);
    if (layout.properties) {
        // OpenMPT's properties, its codes reversed as it writes them: an instrument's MIDI bank, the
        // song's channel count and the version that saved it.
        const std::vector<PropertyEntry> instrumentEntries = {{"KBDM", u16le(0)}};
        out += openMptProperties(layout.it.instruments > 0 ? instrumentEntries : std::vector<PropertyEntry>{},
                                 layout.it.instruments, {{"...C", u16le(4)}, {"VWSL", u32le(0x01300000)}});
    }
    return out;
}

/// The trailer at at: the block ("228", its id "mptm", its header with variable ids, start and size
/// in the map and a version, the entries' count and the map's place), the entries' data, the map,
/// then the pointer back at the block.
Bytes trailer(const MptmLayout& layout, std::size_t at) {
    const bool wide = layout.wideNumbers;
    Bytes block = "228" + Bytes("\x04mptm", 5);
    block += '\x1F';                          // ids of variable size, starts and sizes in the map, a version
    block += Bytes("\x08\x00\x01", 3);         // two bytes of header data: flag byte 0 = ids of variable size
    block += number1248(0x01300000, true);    // the version that wrote it
    block += '\x01';                          // custom ids: of variable size
    block += u16le(layout.entries.size() << 2 | 1);
    const std::size_t mapField = block.size();
    block += Bytes(8, '\0');
    Bytes map;
    for (const MptmEntry& entry : layout.entries) {
        map += static_cast<char>(entry.id.size() << 1) + entry.id;
        map += number1248(block.size(), wide) + number1248(entry.data.size(), wide);
        block += entry.data;
    }
    const std::uint64_t mapAt = block.size();
    block.replace(mapField, 8, u64le(mapAt << 2 | 3));
    return block + map + u32le(at);
}

} // namespace

std::size_t mptmTrailerAt(const MptmLayout& layout) {
    return itPartOf(layout).size();
}

Bytes buildMptm(const MptmLayout& layout) {
    const Bytes it = itPartOf(layout);
    return it + trailer(layout, it.size());
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// MPTM candidates back to back: the smallest IT layout with MPTM's version, each followed by a
/// trailer whose map holds 16000 entries but whose pointer does not point back, so that every
/// candidate walks the whole map before it is turned down.
Bytes craftedMptmMaps(std::size_t size) {
    MptmLayout layout{.it = {.title = "Crafted", .patterns = 0}, .properties = false};
    layout.entries.assign(16000, MptmEntry{"", {}});
    Bytes unit = buildMptm(layout);
    put32(unit, unit.size() - 4, 0);
    return repeated(unit, size);
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::MPTM>() {
    return {
        .plain = [](const std::string& title) { return buildMptm({.it = {.title = title}}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"MPTM with instruments, samples and a message",
                     buildMptm({.it = {.title = "Full MPTM",
                                       .patterns = 2,
                                       .instruments = 1,
                                       .samples = {{.length = 300, .fill = "mptm"},
                                                   {.length = 5000, .sixteenBit = true,
                                                    .encoding = ItSample::Encoding::Compressed}},
                                       .message = "OpenMPT's own."}}),
                     "mptm", "Full MPTM"},
                    {"MPTM with wide numbers in its trailer",
                     buildMptm({.it = {.title = "Wide", .samples = {{.length = 64}}},
                                .entries = {{"a", Bytes(3, 'a')}, {"bb", Bytes(70, 'b')}},
                                .wideNumbers = true}),
                     "mptm", "Wide"},
                    {"MPTM with no properties and an empty trailer",
                     buildMptm({.it = {.title = "Bare"}, .properties = false, .entries = {}}), "mptm", "Bare"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({
                    {"mptm", buildMptm({.it = {.title = "Seed MPTM", .instruments = 1, .samples = {{.length = 40}}}})},
                    {"mptm_wide", buildMptm({.it = {.title = "Seed wide"},
                                             .entries = {{"x", Bytes(5, 'x')}, {"", {}}},
                                             .wideNumbers = true})},
                });
            },
        .crafted = {{"mptm_maps", craftedMptmMaps}},
    };
}

} // namespace zendrow::test
