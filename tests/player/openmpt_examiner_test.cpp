#include "player/openmpt_examiner.h"

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/memory_file.h"
#include "tests/support/module_builder.h"

namespace zendrow::player {
namespace {

using test::Bytes;

struct ExamineCase {
    std::string description;
    Bytes module;
    bool playable;
    int channels = 0;
    int patterns = 0;
    int instruments = 0;
    int samples = 0;
    /// What libopenmpt's name of the tracker starts with; only IT names its tracker plainly, the
    /// others are libopenmpt's guess from the header's habits.
    std::string trackerStart{};
};

void PrintTo(const ExamineCase& c, std::ostream* os) {
    *os << c.description;
}

std::vector<ExamineCase> examineCases() {
    const Bytes it = test::buildIt({.title = "Song",
                                    .patterns = 3,
                                    .instruments = 2,
                                    .samples = {{.length = 100, .fill = "ab"}, {.length = 40, .sixteenBit = true}}});
    return {
        {"IT with instruments", it, true, 1, 3, 2, 2, "Impulse Tracker 2.14"},
        {"IT with samples only", test::buildIt({.samples = {{.length = 10}, {.length = 10}, {.length = 10}}}), true, 1,
         1, 0, 3, "Impulse Tracker 2.14"},
        {"S3M of 6 channels",
         test::buildS3m({.channels = 6, .patterns = 2, .samples = {{.length = 64}, {.length = 32}}}), true, 6, 2, 0, 2,
         ""},
        {"XM of 8 channels",
         test::buildXm({.channels = 8,
                        .patterns = 2,
                        .instruments = {{.samples = {{.length = 64}, {.length = 32}}}, {.samples = {{.length = 16}}}}}),
         true, 8, 2, 2, 3, ""},
        {"MOD of 4 channels", test::buildMod({.title = "Four"}), true, 4, 1, 0, 31, ""},
        {"MOD of 8 channels", test::buildMod({.channels = 8, .orders = {0, 1}}), true, 8, 2, 0, 31, ""},
        // What the default search accepts from a signature alone: libopenmpt wants the whole header.
        {"IT signature and title only", test::itModule("Beta"), false},
        {"IT cut inside its header", it.substr(0, 100), false},
        {"nothing", Bytes(), false},
    };
}

class OpenMptExaminerTest : public testing::TestWithParam<ExamineCase> {};

// Each module is examined where it lies in a larger file, and only its own bytes are read.
TEST_P(OpenMptExaminerTest, GivesWhatLibopenmptSeesOfTheModule) {
    const ExamineCase& c = GetParam();
    const Bytes before = test::junk(77);
    test::MemoryFile file(before + c.module + test::junk(500, 2));
    OpenMptExaminer examiner;
    const ModuleDetails details = examiner.examine(file, before.size(), c.module.size());
    EXPECT_LE(file.bytesRead, c.module.size());
    ASSERT_EQ(details.playable, c.playable) << details.reason;
    EXPECT_FALSE(details.tooLarge);
    if (!c.playable) {
        EXPECT_TRUE(details.reason.starts_with("libopenmpt refused it")) << details.reason;
        EXPECT_EQ(details.channels + details.patterns + details.instruments + details.samples, 0);
        return;
    }
    EXPECT_EQ(details.channels, c.channels);
    EXPECT_EQ(details.patterns, c.patterns);
    EXPECT_EQ(details.instruments, c.instruments);
    EXPECT_EQ(details.samples, c.samples);
    EXPECT_TRUE(details.tracker.starts_with(c.trackerStart)) << details.tracker;
    EXPECT_GT(details.duration, 0.0);
    EXPECT_TRUE(details.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpenMptExaminerTest, testing::ValuesIn(examineCases()), [](const auto& info) {
    std::string name;
    for (char c : info.param.description)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// Each pattern of the builders plays its 64 rows once at the default speed and tempo (6 ticks of
// 2.5 / 125 s): the duration is the player's, not a guess from the file's size.
TEST(OpenMptExaminerDurationTest, IsThePlayedLengthOfTheSong) {
    test::MemoryFile file(test::buildIt({.patterns = 2}));
    const ModuleDetails details = OpenMptExaminer().examine(file, 0, test::buildIt({.patterns = 2}).size());
    ASSERT_TRUE(details.playable) << details.reason;
    EXPECT_NEAR(details.duration, 2 * 64 * 6 * 2.5 / 125, 0.001);
}

// A module past the cap is not read at all, and says why; one that cannot be read is not playable.
TEST(OpenMptExaminerBoundsTest, ReadsNothingPastTheCapAndReportsReadFailures) {
    const Bytes it = test::buildIt({.title = "Song"});
    test::MemoryFile file(it);
    const ModuleDetails large = OpenMptExaminer(it.size() - 1).examine(file, 0, it.size());
    EXPECT_TRUE(large.tooLarge);
    EXPECT_FALSE(large.playable);
    EXPECT_EQ(file.bytesRead, 0u);
    EXPECT_TRUE(OpenMptExaminer(it.size()).examine(file, 0, it.size()).playable);

    test::MemoryFile failing(it);
    failing.failAt = 200;
    const ModuleDetails unread = OpenMptExaminer().examine(failing, 0, it.size());
    EXPECT_FALSE(unread.playable);
    EXPECT_FALSE(unread.tooLarge);
    EXPECT_EQ(unread.reason, "cannot read: Input/output error");
    // Bytes that end before the length given are not handed to libopenmpt as if whole.
    const ModuleDetails shortFile = OpenMptExaminer().examine(file, 0, it.size() + 10);
    EXPECT_FALSE(shortFile.playable);
    EXPECT_EQ(shortFile.reason, "cannot read: the module ends early");
}

} // namespace
} // namespace zendrow::player
