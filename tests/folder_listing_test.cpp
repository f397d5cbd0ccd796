#include "engine/folder_listing.h"

#include <filesystem>

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include "engine/output_naming.h"
#include "engine/utf8_path.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/fixtures.h"
#include "tests/support/platform.h"
#include "tests/support/temp_dir.h"

namespace zendrow {
namespace {

TEST(MatchesMask, WildcardsAndLetterCase) {
    const struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"Level1.vnr", "*.vnr", true},
        {"LEVEL1.VNR", "*.vnr", true},
        {"level1.vnr", "*.VNR", true},
        {"Level1.vnrx", "*.vnr", false},
        {"Level1.vn", "*.vnr", false},
        {".vnr", "*.vnr", true},
        {"a.vnr.bak", "*.vnr", false},
        {"a.b.vnr", "*.vnr", true},
        {"Song.it", "*.it", true},
        {"x", "?", true},
        {"", "?", false},
        {"", "*", true},
        {"abc", "a*c", true},
        {"abcbc", "a*bc", true},
        {"abcb", "a*bc", false},
        {"music.vnr", "m?sic.*", true},
        {"anything", "*", true},
        {"Level1.vnr", "level1.vnr", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesMask(c.name, c.mask), c.match) << c.name << " vs " << c.mask;
}

TEST(ListMatchingFiles, PlainVisibleMatchingFilesSortedIgnoringCase) {
    test::TempDir dir;
    // "Ωmega.vnr": a name beyond ASCII comes back as the same UTF-8, after the ASCII names.
    for (const char* name : {"b.vnr", "A.VNR", "\xce\xa9mega.vnr", "c.Vnr", "notes.txt", "a2.vnr"})
        test::writeFile(dir / name, "x");
    std::filesystem::create_directory(dir / "folder.vnr");
    std::vector<std::string> expected{"A.VNR", "a2.vnr", "b.vnr", "c.Vnr"};
    if (test::makeLink(dir / "b.vnr", dir / "link.vnr") &&
        test::makeLink(dir / "folder.vnr", dir / "dirlink.vnr", true))
        expected.push_back("link.vnr");
    expected.push_back("\xce\xa9mega.vnr");
#ifdef _WIN32
    // Windows hides a file by its attributes, and system files stay out too.
    for (const auto& [name, attribute] :
         {std::pair{"hidden.vnr", FILE_ATTRIBUTE_HIDDEN}, std::pair{"system.vnr", FILE_ATTRIBUTE_SYSTEM}}) {
        test::writeFile(dir / name, "x");
        ASSERT_TRUE(::SetFileAttributesW(pathFromUtf8(dir / name).c_str(), attribute));
    }
#else
    test::writeFile(dir / ".hidden.vnr", "x");
    // Names that differ only in case keep a fixed order: the bytes decide.
    test::writeFile(dir / "B.vnr", "x");
    expected.insert(expected.begin() + 2, "B.vnr");
#endif

    std::vector<std::string> names;
    std::string error;
    DiskFileSystem disk;
    ASSERT_TRUE(listMatchingFiles(disk, dir.str(), kDefaultMask, names, error)) << error;
    EXPECT_EQ(names, expected);
}

TEST(ListMatchingFiles, MissingFolderIsAnError) {
    test::TempDir dir;
    std::vector<std::string> names{"stale"};
    std::string error;
    DiskFileSystem disk;
    EXPECT_FALSE(listMatchingFiles(disk, dir / "nope", kDefaultMask, names, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(names.empty());
}

// A game's install: files at every depth in the list's order, each folder's contents at its place;
// what is hidden, links to folders, and second ways to one file are left out; a folder that cannot
// be read is reported and the walk goes on.
TEST(WalkFolderTree, TakesEveryMatchingFileOnceToAnyDepth) {
    test::TempDir dir;
    const std::string root = dir / "game";
    for (const char* folder : {"game/B/deep/d", "game/.hidden", "game/unread", "game/empty"})
        std::filesystem::create_directories(dir / folder);
    for (const char* file : {"game/a.vnr", "game/b.vnr", "game/B/c.vnr", "game/B/note.txt", "game/B/deep/d/e.VNR",
                             "game/.hidden/x.vnr", "game/unread/u.vnr"})
        test::writeFile(dir / file, "x");
#ifndef _WIN32
    test::writeFile(dir / "game/.h.vnr", "x");
#endif
    // Each is skipped where it can be made: a link back up the tree, a hard link and a link to a
    // file that the walk has already taken.
    test::makeLink(root, dir / "game/B/loop", true);
    std::filesystem::create_directory(dir / "elsewhere");
    test::writeFile(dir / "elsewhere/far.vnr", "x");
    test::makeLink(dir / "elsewhere", dir / "game/far", true);
    std::error_code ignored;
    std::filesystem::create_hard_link(pathFromUtf8(dir / "game/a.vnr"), pathFromUtf8(dir / "game/hard.vnr"), ignored);
    test::makeLink(dir / "game/B/c.vnr", dir / "game/link.vnr");

    test::FaultyFileSystem disk;
    const std::string unread = joinPath(root, "unread");
    disk.refuseListing = [&](const std::string& folder) { return folder == unread; };
    std::vector<std::string> files, failed;
    walkFolderTree(disk, root, kDefaultMask,
                   {[&](const std::string& folder, std::string name) { files.push_back(joinPath(folder, name)); },
                    [&](const std::string& folder, const std::string& error) {
                        failed.push_back(folder + ": " + error);
                    }});
    // "B" sorts before "b.vnr": its contents come first.
    const std::string b = joinPath(root, "B");
    EXPECT_EQ(files, (std::vector<std::string>{joinPath(root, "a.vnr"), joinPath(b, "c.vnr"),
                                               joinPath(joinPath(joinPath(b, "deep"), "d"), "e.VNR"),
                                               joinPath(root, "b.vnr")}));
    EXPECT_EQ(failed, std::vector<std::string>{unread + ": Permission denied"});
}

TEST(WalkFolderTree, AMissingFolderIsReported) {
    test::TempDir dir;
    DiskFileSystem disk;
    std::vector<std::string> files, failed;
    walkFolderTree(disk, dir / "nope", "*",
                   {[&](const std::string&, std::string name) { files.push_back(name); },
                    [&](const std::string& folder, const std::string&) { failed.push_back(folder); }});
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(failed, std::vector<std::string>{dir / "nope"});
}

} // namespace
} // namespace zendrow
