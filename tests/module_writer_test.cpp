/*
 * Exercises ModuleWriter, which copies a module from its located start to the end of its container
 * into a destination folder, under a name taken from the module's title or from the source item.
 * The fixture writes a container into src/ and reads its head window. It runs locateModule and
 * moduleTitle on that window and passes the result to ModuleWriter::write over a FaultyFileSystem,
 * whose refuseRename, refusePublish, refuseTemporary and failCopyAfter hooks inject failures. The
 * tests check the chosen name, the move of whatever holds that name to ".old", the fallback to the
 * source's name, and that a failure leaves the destination as it was. A recording file system at
 * the end checks that offsets and lengths keep 64 bits.
 */
#include "engine/module_writer.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/utf8_path.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/fixtures.h"
#include "tests/support/platform.h"
#include "tests/support/temp_dir.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

// One source container in src/, a destination folder dest/, and the writer over a faulty disk.
class ModuleWriterTest : public testing::Test {
protected:
    // Every test writes its container into src/ and its output into dest/, and destListing
    // iterates dest/, so both folders must exist before any test body runs.
    void SetUp() override {
        fs::create_directory(m_dir / "src");
        fs::create_directory(m_dir / "dest");
    }

    // Writes the container as src/itemName, locates its module and writes it into destination.
    WriteResult convert(const Bytes& containerBytes, const std::string& itemName = "Level1.vnr",
                        NamingRule rule = NamingRule::Original, std::string destination = "") {
        // An empty destination means the fixture's dest/. Tests that need a trailing separator or
        // another folder pass their own.
        if (destination.empty())
            destination = dest();
        const std::string path = m_dir / ("src/" + itemName);
        // The container is written only when the path is absent. A test that converts several
        // titles under one item name must remove the file first, as
        // RefusedTitlesFallBackToTheSourceName does, or the first container's bytes are reused.
        if (!fs::exists(path))
            writeFile(path, containerBytes);
        return convertExisting(path, itemName, rule, destination);
    }

    // Reads the head of the file into a fixed window of kHeadWindowSize bytes. It trims the window
    // to the bytes actually read, so a short file is never scanned past its end. It locates the
    // module and titles it from that same window.
    WriteResult convertExisting(const std::string& path, const std::string& itemName, NamingRule rule,
                                const std::string& destination) {
        std::string error;
        auto source = m_fs.openForReading(path, error);
        // EXPECT rather than ASSERT, because this helper returns a value. On failure it returns a
        // default WriteResult, whose check in the calling test then fails.
        EXPECT_TRUE(source) << error;
        if (!source)
            return {};
        std::uint8_t head[kHeadWindowSize];
        const auto got = source->readAt(0, head, error);
        const std::span<const std::uint8_t> window(head, static_cast<std::size_t>(got));
        const LocateResult located = locateModule(window);
        EXPECT_TRUE(located.found);
        // MoveAside is the clash policy under test here: a file already holding the chosen name is
        // renamed with ".old" appended before the module takes the name.
        return ModuleWriter(m_fs).write(*source,
                                        {located.kind, located.start, std::nullopt, moduleTitle(window, located)},
                                        itemName, rule, destination, NameClash::MoveAside);
    }

    std::string dest() const { return m_dir / "dest"; }
    std::string out(const std::string& name) const { return m_dir / ("dest/" + name); }
    // Sorted so that comparisons against expected lists do not depend on the order the directory
    // iterator returns.
    std::vector<std::string> destListing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dest()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir m_dir;
    test::FaultyFileSystem m_fs;
};

// The output is the module plus the container's trailer: bytes before the module are dropped, and
// everything after its start is kept up to the container's end.
TEST_F(ModuleWriterTest, WritesTheBytesFromTheModuleStartToTheContainerEnd) {
    const Bytes module = test::itModule("Song", Bytes(3000, '\x7f'));
    const WriteResult r = convert(test::container(77, module, "container trailer"));
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_EQ(r.outputPath, out("Song.it"));
    EXPECT_EQ(readFile(out("Song.it")), module + "container trailer");
}

