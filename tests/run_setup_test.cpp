/*
 * Feeds runSetup a table of RunChoices and checks the RunSetup it returns field by field, down to
 * whether the archive opener and the examiner are set at all. kExamines follows the
 * ZENDROW_HAS_PLAYER build flag, so one table holds in builds with and without the player. The
 * last check ties the default job count to defaultJobCount().
 */
#include "app/run_setup.h"

#include <gtest/gtest.h>

namespace zendrow {
namespace {

#ifdef ZENDROW_HAS_PLAYER
// An examiner is expected only where the build defines ZENDROW_HAS_PLAYER.
constexpr bool kExamines = true;
#else
constexpr bool kExamines = false;
#endif

struct SetupCase {
    const char* description;
    RunChoices choices;
    bool archives; ///< an archive opener is set
    bool examiner; ///< an examiner is set
};

// Both front ends make their runs' settings here: every choice reaches the run, the archive layer
// comes with the whole-file search only, and the examiner with details only.
TEST(RunSetup, TurnsAFrontEndsChoicesIntoTheRunsSettings) {
    // One shared choice; the test compares the pointer the run holds with this one, so the run
    // must keep the same object.
    auto chosen = std::make_shared<ModuleChoice>();
    chosen->add("a.dat", {}, 16);
    const SetupCase cases[] = {
        {"the default search opens no archives, passwords or not",
         {.destination = "out", .passwords = {"pw"}, .jobs = 1},
         false,
         false},
        {"the whole-file search opens archives without passwords",
         {.search = SearchMode::WholeFile, .destination = "out"},
         true,
         false},
        {"details come with an examiner where the build has the player",
         {.destination = "out", .details = true},
         false,
         kExamines},
        {"a listing of chosen modules keeps its choice, its limit and its jobs",
         {.naming = NamingRule::FromSourceFiles,
          .search = SearchMode::WholeFile,
          .destination = "elsewhere",
          .passwords = {"one", "two"},
          .maxUnpacked = 1 << 20,
          .details = true,
          .jobs = 3,
          .listOnly = true,
          .chosen = chosen},
         true,
         kExamines},
    };
    for (const SetupCase& c : cases) {
        // Tags each failure with the case it came from, since all cases run in one test.
        SCOPED_TRACE(c.description);
        const RunSetup setup = runSetup(c.choices);
        EXPECT_EQ(setup.run.listOnly, c.choices.listOnly);
        EXPECT_EQ(setup.run.jobs, c.choices.jobs);
        EXPECT_EQ(setup.file.naming, c.choices.naming);
        EXPECT_EQ(setup.file.search, c.choices.search);
        EXPECT_EQ(setup.file.destination, c.choices.destination);
        EXPECT_EQ(setup.file.maxUnpacked, c.choices.maxUnpacked);
        EXPECT_EQ(setup.file.chosen, c.choices.chosen);
        // Only whether a pointer is set is checked, not what it points to.
        EXPECT_EQ(setup.file.archives != nullptr, c.archives);
        EXPECT_EQ(setup.file.examiner != nullptr, c.examiner);
    }
    EXPECT_EQ(RunChoices{}.jobs, defaultJobCount()) << "a front end that says nothing runs one job per core";
}

} // namespace
} // namespace zendrow
