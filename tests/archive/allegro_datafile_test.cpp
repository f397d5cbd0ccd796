/*
 * Tests the Allegro packfile readers through test::runReader and runWholeReader, which record each
 * member handed on and each one not opened. Each OpenCase builds a packfile with the test builders
 * and sets where the reader starts, its budget, and when the run stops or its reads fail. It then
 * lists the members, bytes and refusals the reader must report, which HandsOnItsMembers compares
 * once handedIn has turned the run's events into strings. EncryptedCase does the same for
 * encrypted packfiles tried with a list of passwords, checking whether it opened, the names and
 * methods, and the three songs' bytes.
 */
#include "archive/allegro_datafile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/allegro_builder.h"
#include "tests/support/archive_reader_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_builder.h"

namespace zendrow::archive {
namespace {

using test::AllegroObject;
using test::Bytes;

/// What a reader handed on: each member as "name|method|offset" with its bytes, each member not
/// opened as "name|reason".
struct Handed {
    std::vector<std::string> members;
    std::vector<Bytes> contents;
    std::vector<std::string> notOpened;
};

// Every event must come from the allegro reader. A member adds "name|method|offset" and its bytes,
// any other event adds "name|reason", and the run must not have set sizeMismatch.
Handed handedIn(const test::ReaderRun& run) {
    Handed handed;
    for (const test::VisitEvent& event : run.events) {
        EXPECT_EQ(event.place.kind, "allegro");
        if (event.member) {
            handed.members.push_back(event.place.name + "|" + event.place.method + "|" +
                                     std::to_string(event.place.offset));
            handed.contents.push_back(event.bytes);
        } else {
            handed.notOpened.push_back(event.place.name + "|" + event.reason);
        }
    }
    EXPECT_FALSE(run.sizeMismatch);
    return handed;
}

// Songs of four formats built once and shared by every case; each case compares what is handed on
// against these exact bytes.
const Bytes kIt = test::buildIt({.title = "first song", .patterns = 2, .samples = {{.length = 3000}}});
const Bytes kXm = test::buildXm({.title = "second song", .instruments = {{.samples = {{.length = 2000}}}}});
const Bytes kMod = test::buildMod({.title = "third song"});
const Bytes kS3m = test::buildS3m({.title = "fourth song", .samples = {{.length = 1500}}});

/// Three songs: named, named, nameless; the second packed on its own when packSecond.
std::vector<AllegroObject> threeSongs(bool packSecond = false) {
    // The first object is typed SAMP and the third has no name, yet every case that opens them
    // expects all three handed on, so neither the type nor a name decides whether a member is
    // handed on.
    return {{.type = "SAMP", .name = "SONG", .data = kIt},
            {.name = "TUNE", .data = kXm, .packed = packSecond},
            {.data = kMod}};
}

struct OpenCase {
    std::string description;
    Bytes file;
    std::uint64_t start = 0;
    std::optional<std::uint64_t> end;   ///< where the packfile ends; nothing when none is opened
    std::vector<std::string> members{}; ///< "name|method|offset", or "name|method|" to leave the offset out
    std::vector<Bytes> contents{};
    std::vector<std::string> notOpened{}; ///< "name|reason", the reason up to its first ':' when it has one
    // UINT64_MAX leaves the reader without a limit on what it unpacks.
    std::uint64_t budget = UINT64_MAX;
    bool stopAtFirstMember = false;
    bool endAnywhere = false; ///< opened, but it stops before its end
    bool stopWhenAsked = false;
    std::uint64_t failAt = UINT64_MAX; ///< reads reaching past this fail
};

std::vector<OpenCase> openCases() {
    std::vector<OpenCase> cases;

    const Bytes plain = test::allegroPackfile(threeSongs());
    // "slh." "ALL." count; "prop" "NAME" size "SONG"; type; two sizes.
    const std::uint64_t firstData = 12 + 16 + 4 + 8;
    // Each later offset adds the previous object's data and then the next object's header. TUNE
    // again has its NAME property, so SONG at 40 puts TUNE at 40 + kIt.size() + 28, while the
    // nameless third adds only its type and two sizes, 4 + 8.
    const std::uint64_t secondData = firstData + kIt.size() + 16 + 4 + 8;
    const std::uint64_t thirdData = secondData + kXm.size() + 4 + 8;
    cases.push_back({"plain packfile",
                     plain,
                     0,
                     plain.size(),
                     {"SONG|stored|" + std::to_string(firstData), "TUNE|stored|" + std::to_string(secondData),
                      "|stored|" + std::to_string(thirdData)},
                     {kIt, kXm, kMod}});

    // Packed as a whole, each offset is 4 less than in the plain file because the decoded datafile
    // lacks the "slh." magic: SONG at 40 - 4 = 36.
    const Bytes whole = test::allegroPackfile(threeSongs(), true);
    // Offsets in the decoded datafile, which starts at "ALL.".
    cases.push_back({"packfile packed as a whole",
                     whole,
                     0,
                     whole.size(),
                     {"SONG|lzss|" + std::to_string(firstData - 4), "TUNE|lzss|" + std::to_string(secondData - 4),
                      "|lzss|" + std::to_string(thirdData - 4)},
                     {kIt, kXm, kMod}});

    // Only TUNE is packed, so its method is lzss, and the member after it leaves its offset out,
    // since where it lands depends on how many bytes TUNE's packing took.
    const Bytes perObject = test::allegroPackfile(threeSongs(true));
    cases.push_back(
        {"an object packed on its own",
         perObject,
         0,
         perObject.size(),
         {"SONG|stored|" + std::to_string(firstData), "TUNE|lzss|" + std::to_string(secondData), "|stored|"},
         {kIt, kXm, kMod}});

    // The first name is Latin-1 bytes and the second UTF-8, and both must come out as the same
    // UTF-8 text. The data-less EMPTY object must not be handed on, and the ORIG and DATE
    // properties must not turn into names.
    const Bytes names = test::allegroPackfile({
        {.name = "M\xE9lodie", .data = kIt, .properties = {{"ORIG", "song.it"}}},
        {.name = "Mélodie", .data = kXm},
        {.name = "EMPTY"},
        {.data = kMod, .properties = {{"DATE", "1999"}}},
    });
    cases.push_back({"names: Latin-1, UTF-8, none; other properties; an empty object skipped",
                     names,
                     0,
                     names.size(),
                     {"Mélodie|stored|", "Mélodie|stored|", "|stored|"},
                     {kIt, kXm, kMod}});

    // Members inside FILE objects are named by their path joined with '/'. BOSS is packed on its
    // own inside MUSIC, which is packed too, and still comes out as one lzss member.
    const Bytes nested = test::allegroPackfile({
        {.type = "FILE",
         .name = "LEVELS",
         .children = {{.name = "LEVEL1", .data = kIt},
                      {.type = "FILE",
                       .name = "MUSIC",
                       .children = {{.name = "BOSS", .data = kS3m, .packed = true}},
                       .packed = true}}},
        {.name = "TITLE", .data = kMod},
    });
    cases.push_back({"nested datafiles, plain and packed",
                     nested,
                     0,
                     nested.size(),
                     {"LEVELS/LEVEL1|stored|", "LEVELS/MUSIC/BOSS|lzss|", "TITLE|stored|"},
                     {kIt, kS3m, kMod}});

    // Four FILE levels, A/B/C/D: SONG in C is handed on, D is refused with kNestedTooDeep, and the
    // reader still goes on to AFTER at the top level.
    AllegroObject deepest{.type = "FILE", .name = "D", .children = {{.name = "LOST", .data = kXm}}};
    AllegroObject third{.type = "FILE", .name = "C", .children = {{.name = "SONG", .data = kIt}, deepest}};
    AllegroObject second{.type = "FILE", .name = "B", .children = {third}};
    const Bytes deep =
        test::allegroPackfile({{.type = "FILE", .name = "A", .children = {second}}, {.name = "AFTER", .data = kMod}});
    cases.push_back({"a nest deeper than allowed",
                     deep,
                     0,
                     deep.size(),
                     {"A/B/C/SONG|stored|", "AFTER|stored|"},
                     {kIt, kMod},
                     {std::string("A/B/C/D|") + kNestedTooDeep}});

    // The packfile sits at 1001 with an IT module 99 bytes past its end. The end must be 1001 +
    // plain.size(), where the datafile ends rather than the file, and offsets stay absolute: SONG
    // at 1001 + 40.
    const Bytes glued =
        test::containerOf({{1001, plain}, {1001 + plain.size() + 99, test::itModule("outside")}}, plain.size() + 2000);
    cases.push_back({"glued inside junk at an odd offset",
                     glued,
                     1001,
                     1001 + plain.size(),
                     {"SONG|stored|" + std::to_string(1001 + firstData), "TUNE|stored|", "|stored|"},
                     {kIt, kXm, kMod}});

    // The same for a packfile packed as a whole: 2000 bytes of junk follow it, yet it must end at
    // 777 + whole.size().
    const Bytes gluedPacked = test::containerOf({{777, whole}}, whole.size() + 2000);
    cases.push_back({"packed as a whole, glued inside junk: it ends where its datafile does",
                     gluedPacked,
                     777,
                     777 + whole.size(),
                     {"SONG|lzss|", "TUNE|lzss|", "|lzss|"},
                     {kIt, kXm, kMod}});

    // A magic followed by junk opens nothing: end stays nullopt and neither members nor refusals
    // are reported. The last case has "slh." as the final four bytes, with nothing after it.
    cases.push_back(
        {"a false plain magic in junk", test::containerOf({{301, "slh." + test::junk(8)}}, 1000), 301, std::nullopt});
    cases.push_back({"a false packed magic in junk", test::containerOf({{301, Bytes("slh!\xFF") + "ALX."}}, 1000), 301,
                     std::nullopt});
    cases.push_back({"a magic at the very end", "junk slh.", 5, std::nullopt});

    // Cut 100 bytes into TUNE's data: SONG is whole, TUNE is damaged, and the packfile is taken to
    // end at secondData, where TUNE's data starts.
    const Bytes truncated = plain.substr(0, static_cast<std::size_t>(secondData + 100));
    cases.push_back(
        {"truncated inside an object", truncated, 0, secondData, {"SONG|stored|"}, {kIt}, {"TUNE|damaged"}});

    std::vector<AllegroObject> short_ = threeSongs(true);
    // 0u - n writes the stated unpacked size as the two's-complement negative of n. With n one
    // more than kXm.size() the stream decodes one byte short of what it states; the next case uses
    // n one less, so it decodes one byte long.
    short_[1].statedUnpacked = 0u - static_cast<std::uint32_t>(kXm.size() + 1);
    const Bytes decodesShort = test::allegroPackfile(short_);
    cases.push_back({"a packed object that decodes short",
                     decodesShort,
                     0,
                     decodesShort.size(),
                     {"SONG|stored|", "|stored|"},
                     {kIt, kMod},
                     {"TUNE|damaged"}});

    std::vector<AllegroObject> long_ = threeSongs(true);
    long_[1].statedUnpacked = 0u - static_cast<std::uint32_t>(kXm.size() - 1);
    const Bytes decodesLong = test::allegroPackfile(long_);
    cases.push_back({"a packed object that decodes long",
                     decodesLong,
                     0,
                     decodesLong.size(),
                     {"SONG|stored|", "|stored|"},
                     {kIt, kMod},
                     {"TUNE|damaged"}});

    std::vector<AllegroObject> mismatched = threeSongs();
    // A stored object whose stated unpacked size is 5 more than its data is damaged, while TUNE
    // and the third song still come through.
    mismatched[0].statedUnpacked = static_cast<std::uint32_t>(kIt.size() + 5);
    const Bytes storedMismatch = test::allegroPackfile(mismatched);
    cases.push_back({"a stored object whose two sizes differ",
                     storedMismatch,
                     0,
                     storedMismatch.size(),
                     {"TUNE|stored|", "|stored|"},
                     {kXm, kMod},
                     {"SONG|damaged"}});

    // A count of a million objects is refused, reported under an empty name, and the packfile ends
    // at 12, just past "slh.", "ALL." and the count.
    const Bytes tooMany = "slh." + test::allegroDatafile(threeSongs(), 1000000);
    cases.push_back({"a count that claims too much", tooMany, 0, 12, {}, {}, {"|damaged"}});
    // A NAME property claiming 0x7FFFFFFF bytes in front of a real IT module: the reader refuses
    // the datafile rather than read the module as the property, and ends at 24, after the header
    // it read.
    const Bytes longProperty = Bytes("slh.ALL.\0\0\0\1propNAME\x7F\xFF\xFF\xFF", 24) + kIt;
    cases.push_back({"a property that claims too much", longProperty, 0, 24, {}, {}, {"|damaged"}});
    // A DATA chunk whose two sizes both claim 0x7FFFFFFF bytes, refused and ended at 24 in the
    // same way.
    const Bytes longChunk = Bytes("slh.ALL.\0\0\0\1DATA\x7F\xFF\xFF\xFF\x7F\xFF\xFF\xFF", 24) + kIt;
    cases.push_back({"a chunk that claims too much", longChunk, 0, 24, {}, {}, {"|damaged"}});

    std::vector<AllegroObject> huge = threeSongs();
    // TUNE becomes a long run of text packed again inside a packfile packed as a whole. With a
    // budget of 200000 it is refused with kOverTheLimit at once, while SONG and the nameless song
    // are handed on.
    huge[1].data = test::repeated("a long tune ", 200000);
    huge[1].packed = true;
    const Bytes overBudget = test::allegroPackfile(huge, true);
    cases.push_back({"an object that unpacks past the budget is refused at once",
                     overBudget,
                     0,
                     overBudget.size(),
                     {"SONG|lzss|", "|lzss|"},
                     {kIt, kMod},
                     {std::string("TUNE|") + kOverTheLimit},
                     /*budget*/ 200000});

    // ONE fits; TWO is refused, and its packed bytes, decoded to be skipped, cost only the allowance
    // for reading, so the packfile is walked to its end.
    std::vector<AllegroObject> twoBig = {{.name = "ONE", .data = test::repeated("one tune ", 150000)},
                                         {.name = "TWO", .data = test::repeated("two tune ", 150000)}};
    // The end is left unchecked (endAnywhere), so the case only needs the reader to report some
    // end after refusing TWO.
    const Bytes expands = test::allegroPackfile(twoBig, true);
    cases.push_back({"a stream that expands past the budget",
                     expands,
                     0,
                     std::nullopt,
                     {"ONE|lzss|"},
                     {twoBig[0].data},
                     {std::string("TWO|") + kOverTheLimit},
                     /*budget*/ 175000,
                     false,
                     true});

    // The run stops after one member: only SONG comes out, with no refusal for the rest, and the
    // reader must still report an end.
    cases.push_back({"the run stopping at the first member",
                     plain,
                     0,
                     std::nullopt,
                     {"SONG|stored|"},
                     {kIt},
                     {},
                     UINT64_MAX,
                     true,
                     true});
    // Reads reaching past firstData + 100 fail, inside SONG's data: SONG is reported "not read"
    // and nothing is handed on.
    OpenCase readError{"a read error inside an object", plain, 0, std::nullopt, {}, {}, {"SONG|not read"}};
    readError.endAnywhere = true;
    readError.failAt = firstData + 100;
    cases.push_back(readError);

    // Two MiB of one object: keepGoing is asked before it is whole, and it is not handed on.
    const Bytes big = test::allegroPackfile({{.name = "BIG", .data = test::repeated("big tune ", 2 << 20)}});
    // stopAfterAsks of 1 ends the run at its first ask, so nothing is handed on or refused, and
    // the test requires that keepGoing was asked at least once.
    cases.push_back(
        {"the run stopping while an object is read", big, 0, std::nullopt, {}, {}, {}, UINT64_MAX, false, true, true});
    return cases;
}

class AllegroOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(AllegroOpen, HandsOnItsMembers) {
    const OpenCase& c = GetParam();
    const test::ReaderRun run =
        test::runReader(openAllegro, c.file, c.start,
                        {.budget = c.budget,
                         .peek = 16,
                         .stopAfterMembers = c.stopAtFirstMember ? std::optional<std::size_t>(1) : std::nullopt,
                         .stopAfterAsks = c.stopWhenAsked ? std::optional<std::size_t>(1) : std::nullopt,
                         .failAt = c.failAt});
    const Handed handed = handedIn(run);