// Under FromSourceFiles the title "Song" is ignored. The item name "Theme.vnr" gets the S3M
// extension instead.
TEST_F(ModuleWriterTest, NamesFromTheSourceUnderThatRule) {
    const WriteResult r =
        convert(test::container(5, test::s3mModule("Song")), "Theme.vnr", NamingRule::FromSourceFiles);
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_EQ(destListing(), std::vector<std::string>{"Theme.s3m"});
}

// On Windows both separators are tried. The output path keeps the caller's separator exactly and
// adds no second one.
TEST_F(ModuleWriterTest, DestinationWithTrailingSeparatorGetsNoSecondOne) {
#ifdef _WIN32
    const char* separators[] = {"\\", "/"};
#else
    const char* separators[] = {"/"};
#endif
    for (const std::string separator : separators) {
        SCOPED_TRACE(separator);
        // Removes the previous round's output, so the second separator's write finds the name free
        // instead of moving the first result aside.
        fs::remove(out("Song.it"));
        const WriteResult r = convert(test::itModule("Song"), "Level1.vnr", NamingRule::Original, dest() + separator);
        ASSERT_TRUE(r.written) << r.reason;
        EXPECT_EQ(r.outputPath, dest() + separator + "Song.it");
        EXPECT_EQ(readFile(out("Song.it")), test::itModule("Song"));
    }
}

// Each title is refused as a file name, so the module must land under the source's name,
// Level1.it.
TEST_F(ModuleWriterTest, RefusedTitlesFallBackToTheSourceName) {
    for (const char* title : {"Intro?", "", "../escape", "Act 1\\Boss", "CON", "a\x01z"}) {
        SCOPED_TRACE(title);
        // Each round starts with an empty dest/ and no source file, so convert writes a fresh
        // container holding this round's title.
        fs::remove_all(dest());
        fs::create_directory(dest());
        fs::remove(m_dir / "src/Level1.vnr");
        const WriteResult r = convert(test::itModule(title));
        ASSERT_TRUE(r.written) << r.reason;
        EXPECT_EQ(destListing(), std::vector<std::string>{"Level1.it"});
    }
    // The "../escape" title must not have produced a file one level above dest/.
    EXPECT_FALSE(fs::exists(m_dir / "escape.it"));
}

TEST_F(ModuleWriterTest, TitleTooLongForTheFileSystemFallsBack) {
    // Each of these bytes becomes three in UTF-8: far past the file system's 255-byte limit.
    const WriteResult r = convert("IMPM" + Bytes(200, '\xb0') + '\0');
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_EQ(destListing(), std::vector<std::string>{"Level1.it"});
}

// The earlier file is renamed to Song.it.old, and the module then takes Song.it.
TEST_F(ModuleWriterTest, FileInTheWayIsKeptAsOld) {
    writeFile(out("Song.it"), "earlier");
    const WriteResult r = convert(test::itModule("Song"));
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_EQ(readFile(out("Song.it.old")), "earlier");
    EXPECT_EQ(readFile(out("Song.it")), test::itModule("Song"));
}

// Song.it.old is already taken, so Song.it cannot be freed without destroying a file. The module
// goes to Level1.it, and both earlier files keep their contents.
TEST_F(ModuleWriterTest, TakenOldNameSendsTheModuleToTheSourceName) {
    writeFile(out("Song.it"), "earlier");
    writeFile(out("Song.it.old"), "earliest");
    const WriteResult r = convert(test::itModule("Song"));
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_EQ(r.outputPath, out("Level1.it"));
    EXPECT_EQ(readFile(out("Song.it")), "earlier");
    EXPECT_EQ(readFile(out("Song.it.old")), "earliest");
}

// All four candidate names and their ".old" names are taken. The write fails and names
// Level1.it.old, the last name it could not free, and every file keeps the content it was written
// with.
TEST_F(ModuleWriterTest, NothingIsDestroyedWhenNeitherNameCanBeMadeFree) {
    for (const char* name : {"Song.it", "Song.it.old", "Level1.it", "Level1.it.old"})
        writeFile(out(name), name);
    const WriteResult r = convert(test::itModule("Song"));
    EXPECT_FALSE(r.written);
    EXPECT_NE(r.reason.find("Level1.it.old"), std::string::npos) << r.reason;
    for (const char* name : {"Song.it", "Song.it.old", "Level1.it", "Level1.it.old"})
        EXPECT_EQ(readFile(out(name)), name);
}

