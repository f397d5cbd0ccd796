/*
 * Checks SignatureSearch against a plain position-by-position search for each scanning loop the
 * probe offers: every test runs once per loop, skipping loops this processor cannot run, and its
 * hits must match naiveFind's exactly. Cases go from hand-picked edges (empty data, signatures cut
 * by the buffer's end, overlaps, prefixes, duplicates, bytes above 0x7F) to every placement in
 * every buffer up to 100 bytes, seeded random data and hundreds of random signatures. A last test
 * checks the length limits the constructor enforces.
 */
#include "engine/signature_search.h"

#include <algorithm>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/signature_search_probe.h"

namespace zendrow {

// Declared in zendrow beside SignatureHit so that comparing and printing vectors of hits finds
// these by argument lookup; a hit prints as "@position#signature".
bool operator==(const SignatureHit& a, const SignatureHit& b) {
    return a.position == b.position && a.signature == b.signature;
}
void PrintTo(const SignatureHit& hit, std::ostream* os) {
    *os << "@" << hit.position << "#" << hit.signature;
}

namespace {

using Loop = SignatureSearchProbe::Loop;
using namespace std::string_literals;
using namespace std::string_view_literals;

// A view of the string's bytes as unsigned, with no copy; it is only good while the string lives.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The scanner's signatures, with the short ones of the formats still to come.
const std::vector<std::string_view>& moduleSignatures() {
    // Built once and kept static, because the views below point into these strings; the loops add
    // "1CHN" to "9CHN" and "10CH" to "32CH".
    static const std::vector<std::string> owned = [] {
        std::vector<std::string> s = {"IMPM", "SCRM",    "Extended Module: ",
                                      "M.K.", "M!K!",    "M&K!",
                                      "FLT4", "CD81",    "OKTA",
                                      "OCTA", "TDZ1",    "TDZ2",
                                      "TDZ3", "if",      "JN",
                                      "MTM",  "PTMF",    "IM10",
                                      "DBM0", "MMD0",    "MMD1",
                                      "MMD2", "MMD3",    "OKTASONG",
                                      "RIFF", "FAR\xFE", "GDM\xFE"};
        for (int n = 1; n <= 9; ++n)
            s.push_back(std::to_string(n) + "CHN");
        for (int n = 10; n <= 32; ++n)
            s.push_back(std::to_string(n) + "CH");
        return s;
    }();
    static const std::vector<std::string_view> views(owned.begin(), owned.end());
    return views;
}

class SignatureSearchTest : public testing::TestWithParam<Loop> {
protected:
    void SetUp() override {
        if (!SignatureSearchProbe::runs(GetParam()))
            GTEST_SKIP() << "this processor does not run the " << SignatureSearchProbe::name(GetParam()) << " loop";
    }

