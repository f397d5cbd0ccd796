/*
 * Tests reasonText, which fills the numbered %N placeholders in a reason pattern from a list of
 * arguments. It also checks the shape of every pattern in kFailureReasons. Each FillCase row gives
 * a pattern, its arguments and the exact text expected back.
 */
#include "engine/failure_reasons.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace zendrow {
namespace {

struct FillCase {
    const char* description;
    std::string pattern;
    std::vector<std::string> arguments;
    std::string text;
};

class ReasonTextTest : public testing::TestWithParam<FillCase> {};

TEST_P(ReasonTextTest, FillsEachPlaceholderOnce) {
    const FillCase& c = GetParam();
    // The views point into the FillCase strings, which outlive the call. Every row holds zero, one
    // or three arguments, so the default branch passes three.
    std::vector<std::string_view> arguments(c.arguments.begin(), c.arguments.end());
    std::string text;
    switch (arguments.size()) {
    case 0:
        text = reasonText(c.pattern, {});
        break;
    case 1:
        text = reasonText(c.pattern, {arguments[0]});
        break;
    default:
        text = reasonText(c.pattern, {arguments[0], arguments[1], arguments[2]});
        break;
    }
    EXPECT_EQ(text, c.text);
}

// The second row shows that "%2" and "%1%3" inside the arguments come out untouched. The third row
// shows that %0, a %2 with only one argument, and a % before a space all stay as written.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ReasonTextTest,
    testing::Values(FillCase{"AfterItsWords", kCannotOpen, {"No such file or directory"},
                             "cannot open: No such file or directory"},
                    FillCase{"ArgumentsHoldingPlaceholdersStayAsTheyAre",
                             kCannotMoveAside,
                             {"/out/%2", "/out/%1%3.old", "Denied %1"},
                             "cannot move \"/out/%2\" aside to \"/out/%1%3.old\": Denied %1"},
                    FillCase{"PercentSignsThatNameNoArgument", "100% of %1, %0 and %2", {"x"}, "100% of x, %0 and %2"},
                    FillCase{"ATextWhole", kEncrypted, {}, "encrypted"}),
    [](const testing::TestParamInfo<FillCase>& info) { return info.param.description; });

// The window finds what a reason names by its placeholders: each pattern numbers them from %1 on,
// each once.
TEST(FailureReasons, PlaceholdersAreNumberedFromOneEachOnce) {
    // Every % counts, with the character after it. "%2 %1" gives {'1','2'} and passes, while "%1
    // %1" gives {'1','1'} against {'1','2'} and fails. A literal percent sign in a listed reason
    // would also fail.
    for (const std::string_view reason : kFailureReasons) {
        std::multiset<char> numbers;
        for (std::size_t i = 0; i + 1 < reason.size(); ++i)
            if (reason[i] == '%')
                numbers.insert(reason[i + 1]);
        std::multiset<char> expected;
        for (char number = '1'; number < char('1' + numbers.size()); ++number)
            expected.insert(number);
        EXPECT_EQ(numbers, expected) << reason;
    }
}

} // namespace
} // namespace zendrow