// Renames onto Song.it.old are refused, so Song.it stays occupied and the module falls back to
// Level1.it. No .old file appears in the listing.
TEST_F(ModuleWriterTest, RefusedRenameCountsAsAFailedName) {
    writeFile(out("Song.it"), "earlier");
    m_fs.refuseRename = [](const std::string&, const std::string& to) { return to.ends_with("Song.it.old"); };
    const WriteResult r = convert(test::itModule("Song"));
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_EQ(destListing(), (std::vector<std::string>{"Level1.it", "Song.it"}));
    EXPECT_EQ(readFile(out("Song.it")), "earlier");
}

// A folder holding the title's name is neither moved nor entered. The module takes the source's
// name, and the folder survives.
TEST_F(ModuleWriterTest, FolderInTheWayFallsBack) {
    fs::create_directory(out("Song.it"));
    const WriteResult r = convert(test::itModule("Song"));
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_EQ(r.outputPath, out("Level1.it"));
    EXPECT_TRUE(fs::is_directory(out("Song.it")));
}

// A link at Song.it is renamed as a link. Writing through it would overwrite precious.txt, so the
// test checks that the target is unchanged and the new Song.it is no link.
TEST_F(ModuleWriterTest, LinkInTheWayIsMovedAsideNotFollowed) {
    const std::string elsewhere = m_dir / "precious.txt";
    writeFile(elsewhere, "keep me");
    // Skipped where links cannot be made, for example without the privilege to create them.
    if (!test::makeLink(elsewhere, out("Song.it")))
        GTEST_SKIP() << "this process may not make links";
    const WriteResult r = convert(test::itModule("Song"));
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_EQ(readFile(elsewhere), "keep me");
    EXPECT_TRUE(test::isLink(out("Song.it.old")));
    EXPECT_FALSE(test::isLink(out("Song.it")));
    EXPECT_EQ(readFile(out("Song.it")), test::itModule("Song"));
}

// Publishing fails under Song.it and under Level1.it. The write fails, naming Level1.it as the
// last name tried, and the earlier file is renamed back so no .old remains.
TEST_F(ModuleWriterTest, PublishingRefusedUnderBothNamesFailsAndRestoresTheFileInTheWay) {
    writeFile(out("Song.it"), "earlier");
    m_fs.refusePublish = [](const std::string&) { return true; };
    const WriteResult r = convert(test::itModule("Song"));
    EXPECT_FALSE(r.written);
    EXPECT_NE(r.reason.find("Level1.it"), std::string::npos) << r.reason;
    EXPECT_EQ(destListing(), std::vector<std::string>{"Song.it"});
    EXPECT_EQ(readFile(out("Song.it")), "earlier");
}

// Traced: i=0 takes Song.it and i=1 takes Song (2). Song (3) exists, so i=2 takes Song (4).
// Publishing Song (5) is refused, so i=3 takes songs.it. With the refusal lifted, i=4 retries Song
// (5). From then on module i takes Song (i+1), so the last of 300 is Song (300).
TEST_F(ModuleWriterTest, NumberedSeriesGoesOnWhereItStoppedAndRetriesANameLeftFree) {
    // Many modules of one title, as a file of the same song over and over holds: each looks at a
    // name or two, not at the whole series again (which made such files cost quadratic time).
    const std::string path = m_dir / "src/songs.vnr";
    writeFile(path, test::itModule("Song"));
    std::string error;
    auto source = m_fs.openForReading(path, error);
    ASSERT_TRUE(source) << error;
    writeFile(out("Song (3).it"), "earlier");
    // Only the name ending in "Song (5).it" is refused, and only for the first four modules.
    m_fs.refusePublish = [](const std::string& name) { return name.ends_with("Song (5).it"); };
    ModuleWriter writer(m_fs);
    std::vector<std::string> names;
    constexpr int kModules = 300;
    for (int i = 0; i < kModules; ++i) {
        // Lifting the refusal before module 4 shows that the refused number stays the next one
        // tried.
        if (i == 4)
            m_fs.refusePublish = nullptr;
        // Start 0: the whole source file is the IT module. NextNumber adds " (n)" rather than
        // moving an existing file aside.
        const WriteResult r = writer.write(*source, {ModuleKind::IT, 0, std::nullopt, "Song"}, "songs.vnr",
                                           NamingRule::Original, dest(), NameClash::NextNumber);
        ASSERT_TRUE(r.written) << r.reason;
        names.push_back(fs::path(r.outputPath).filename().string());
    }
    // The refused name sends its module to the source's name, and stays the next to try.
    EXPECT_EQ(
        std::vector<std::string>(names.begin(), names.begin() + 6),
        (std::vector<std::string>{"Song.it", "Song (2).it", "Song (4).it", "songs.it", "Song (5).it", "Song (6).it"}));
    EXPECT_EQ(names.back(), "Song (" + std::to_string(kModules) + ").it");
    EXPECT_EQ(readFile(out("Song (3).it")), "earlier");
    // FaultyFileSystem counts its lookups. At most four per module keeps the cost linear in the
    // number of modules.
    EXPECT_LE(m_fs.looked, 4 * kModules);
}