    if (c.endAnywhere)
        EXPECT_TRUE(run.end.has_value());
    else
        EXPECT_EQ(run.end, c.end);
    ASSERT_EQ(handed.members.size(), c.members.size());
    for (std::size_t i = 0; i < c.members.size(); ++i) {
        const std::string& expected = c.members[i];
        const std::string& got = handed.members[i];
        // An expected entry ending in '|' is compared with the result cut after its last '|', so
        // "TUNE|stored|1234" is checked as "TUNE|stored|" and the offset is not checked.
        EXPECT_EQ(expected.back() == '|' ? got.substr(0, got.rfind('|') + 1) : got, expected);
        EXPECT_TRUE(handed.contents[i] == c.contents[i]) << "the bytes of " << expected;
    }
    std::vector<std::string> reasons;
    // Each reason is cut at its first ':', so any details after it need not match: "SONG|not read:
    // x" compares as "SONG|not read".
    for (const std::string& reason : handed.notOpened)
        reasons.push_back(reason.substr(0, reason.find(':')));
    EXPECT_EQ(reasons, c.notOpened);
    if (c.stopWhenAsked) {
        EXPECT_GT(run.asks, 0u);
    }
    // In no case may the reader read past the end of the bytes it was given.
    EXPECT_FALSE(run.readPastEnd);
}

INSTANTIATE_TEST_SUITE_P(Packfiles, AllegroOpen, ::testing::ValuesIn(openCases()),
                         [](const auto& info) { return test::caseName(info.param.description); });

struct EncryptedCase {
    std::string description;
    Bytes file;
    std::vector<std::string> passwords;
    bool opened;
    std::vector<std::string> members{}; ///< "name|method|"
};

// TUNE is packed on its own in plain and the whole packfile is packed in packed, which is why
// their methods differ: stored/lzss/stored against all lzss.
std::vector<EncryptedCase> encryptedCases() {
    const Bytes plain = test::allegroPackfile(threeSongs(true));
    const Bytes packed = test::allegroPackfile(threeSongs(), true);
    const std::vector<std::string> plainMembers = {"SONG|stored|", "TUNE|lzss|", "|stored|"};
    const std::vector<std::string> packedMembers = {"SONG|lzss|", "TUNE|lzss|", "|lzss|"};
    // Passwords are tried in order and case matters: "zendrow" fails before "Zendrow" opens it,
    // "secreT" opens nothing, and a password shorter than the magic still opens its packfile.
    return {
        {"plain, the right password", test::allegroEncrypted(plain, "secret"), {"secret"}, true, plainMembers},
        {"packed, the right password", test::allegroEncrypted(packed, "secret"), {"secret"}, true, packedMembers},
        {"a password shorter than the magic", test::allegroEncrypted(packed, "ab"), {"ab"}, true, packedMembers},
        {"the right password after a wrong one",
         test::allegroEncrypted(plain, "Zendrow"),
         {"zendrow", "Zendrow"},
         true,
         plainMembers},
        {"a wrong password", test::allegroEncrypted(plain, "secret"), {"secreT"}, false},
        {"no password", test::allegroEncrypted(packed, "secret"), {}, false},
        {"a packfile not encrypted", plain, {"secret"}, false},
    };
}

class AllegroEncrypted : public ::testing::TestWithParam<EncryptedCase> {};

TEST_P(AllegroEncrypted, OpensWithThePassword) {
    const EncryptedCase& c = GetParam();
    const test::ReaderRun run =
        test::runWholeReader(openEncryptedAllegro, c.file, {.passwords = c.passwords, .budget = UINT64_MAX});
    const Handed handed = handedIn(run);

    EXPECT_EQ(run.opened, c.opened);
    std::vector<std::string> members;
    for (const std::string& member : handed.members)
        members.push_back(member.substr(0, member.rfind('|') + 1));
    EXPECT_EQ(members, c.members);
    if (c.opened) {
        EXPECT_TRUE(handed.contents == (std::vector<Bytes>{kIt, kXm, kMod}));
    }
    // A wrong password, no password or an unencrypted packfile opens nothing rather than reporting
    // a member as not opened.
    EXPECT_TRUE(handed.notOpened.empty());
}

INSTANTIATE_TEST_SUITE_P(Packfiles, AllegroEncrypted, ::testing::ValuesIn(encryptedCases()),
                         [](const auto& info) { return test::caseName(info.param.description); });

} // namespace
} // namespace zendrow::archive
