// MadTracker 2 in the whole-file search: stored strictly one structure after the other, so every
// header up to the sample data must be in the file, and only the sample data can be cut.
#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"
#include "tests/support/mt2_builder.h"

namespace zendrow::test {
namespace {

Bytes fullMt2(const std::string& title) {
    return buildMt2({.title = title,
                     .channels = 6,
                     .patterns = 2,
                     .instruments = 2,
                     .samples = {{.length = 1000, .fill = "mt2"},
                                 {.length = 600, .sixteenBit = true},
                                 {.length = 0},
                                 {.length = 401, .stereo = true},
                                 {.length = 803, .sixteenBit = true, .stereo = true},
                                 {.length = 5000, .external = true}},
                     .message = "Made for the tests."});
}

std::vector<FormatCase> mt2Cases() {
    std::vector<FormatCase> cases;
    auto alone = [&](const std::string& what, const Bytes& module, const std::string& title) {
        cases.push_back({what + ", alone", module, {{ModuleKind::MT2, 0, module.size(), 0, title}}});
        cases.push_back({what + ", in junk",
                         junk(1001, 7) + module + junk(333, 8),
                         {{ModuleKind::MT2, 1001, module.size(), 0, title}}});
    };
    alone("every kind of sample, instruments, a message", fullMt2("Full MT2"), "Full MT2");
    alone("packed patterns", buildMt2({.title = "Packed", .patterns = 3, .packedPatterns = true}), "Packed");
    alone("odd-sized packed patterns",
          buildMt2({.title = "Odd", .channels = 2, .packedPatterns = true, .samples = {{.length = 7}}}), "Odd");
    alone("drums", buildMt2({.title = "Drums", .samples = {{.length = 64}}, .drums = true}), "Drums");
    alone("automation, counted with the plugins",
          buildMt2({.title = "Automated", .patterns = 2, .samples = {{.length = 64}}, .automation = true}),
          "Automated");
    alone("nothing but the slots", buildMt2({.title = "Bare", .channels = 1, .patterns = 0}), "Bare");
    const Bytes wide = buildMt2({.title = std::string(64, 'W') + "XY", .channels = 64});
    cases.push_back({"title fills its field", wide, {{ModuleKind::MT2, 0, wide.size(), 0, std::string(64, 'W')}}});
    const Bytes latin = buildMt2({.title = "Caf\xe9  "});
    cases.push_back({"title keeps its high bytes", latin, {{ModuleKind::MT2, 0, latin.size(), 0, "Caf\xe9"}}});

    // Cuts: sample data is the last thing stored and may be cut; a header cut leaves no module.
    const Bytes full = fullMt2("Cut");
    const std::size_t external = 4 + 12 + 11; // the last sample's file name
    cases.push_back({"cut in an external sample's name",
                     junk(21, 9) + full.substr(0, full.size() - 1),
                     {{ModuleKind::MT2, 21, full.size() - 1, 1, "Cut"}}});
    // Cut before the external sample's name: its length is unknown, its 16 bytes of header are not.
    const std::size_t beforeName = full.size() - external - 50;
    cases.push_back({"cut before an external sample's name",
                     full.substr(0, beforeName),
                     {{ModuleKind::MT2, 0, beforeName, external + 50, "Cut", true}}});
    const Bytes bare = buildMt2({.title = "Slots", .patterns = 3, .samples = {{.length = 100}}});
    cases.push_back({"cut in its sample data",
                     bare.substr(0, bare.size() - 40),
                     {{ModuleKind::MT2, 0, bare.size() - 40, 40, "Slots"}}});
    for (std::size_t keep : {std::size_t{100}, std::size_t{126 + 256 + 2 + 3}, std::size_t{126 + 256 + 6 + 30},
                             bare.size() - 100 - 8 - 20})
        cases.push_back({"cut in its headers at " + std::to_string(keep), junk(5, 10) + bare.substr(0, keep), {}});

    // False signatures: each one field away from a module.
    auto spoiled = [&](const std::string& what, std::size_t at, const Bytes& value) {
        Bytes module = buildMt2({.title = what, .samples = {{.length = 64}}});
        module.replace(at, value.size(), value);
        cases.push_back({"not a module: " + what, junk(3, 11) + module + junk(3000, 12), {}});
    };
    spoiled("version 3", 8, u16le(0x0300));
    spoiled("version 1", 8, u16le(0x0199));
    spoiled("no channels", 112, u16le(0));
    spoiled("65 channels", 112, u16le(65));
    spoiled("257 orders", 106, u16le(257));
    spoiled("257 samples", 124, u16le(257));
    spoiled("extra data past the end", 126 + 256 + 2, u32le(0x10000000));
    // The first sample slot's size: before the sample data, 255 empty slots and its own 36 + 26 bytes.
    spoiled("a sample slot past the end", buildMt2({.samples = {{.length = 64}}}).size() - 64 - 255 * 36 - 62 + 32,
            u32le(0x01000000));
    cases.push_back({"the signature alone", junk(40, 13) + "MT20" + junk(500, 14), {}});

    // Beside modules of the other kinds, back to back and with junk between.
    const Bytes it = buildIt({.title = "IT", .samples = {{.length = 100}}});
    const Bytes mod = buildMod({.title = "MOD"});
    const Bytes xm = buildXm({.title = "XM"});
    const Bytes a = fullMt2("First");
    const Bytes b = buildMt2({.title = "Second", .packedPatterns = true, .drums = true, .automation = true});
    const Bytes file = containerOf({{10, it}, {20 + it.size(), a}, {30 + it.size() + a.size(), mod}},
                                   40 + it.size() + a.size() + mod.size()) +
                       b + xm + a;
    std::uint64_t at = 40 + it.size() + a.size() + mod.size();
    cases.push_back({"beside other kinds",
                     file,
                     {{ModuleKind::IT, 10, it.size(), 0, "IT"},
                      {ModuleKind::MT2, 20 + it.size(), a.size(), 0, "First"},
                      {ModuleKind::MOD, 30 + it.size() + a.size(), mod.size(), 0, "MOD"},
                      {ModuleKind::MT2, at, b.size(), 0, "Second"},
                      {ModuleKind::XM, at + b.size(), xm.size(), 0, "XM"},
                      {ModuleKind::MT2, at + b.size() + xm.size(), a.size(), 0, "First"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Mt2, FormatTableTest, testing::ValuesIn(mt2Cases()), formatCaseName);

} // namespace
} // namespace zendrow::test
