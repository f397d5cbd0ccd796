// Runs the tables of tests/formats/*_format_test.cpp: each file scanned whole, its modules compared.
#include "tests/support/format_cases.h"

namespace zendrow::test {
namespace {

TEST_P(FormatTableTest, FindsExactlyTheModules) {
    expectScan(GetParam());
}

} // namespace
} // namespace zendrow::test
