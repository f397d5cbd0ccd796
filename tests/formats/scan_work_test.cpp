// The whole-file search's work stays within a small multiple of the file's size, counted in the
// scanner's steps, on files crafted to make each format's check work as hard as it can.
#include <gtest/gtest.h>

#include "engine/module_scanner.h"
#include "tests/support/format_cases.h"
#include "tests/support/format_samples.h"
#include "tests/support/memory_file.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

// The file is made when its case runs: every test program lists all the cases when it starts,
// and megabytes of crafted bytes made then would cost every other test's start.
struct WorkCase {
    std::string name;
    test::Bytes (*make)(std::size_t size);
    std::size_t size;

    test::Bytes file() const { return make(size); }
};

void PrintTo(const WorkCase& c, std::ostream* os) {
    *os << c.name << " (" << c.size << " bytes)";
}

std::uint64_t scanSteps(const test::Bytes& bytes, std::vector<FoundModule>& found) {
    test::MemoryFile file(bytes);
    test::ScanResult result = test::scanFile(file, bytes.size());
    EXPECT_TRUE(result.ok) << result.error;
    found = std::move(result.modules);
    return result.steps;
}

class ScanWorkTest : public testing::TestWithParam<WorkCase> {};

TEST_P(ScanWorkTest, StaysWithinASmallMultipleOfTheFileSize) {
    const test::Bytes file = GetParam().file();
    std::vector<FoundModule> found;
    const std::uint64_t steps = scanSteps(file, found);
    EXPECT_LE(steps, ModuleScanner::kStepsUpFront + ModuleScanner::kStepsPerByte * file.size());
    EXPECT_LE(steps, 10 * file.size());
    std::uint64_t end = 0;
    for (const FoundModule& module : found) {
        EXPECT_GE(module.offset, end);
        end = module.offset + module.length;
    }
    EXPECT_LE(end, file.size());
}

std::vector<WorkCase> workCases() {
    std::vector<WorkCase> cases;
    for (const test::CraftedInput& input : test::craftedInputs())
        for (std::size_t size : {std::size_t{256} << 10, std::size_t{1300} << 10})
            cases.push_back({std::string(input.name) + "_" + std::to_string(size >> 10) + "KiB", input.make, size});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Crafted, ScanWorkTest, testing::ValuesIn(workCases()),
                         [](const testing::TestParamInfo<WorkCase>& info) { return info.param.name; });

TEST_P(ScanWorkTest, ModulesAfterTheCraftedBytesAreStillFound) {
    // The budget grows with the bytes scanned: a crafted stretch spends its own share only.
    const test::Bytes song = test::buildIt({.title = "After", .samples = {{.length = 1000}}});
    const std::size_t at = GetParam().size + (std::size_t{2} << 20);
    const test::Bytes file = test::containerOf({{0, GetParam().file()}, {at, song}}, at + song.size() + 100);
    std::vector<FoundModule> found;
    scanSteps(file, found);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.back().offset, at);
    EXPECT_EQ(found.back().length, song.size());
    EXPECT_EQ(found.back().title, "After");
}

TEST(ScanWork, SamplesThatShareCompressedDataWalkItOnce) {
    // 3999 sample headers, one compressed sample of 2^32 - 1 frames in empty blocks: a module.
    const test::Bytes file = test::craftedItSamples(700 * 1024, true);
    std::vector<FoundModule> found;
    const std::uint64_t steps = scanSteps(file, found);
    const std::uint64_t data = 0xC0 + 4 * 3999 + 80 * 3999;
    ASSERT_EQ(found.size(), 2u) << "the second, cut by the end of the file";
    EXPECT_EQ(found[0].kind, ModuleKind::IT);
    EXPECT_EQ(found[0].offset, 0u);
    EXPECT_EQ(found[0].length, data + 2 * 131072);
    EXPECT_EQ(found[0].missing, 0u);
    EXPECT_LE(steps, ModuleScanner::kStepsPerByte * file.size()) << "3999 walks of the same blocks would not fit";
}

} // namespace
} // namespace zendrow