// Without a temporary file nothing is renamed. The reason quotes the destination and the system's
// error text, and Song.it stays alone in the listing.
TEST_F(ModuleWriterTest, NoTemporaryMeansNothingIsTouched) {
    writeFile(out("Song.it"), "earlier");
    m_fs.refuseTemporary = [](const std::string&) { return true; };
    const WriteResult r = convert(test::itModule("Song"));
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.reason, "cannot create a file in \"" + dest() + "\": Permission denied");
    EXPECT_EQ(destListing(), std::vector<std::string>{"Song.it"});
}

// The copy fails after 0 bytes, 1 byte, 65536 bytes and one byte short of the whole module. Each
// time Song.it must hold its earlier contents, and no .old or temporary file may remain.
TEST_F(ModuleWriterTest, FailedWriteLeavesTheDestinationAsItWas) {
    const Bytes module = test::itModule("Song", Bytes(100000, 'm'));
    for (std::uint64_t after : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{65536}, module.size() - 1}) {
        SCOPED_TRACE(after);
        // Rewritten each round, so a round that wrongly replaced it cannot hide a later round's
        // failure.
        writeFile(out("Song.it"), "earlier");
        m_fs.failCopyAfter = after;
        const WriteResult r = convert(test::container(9, module));
        EXPECT_FALSE(r.written);
        EXPECT_NE(r.reason.find("No space left on device"), std::string::npos) << r.reason;
        EXPECT_EQ(destListing(), std::vector<std::string>{"Song.it"});
        EXPECT_EQ(readFile(out("Song.it")), "earlier");
    }
}

#ifdef _WIN32
TEST_F(ModuleWriterTest, TitlesBeyondTheAnsiCodePageKeepTheirLetters) {
    // The name is made with the wide calls: "Über" from CP437 and a folder named in Japanese
    // arrive as those letters, not as the ANSI code page's guess at them.
    const std::string folder = m_dir / "dest-\xe7\x9b\xae\xe7\x9a\x84"; // 目的
    // Made through pathFromUtf8, so the UTF-8 folder name reaches the file system as those
    // letters.
    fs::create_directory(pathFromUtf8(folder));
    const WriteResult r = convert(test::itModule("\x9a"
                                                 "ber \xe1\xe2"),
                                  "Level1.vnr", NamingRule::Original, folder);
    ASSERT_TRUE(r.written) << r.reason;
    // The returned path is UTF-8. The directory listing below checks the same name through the
    // wide API.
    EXPECT_EQ(r.outputPath, joinPath(folder, "\xc3\x9c"
                                             "ber \xc3\x9f\xce\x93.it"));
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(pathFromUtf8(folder)))
        names.push_back(entry.path().filename().wstring());
    EXPECT_EQ(names, std::vector<std::wstring>{L"\u00dcber \u00df\u0393.it"});
    EXPECT_EQ(readFile(r.outputPath), test::itModule("\x9a"
                                                     "ber \xe1\xe2"));
}
#endif

