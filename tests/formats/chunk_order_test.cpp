// The chunked formats in the whole-file search with their chunks in another order than their
// tracker's: each module is found whole, with its exact length, as players read it.
#include "tests/support/chunk_orders.h"
#include "tests/support/format_cases.h"
#include "tests/support/format_samples.h"

namespace zendrow {
namespace {

using test::FormatTableTest;

std::vector<test::FormatCase> chunkOrderCases() {
    std::vector<test::FormatCase> cases;
    for (const test::ReorderedModule& m : test::reorderedModules())
        test::addWhole(cases, m.description, m.kind, m.module, test::foundTitle(m.kind, m.title));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ChunkOrder, FormatTableTest, testing::ValuesIn(chunkOrderCases()), test::formatCaseName);

} // namespace
} // namespace zendrow
