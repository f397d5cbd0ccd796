// Runs the tables of tests/formats/*_format_test.cpp: each file scanned whole, its modules compared.
#include "tests/formats/format_scan.h"

#include "tests/support/memory_file.h"

namespace zendrow::test {
namespace {

TEST_P(FormatScanTest, FindsExactlyTheModules) {
    const FormatScanCase& c = GetParam();
    MemoryFile file(c.file);
    ModuleScanner scanner;
    std::string error;
    std::vector<FoundModule> found;
    ASSERT_TRUE(scanner.scan(
        file, c.file.size(),
        [&](const FoundModule& module) {
            found.push_back(module);
            return true;
        },
        [](std::uint64_t) { return true; }, error))
        << error;
    EXPECT_FALSE(file.readPastEnd);
    ASSERT_EQ(found.size(), c.modules.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE("module " + std::to_string(i));
        const ExpectedModule& expected = c.modules[i];
        EXPECT_EQ(found[i].kind, expected.kind);
        EXPECT_EQ(found[i].offset, expected.offset);
        EXPECT_EQ(found[i].length, expected.length);
        if (expected.missingAtLeast) {
            EXPECT_GT(found[i].missing, 0u);
            EXPECT_LE(found[i].missing, expected.missing);
        } else {
            EXPECT_EQ(found[i].missing, expected.missing);
        }
        EXPECT_EQ(found[i].title, expected.title);
    }
}

} // namespace
} // namespace zendrow::test
