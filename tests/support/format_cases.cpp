/*
 * Builds the rows of each format's scan table and checks the scanner against them. The add makers
 * append cases that place a module alone, among junk, cut short or with one field spoilt, and
 * besideOtherFormats places one format's modules between samples of every other format. scanAll
 * runs ModuleScanner over an in-memory file through scanFile and collects each module it reports.
 * expectModules then compares those modules with a row's expected list, field by field and in
 * order, and expectScan joins the two steps.
 */
#include "tests/support/format_cases.h"

#include <tuple>

#include <gtest/gtest.h>

#include "engine/formats/module_formats.h"
#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/memory_file.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

void addWhole(std::vector<FormatCase>& cases, const std::string& description, ModuleKind kind, const Bytes& module,
              const std::string& title) {
    // The alone row expects offset 0 and nothing missing. The second row puts 1001 junk bytes
    // before the module and 333 after it, so the expected offset is 1001 and the length stays
    // module.size() despite the trailing junk.
    cases.push_back({description + ", alone", module, {{kind, 0, module.size(), 0, title}}});
    cases.push_back(
        {description + ", among junk", junk(1001, 7) + module + junk(333, 8), {{kind, 1001, module.size(), 0, title}}});
}

void addCut(std::vector<FormatCase>& cases, const std::string& description, ModuleKind kind, const Bytes& module,
            std::size_t keep, const std::string& title, bool missingAtLeast) {
    // The expected module starts after the 21 junk bytes, is keep bytes long and reports the cut
    // bytes as missing: a 500-byte module kept to 200 gives offset 21, length 200 and missing 300.
    cases.push_back({description,
                     junk(21, 20) + module.substr(0, keep),
                     {{kind, 21, keep, module.size() - keep, title, missingAtLeast}}});
}

void addGone(std::vector<FormatCase>& cases, const std::string& description, const Bytes& module, std::size_t keep) {
    // The expected list is empty, so the scan must report nothing for a header cut this short.
    cases.push_back({description, junk(21, 21) + module.substr(0, keep), {}});
}

void addSpoilt(std::vector<FormatCase>& cases, const Bytes& module, std::span<const Spoilt> fields) {
    for (const Spoilt& field : fields) {
        // Each field is spoilt in a fresh copy, so each case differs from the valid module in that
        // one field only; any width other than 4 or 2 writes a single byte.
        Bytes bad = module;
        if (field.width == 4)
            writer::put32(bad, field.at, field.value);
        else if (field.width == 2)
            writer::put16(bad, field.at, field.value);
        else
            writer::put8(bad, field.at, field.value);
        // Every spoilt case expects no module at all.
        cases.push_back({std::string("turned down: ") + field.what, junk(9, 8) + bad, {}});
    }
}

FormatCase besideOtherFormats(ModuleKind kind, const Bytes& first, const std::string& firstTitle, const Bytes& second,
                              const std::string& secondTitle) {
    // A plain module of every other format (tests/support/format_samples.h), in the table's order,
    // with first after the first of them and second before the last.
    std::vector<std::tuple<ModuleKind, Bytes, std::string>> modules;
    // Walks the format table by index, so the other formats keep the table's order.
    for (std::size_t i = 0; i < kModuleFormats.size(); ++i) {
        const ModuleKind other = moduleKindAt(i);
        if (other == kind)
            continue;
        const std::string title(moduleFormat(other).name);
        // The expected title goes through foundTitle, so a format whose title the search does not
        // read expects an empty one.
        modules.emplace_back(other, samplesOf(other).plain(title), foundTitle(other, title));
    }
    // The insert happens after the others are collected, so first lands second in order; second is
    // then inserted before the last of the other formats.
    modules.emplace(modules.begin() + 1, kind, first, firstTitle);
    modules.emplace(modules.end() - 1, kind, second, secondTitle);
    std::vector<Placed> pieces;
    std::vector<ExpectedModule> expected;
    // The first piece starts at 77 and each next one 501 bytes past the previous piece's end;
    // after the loop, at is the last piece's end plus 501.
    std::size_t at = 77;
    for (const auto& [pieceKind, bytes, title] : modules) {
        pieces.push_back({at, bytes});
        // Every piece is a whole module, so each expects nothing missing.
        expected.push_back({pieceKind, at, bytes.size(), 0, title});
        at += bytes.size() + 501;
    }
    return {"beside modules of other formats", containerOf(pieces, at), expected};
}

ScanResult scanFile(InputFile& file, std::uint64_t size) {
    ScanResult result;
    ModuleScanner scanner;
    // Both callbacks return true on every call, and the found-module callback appends modules in
    // the order they are reported.
    result.ok = scanner.scan(
        file, size,
        [&](const FoundModule& module) {
            result.modules.push_back(module);
            return true;
        },
        [](std::uint64_t) { return true; }, result.error);
    // steps is read after scan has returned.
    result.steps = scanner.steps();
    return result;
}

std::vector<FoundModule> scanAll(const Bytes& bytes) {
    MemoryFile file(bytes);
    ScanResult result = scanFile(file, bytes.size());
    // EXPECT rather than ASSERT, so the test goes on after a failed scan and the modules found are
    // still returned for expectModules to compare.
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(file.readPastEnd);
    // 2 << 20 is 2 MiB, the largest single read MemoryFile may record.
    EXPECT_LE(file.largestRead, std::uint64_t{2} << 20);
    return std::move(result.modules);
}

void expectModules(const std::vector<FoundModule>& found, const std::vector<ExpectedModule>& expected) {
    // ASSERT stops the check on a count mismatch, because the loop indexes expected with found's
    // indices.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Each failure message names the index of the module it concerns.
        SCOPED_TRACE("module " + std::to_string(i));
        EXPECT_EQ(found[i].kind, expected[i].kind);
        EXPECT_EQ(found[i].offset, expected[i].offset);
        EXPECT_EQ(found[i].length, expected[i].length);
        // When the cut hides headers, any found missing count from 1 up to the expected count
        // passes: an expected 300 accepts 1 through 300.
        if (expected[i].missingAtLeast) {
            EXPECT_GT(found[i].missing, 0u);
            EXPECT_LE(found[i].missing, expected[i].missing);
        } else {
            EXPECT_EQ(found[i].missing, expected[i].missing);
        }
        EXPECT_EQ(found[i].title, expected[i].title);
    }
}

void expectScan(const FormatCase& c) {
    expectModules(scanAll(c.file), c.modules);
}

std::string formatCaseName(const testing::TestParamInfo<FormatCase>& info) {
    // The row index prefix keeps test names distinct even when two descriptions give the same
    // caseName.
    return std::to_string(info.index) + "_" + caseName(info.param.description);
}

} // namespace zendrow::test
