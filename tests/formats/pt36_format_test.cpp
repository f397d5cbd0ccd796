// ProTracker 3.6 modules in the whole-file search: the chunks' sizes as ProTracker writes them,
// the title from INFO or the module, cuts, and FORMs whose ProTracker module is only a MOD.
#include <gtest/gtest.h>

#include "tests/support/byte_writer.h"
#include "tests/support/format_cases.h"
#include "tests/support/mod_builder.h"
#include "tests/support/module_builder.h"
#include "tests/support/pt36_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

// INFO starts at 30; INFO takes 72 bytes and CMNT 40, so PTDT starts at 142 and, past its 8-byte
// header, the ProTracker module at 150.
constexpr std::size_t kInfoAt = 30;
constexpr std::size_t kPtdtAt = kInfoAt + 72 + 40; // after INFO and CMNT
constexpr std::size_t kModAt = kPtdtAt + 8;

std::vector<FormatCase> pt36Cases() {
    const ModuleKind pt36 = ModuleKind::PT36;
    const test::ModLayout inner{.title = "Inner", .orders = {0, 3, 1}, .sampleWords = {350, 0, 75}};
    const Bytes full = test::buildPt36({.name = "Full PT36", .module = inner});
    // The same module alone: a FORM that does not hold up is expected to leave exactly this MOD
    // behind.
    const Bytes mod = test::buildMod(inner);

    std::vector<FormatCase> cases;
    test::addWhole(cases, "ProTracker 3.6", pt36, full, "Full PT36");
    // With no name in INFO the title comes from the inner module.
    test::addWhole(cases, "no name in INFO: the module's title", pt36, test::buildPt36({.module = inner}), "Inner");
    test::addWhole(cases, "PTDT's size counting its header", pt36,
                   test::buildPt36({.name = "Counted", .ptdtSizeCountsItsHeader = true}), "Counted");
    // ANNO's size, 8 + 5, counts its own 8-byte id and size as well as the 5 bytes of hello.
    test::addWhole(cases, "another chunk before PTDT", pt36,
                   test::buildPt36({.name = "Extra", .extraChunk = "ANNO" + test::u32be(8 + 5) + "hello"}), "Extra");
    test::addCut(cases, "cut in its samples' data", pt36, full, full.size() - 300, "Full PT36");
    // The module's tag at 1080 ends its header at 1084; 2000 bytes further on lies inside its 4
    // patterns of 1024 bytes.
    test::addCut(cases, "cut in its patterns", pt36, full, kModAt + 1084 + 2000, "Full PT36");
    // 1000 bytes into the module stops short of the tag at 1080, so no module is left.
    test::addGone(cases, "cut in its module's header", full, kModAt + 1000);
    test::addGone(cases, "cut in INFO", full, kInfoAt + 40);
    cases.push_back({"its tag in junk", test::junk(8, 4) + "MODL" + test::junk(2000, 5), {}});

    // What is wrong with the FORM leaves the ProTracker module in it, which is a MOD.
    struct Unwrapped {
        const char* what;
        std::size_t at;
        std::string_view bytes;
    };
    // Each fault is in the FORM or its chunks, never in the module. A chunk size of 7 is one less
    // than the 8 bytes a chunk's id and size take.
    const Unwrapped unwrapped[] = {
        {"not a FORM", 0, "FORN"},
        {"VERS not first", 12, "VERT"},
        {"a chunk id that is not text", kInfoAt, "IN\x01O"},
        {"no INFO before PTDT", kInfoAt, "INFA"},
        {"INFO too short for its fields", kInfoAt + 4, std::string_view("\0\0\0\x47", 4)},
        {"a chunk shorter than its header", kInfoAt + 72 + 4, std::string_view("\0\0\0\x07", 4)},
        {"a chunk past the FORM's end", kInfoAt + 4, std::string_view("\x7F\0\0\0", 4)},
        {"a FORM too short for its chunks", 4, std::string_view("\0\0\0\x20", 4)},
    };
    for (const Unwrapped& u : unwrapped) {
        Bytes bad = full;
        test::writer::putRaw(bad, u.at, u.bytes);
        // The broken copy sits behind 9 bytes of junk, so its MOD is expected at 9 + 150.
        cases.push_back({std::string("a MOD in it: ") + u.what, test::junk(9, 8) + bad,
                         {{ModuleKind::MOD, 9 + kModAt, mod.size(), 0, "Inner"}}});
    }
    Bytes overflowing = full;
    // The FORM's size is set one byte short of the file less the FORM's own 8 bytes, so the
    // module's last byte lies outside the FORM.
    test::writer::putBe32(overflowing, 4, static_cast<std::uint32_t>(full.size() - 8 - 1));
    cases.push_back({"a MOD in it: the module past the FORM's end", overflowing,
                     {{ModuleKind::MOD, kModAt, mod.size(), 0, "Inner"}}});

    // Offsets inside the module: the tag at 1080, the order count at 950, the 128 order entries
    // from 952, and the first sample's volume 25 bytes into its header at 20.
    const test::Spoilt spoilt[] = {
        {"not a ProTracker tag", kModAt + 1080, 0x58585858, 4}, // "XXXX"
        {"no orders", kModAt + 950, 0},
        {"an order of 128", kModAt + 952 + 127, 128},
        {"a volume of 65", kModAt + 20 + 25, 65},
    };
    test::addSpoilt(cases, full, spoilt);

    cases.push_back(test::besideOtherFormats(pt36, full, "Full PT36", test::buildPt36({.name = "Second"}), "Second"));
    // The bare MOD between the two FORMs is reported on its own, and the second FORM is found
    // right after it.
    cases.push_back({"back to back with its own MOD",
                     full + mod + full,
                     {{pt36, 0, full.size(), 0, "Full PT36"},
                      {ModuleKind::MOD, full.size(), mod.size(), 0, "Inner"},
                      {pt36, full.size() + mod.size(), full.size(), 0, "Full PT36"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pt36, FormatTableTest, testing::ValuesIn(pt36Cases()), test::formatCaseName);

} // namespace
} // namespace zendrow