    // The search's hits in data, after the ones already in the list, against the plain search's.
    void expectSameHits(std::span<const std::string_view> signatures, const std::string& data) {
        const SignatureSearch search(signatures);
        // The list starts with one hit already in it: find must append after it, and the expected
        // list gets the same entry in front.
        std::vector<SignatureHit> hits = {{7, 7}};
        SignatureSearchProbe::find(search, GetParam(), bytesOf(data), hits);
        std::vector<SignatureHit> expected = SignatureSearchProbe::naiveFind(signatures, bytesOf(data));
        expected.insert(expected.begin(), SignatureHit{7, 7});
        ASSERT_EQ(hits, expected) << "in " << data.size() << " bytes";
    }
};

struct HitsCase {
    const char* description;
    std::vector<std::string_view> signatures;
    std::string data;
};

// Literals holding zeros use the s and sv suffixes, since a plain literal would end at its first
// zero byte.
const HitsCase kHitsCases[] = {
    {"empty data", {"IMPM", "if"}, ""},
    {"no signatures", {}, "IMPMif"},
    {"one byte", {"if"}, "i"},
    {"two bytes, one two-byte signature", {"if"}, "if"},
    {"a signature cut by the end", {"IMPM"}, "xxIMP"},
    {"a signature of zeros cut by the end", {"\0\0\0"sv, "\0\0\0\0\0\0\0\0\0"sv}, "ab\0\0\0\0\0\0\0\0"s},
    {"repeated two-byte signature, overlapping", {"ii", "iii"}, std::string(100, 'i')},
    {"one signature a prefix of another, both at one place", {"OKTASONG", "OKTA", "OK"}, "..OKTASONG..OKTA.OKTASON"},
    {"the same bytes twice: both indexes", {"M.K.", "M.K."}, std::string(40, '-') + "M.K.M.K."},
    {"overlapping different signatures", {"abab", "baba", "ab"}, "abababababababababababababababababababab"},
    {"bytes that need no sign", {"\xFE\xFF", "\0\0\0"sv, "\x80\x7F\x80"}, "\0\0\0\0\xFE\xFF\xFE\x80\x7F\x80\x7F\x80"s},
    {"the longest signature, whole and cut",
     {"0123456789abcdef0123456789ABCDEF", "01"},
     "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDE"},
    {"a signature differing only after its eighth byte",
     {"Extended Module: ", "Extended Modules"},
     std::string(33, ' ') + "Extended Modules" + "Extended Module: " + "Extended Module"},
};

TEST_P(SignatureSearchTest, FindsWhatThePlainSearchFinds) {
    for (const HitsCase& c : kHitsCases) {
        SCOPED_TRACE(c.description);
        expectSameHits(c.signatures, c.data);
    }
}

// Every signature length the filter treats apart (two bytes: any third byte; up to eight: one
// comparison; longer: the rest compared too), at every place in buffers of every size up to
// three vectors and then some: at the start, the end, cut by the end, at every alignment.
TEST_P(SignatureSearchTest, FindsASignatureAtEveryPlaceInEveryBufferSize) {
    // Lengths 2, 3, 4, 17 and 32, one for each way the filter treats a signature.
    const std::vector<std::string_view> signatures = {"JN", "MTM", "M.K.",
                                                      "Extended Module: ", "0123456789abcdef0123456789ABCDEF"};
    for (const std::string_view signature : signatures)
        for (std::size_t size = 0; size <= 100; ++size)
            for (std::size_t offset = 0; offset <= size; ++offset) {
                std::string data(size, '.');
                // Writes as much of the signature as fits: with size 10 and offset 8, "MTM" leaves
                // "MT" cut by the end; at offset == size nothing is written and the buffer stays
                // all dots.
                data.replace(offset, std::min(signature.size(), size - offset), signature.substr(0, size - offset));
                SCOPED_TRACE(std::string(signature) + " at " + std::to_string(offset));
                expectSameHits(signatures, data);
            }
}

// Random bytes with signatures planted at random places, some touching, some overlapping; then
// bytes drawn from the signatures' own, so that nearly every position gets past the filter.
TEST_P(SignatureSearchTest, FindsPlantedSignaturesInRandomBytes) {
    const std::vector<std::string_view>& signatures = moduleSignatures();
    // A fixed seed, so a failing round repeats on every run.
    std::mt19937 random(20261212);
    for (int round = 0; round < 20; ++round) {
        std::string data(std::uniform_int_distribution<std::size_t>(0, 5000)(random), '\0');
        for (char& c : data)
            c = static_cast<char>(random());
        const int planted = std::uniform_int_distribution<int>(0, 200)(random);
        // The empty-data guard keeps random() % data.size() from dividing by zero when the drawn
        // size is 0.
        for (int i = 0; i < planted && !data.empty(); ++i) {
            const std::string_view signature = signatures[random() % signatures.size()];
            const std::size_t at = random() % data.size();
            // Planted signatures may overwrite or touch earlier ones, and one near the end is cut
            // short the same way as above.
            data.replace(at, std::min(signature.size(), data.size() - at), signature.substr(0, data.size() - at));
        }
        expectSameHits(signatures, data);
    }
    // Bytes drawn from all signatures joined together, so nearly every position looks like the
    // start of one.
    std::string alphabet;
    for (const std::string_view signature : signatures)
        alphabet += signature;
    std::string nearMisses(20000, '\0');
    for (char& c : nearMisses)
        c = alphabet[random() % alphabet.size()];
    expectSameHits(signatures, nearMisses);
}

// More signatures than the filter has groups by far: it passes more positions, and the hits stay exact.
TEST_P(SignatureSearchTest, FindsEachOfManySignatures) {
    std::mt19937 random(7);
    std::vector<std::string> owned;
    for (int i = 0; i < 400; ++i) {
        std::string signature(std::uniform_int_distribution<std::size_t>(2, 32)(random), '\0');
        for (char& c : signature)
            c = "abcdMNOP\xF0\x0F"[random() % 10];
        owned.push_back(signature);
    }
    const std::vector<std::string_view> signatures(owned.begin(), owned.end());
    std::string data(30000, '\0');
    for (char& c : data)
        c = "abcdMNOP\xF0\x0F"[random() % 10];
    for (int i = 0; i < 300; ++i) {
        const std::string& signature = owned[random() % owned.size()];
        // Staying 32 bytes short of the end lets the whole signature, at most 32 bytes, fit
        // without being cut.
        const std::size_t at = random() % (data.size() - 32);
        data.replace(at, signature.size(), signature);
    }
    expectSameHits(signatures, data);
}

// One instantiation per loop in kLoops, each named by the probe.
INSTANTIATE_TEST_SUITE_P(Loops, SignatureSearchTest, testing::ValuesIn(SignatureSearchProbe::kLoops),
                         [](const testing::TestParamInfo<Loop>& info) {
                             return SignatureSearchProbe::name(info.param);
                         });

TEST(SignatureSearchLimits, RefusesSignaturesOfOneOrMoreThan32Bytes) {
    // One signature of a single byte refuses the whole list, even with a valid one beside it.
    const std::string_view tooShort[] = {"IMPM", "I"};
    EXPECT_THROW(SignatureSearch{tooShort}, std::invalid_argument);
    const std::string longest(33, 'x');
    const std::string_view tooLong[] = {longest};
    EXPECT_THROW(SignatureSearch{tooLong}, std::invalid_argument);
    // Dropping one byte gives exactly 32, the longest allowed, which longest() then reports.
    const std::string_view longestAllowed[] = {std::string_view(longest).substr(1), "if"};
    EXPECT_EQ(SignatureSearch{longestAllowed}.longest(), 32u);
}

} // namespace
} // namespace zendrow