// The destination is the source's own folder, and both naming rules yield Song.it, the source
// itself. The writer refuses, leaving the source unchanged and making no Song.it.old.
TEST_F(ModuleWriterTest, OutputOnItsOwnSourceLeavesTheSourceAlone) {
    // The list shows ".it" files and the destination is the source folder: a plain IT file named
    // after its own title would be written over itself.
    const Bytes module = test::itModule("Song");
    const std::string source = m_dir / "src/Song.it";
    writeFile(source, module);
    for (NamingRule rule : {NamingRule::Original, NamingRule::FromSourceFiles}) {
        const WriteResult r = convertExisting(source, "Song.it", rule, m_dir / "src");
        EXPECT_FALSE(r.written);
        EXPECT_NE(r.reason.find("source file itself"), std::string::npos) << r.reason;
        EXPECT_EQ(readFile(source), module);
        EXPECT_FALSE(fs::exists(source + ".old"));
    }
}

// The second write moves the first to Song.it.old. On the third write the .old name is taken, so
// the module goes to C.it and only one older generation is kept.
TEST_F(ModuleWriterTest, SameTitleTwiceKeepsOneGeneration) {
    ASSERT_TRUE(convert(test::itModule("Song", "first"), "A.vnr").written);
    ASSERT_TRUE(convert(test::itModule("Song", "second"), "B.vnr").written);
    EXPECT_EQ(readFile(out("Song.it.old")), test::itModule("Song", "first"));
    EXPECT_EQ(readFile(out("Song.it")), test::itModule("Song", "second"));
    const WriteResult third = convert(test::itModule("Song", "third"), "C.vnr");
    ASSERT_TRUE(third.written);
    EXPECT_EQ(third.outputPath, out("C.it"));
}

// A source whose size is given, not stored: offsets and lengths beyond 32 bits pass through.
class SizedInput : public InputFile {
public:
    // readAt reports zero bytes read and size reports the given number. Only the size and the
    // offsets the writer derives from it matter to this test.
    explicit SizedInput(std::uint64_t size) : m_size(size) {}
    std::int64_t readAt(std::uint64_t, std::span<std::uint8_t>, std::string&) override { return 0; }
    bool size(std::uint64_t& size, std::string&) override {
        size = m_size;
        return true;
    }

private:
    std::uint64_t m_size;
};

// An output that takes no bytes, since copy below writes nothing into it.
class RecordingOutput : public OutputFile {};

// Overrides every step that would touch a disk. isSameFile answers false so the own-source check
// passes, and copy records the range it was asked for.
class RecordingFileSystem : public test::FaultyFileSystem {
public:
    std::uint64_t copiedOffset = 0, copiedLength = 0;
    bool isSameFile(const std::string&, InputFile&) override { return false; }
    std::unique_ptr<OutputFile> createTemporary(const std::string&, std::string&) override {
        return std::make_unique<RecordingOutput>();
    }
    bool publish(OutputFile&, const std::string&, std::string&) override { return true; }
    bool copy(InputFile&, std::uint64_t offset, std::uint64_t length, OutputFile&, std::string&) override {
        copiedOffset = offset;
        copiedLength = length;
        return true;
    }
};

// The source is 5 << 30 = 5368709120 bytes and the module starts at 200, so the copy must ask for
// 5368708920 bytes from offset 200: both beyond 32 bits.
TEST(ModuleWriterLargeFiles, ContainersOver4GiBKeepFullLengths) {
    RecordingFileSystem disk;
    SizedInput source(std::uint64_t{5} << 30);
    const LocateResult located{true, ModuleKind::S3M, 200};
    const WriteResult r = ModuleWriter(disk).write(source, {located.kind, located.start, std::nullopt, "Big"},
                                                   "Big.vnr", NamingRule::Original, "/dest", NameClash::MoveAside);
    ASSERT_TRUE(r.written) << r.reason;
    EXPECT_EQ(disk.copiedOffset, 200u);
    EXPECT_EQ(disk.copiedLength, (std::uint64_t{5} << 30) - 200);
}

} // namespace
} // namespace zendrow
