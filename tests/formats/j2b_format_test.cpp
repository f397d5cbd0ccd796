// Jazz Jackrabbit 2's packed modules in the whole-file search: found by their header and the
// CRC-32 of their packed body, kept packed, and named after their container (the title is packed).
#include "tests/support/format_cases.h"
#include "tests/support/j2b_builder.h"
#include "tests/support/module_builder.h"
#include "tests/support/mt2_builder.h"

namespace zendrow::test {
namespace {

Bytes withField(Bytes module, std::size_t at, const Bytes& value) {
    module.replace(at, value.size(), value);
    return module;
}

std::vector<FormatCase> j2bCases() {
    std::vector<FormatCase> cases;
    const Bytes amff = buildJ2b({.title = "Old style", .patterns = 3});
    const Bytes am = buildJ2b({.title = "New style", .am = true, .channels = 16, .patterns = 2});
    for (const auto& [what, module] : {std::pair{"AMFF", amff}, std::pair{"AM", am}}) {
        cases.push_back({std::string(what) + ", alone", module, {{ModuleKind::J2B, 0, module.size()}}});
        cases.push_back({std::string(what) + ", in junk",
                         junk(1001, 7) + module + junk(333, 8),
                         {{ModuleKind::J2B, 1001, module.size()}}});
    }

    // Cut in the body: as long as the header says, its CRC-32 unchecked. Cut in the header: nothing.
    cases.push_back({"cut in its body",
                     junk(21, 9) + amff.substr(0, amff.size() - 5),
                     {{ModuleKind::J2B, 21, amff.size() - 5, 5}}});
    cases.push_back({"cut after the zlib header", amff.substr(0, 26), {{ModuleKind::J2B, 0, 26, amff.size() - 26}}});
    for (std::size_t keep : {std::size_t{8}, std::size_t{23}, std::size_t{25}})
        cases.push_back({"cut at " + std::to_string(keep), junk(5, 10) + amff.substr(0, keep), {}});

    // Each one field away from a module, whole in the file.
    const std::uint32_t packed = static_cast<std::uint32_t>(amff.size() - 24);
    const struct {
        const char* what;
        std::size_t at;
        Bytes value;
    } spoiled[] = {
        {"a body byte changed: the CRC-32 differs", amff.size() - 3,
         Bytes(1, static_cast<char>(amff[amff.size() - 3] ^ 1))},
        {"the stored CRC-32 changed", 12, Bytes(1, static_cast<char>(amff[12] ^ 0x80))},
        {"a file length other than the packed one + 24", 8, u32le(packed + 25)},
        {"no packed body", 8, u32le(24) + u32le(0) + u32le(0)},
        {"an unpacked length too small for a RIFF header", 20, u32le(11)},
        {"more unpacked than deflate can give", 20, u32le(packed * 1032 + 1)},
        {"not deflate", 24, Bytes("\x79\x9c", 2)},
        {"a preset dictionary", 24, Bytes("\x78\xbb", 2)},
        {"zlib check bits wrong", 24, Bytes("\x78\x9d", 2)},
        {"another magic number", 4, Bytes("\xde\xad\xbe\xef", 4)},
    };
    for (const auto& s : spoiled)
        cases.push_back(
            {std::string("not a module: ") + s.what, junk(3, 11) + withField(amff, s.at, s.value) + junk(300, 12), {}});
    // The same with the body cut: the header alone turns it down.
    cases.push_back({"not a module: cut, another file length", withField(amff, 8, u32le(packed)).substr(0, 40), {}});

    // Beside modules of other kinds, and two J2Bs back to back.
    const Bytes it = buildIt({.title = "IT", .samples = {{.length = 100}}});
    const Bytes mt2 = buildMt2({.title = "MT2"});
    const Bytes mod = buildMod({.title = "MOD"});
    const Bytes file =
        containerOf({{10, it}, {20 + it.size(), amff}}, 30 + it.size() + amff.size()) + am + mt2 + amff + mod;
    const std::uint64_t at = 30 + it.size() + amff.size();
    cases.push_back({"beside other kinds",
                     file,
                     {{ModuleKind::IT, 10, it.size(), 0, "IT"},
                      {ModuleKind::J2B, 20 + it.size(), amff.size()},
                      {ModuleKind::J2B, at, am.size()},
                      {ModuleKind::MT2, at + am.size(), mt2.size(), 0, "MT2"},
                      {ModuleKind::J2B, at + am.size() + mt2.size(), amff.size()},
                      {ModuleKind::MOD, at + am.size() + mt2.size() + amff.size(), mod.size(), 0, "MOD"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(J2b, FormatTableTest, testing::ValuesIn(j2bCases()), formatCaseName);

} // namespace
} // namespace zendrow::test
