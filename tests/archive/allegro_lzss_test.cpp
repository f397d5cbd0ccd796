/*
 * Checks the Allegro LZSS decoder on streams from the test encoder and on handmade streams,
 * decoding each one several times with different piece sizes. decodeInPieces acts as a caller
 * would: it hands the decoder one slice of input at a time along with a fixed output buffer. Each
 * Step reports how much input was taken and how much output was written. The decoder must
 * therefore keep its ring and any half-finished match between calls.
 */
#include "archive/allegro_lzss.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/allegro_builder.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_builder.h"

namespace zendrow::archive {
namespace {

using test::Bytes;

/// Decodes stream in input pieces of inputPiece bytes and output pieces of outputPiece bytes.
Bytes decodeInPieces(const Bytes& stream, std::size_t inputPiece, std::size_t outputPiece) {
    AllegroLzss decoder;
    Bytes out;
    std::vector<std::uint8_t> output(outputPiece);
    std::size_t at = 0;
    for (;;) {
        // at never passes the stream's size, because the loop returns as soon as it reaches it. An
        // empty stream gives one empty piece and one decode call.
        const std::size_t count = std::min(inputPiece, stream.size() - at);
        const std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(stream.data()) + at, count);
        std::size_t used = 0;
        std::size_t produced = 0;
        // Drain this piece of input, and the match it may leave pending.
        do {
            const AllegroLzss::Step step = decoder.decode(input.subspan(used), output);
            used += step.consumed;
            // Only the last call's count decides the loop below, and each call's output is
            // appended before the buffer is reused.
            produced = step.produced;
            out.append(reinterpret_cast<const char*>(output.data()), produced);
        } while (produced == output.size() || used < input.size());
        at += count;
        if (at == stream.size())
            return out;
    }
}

struct RoundTripCase {
    std::string description;
    Bytes data;
    bool shrinks; ///< the encoder finds back-references in it
};

std::vector<RoundTripCase> roundTripCases() {
    // Forty rounds of 1000 junk bytes, with a seed that alternates between 1 and 2, each followed
    // by the repeated word. Equal text therefore recurs far back, and the data is long enough for
    // the ring to wrap many times.
    Bytes wrapping; // matches 3000 bytes back while the ring wraps many times
    for (int i = 0; i < 40; ++i)
        wrapping += test::junk(1000, static_cast<std::uint32_t>(i % 2 + 1)) + test::repeated("tune", 500);
    return {
        {"empty", "", false},
        {"a run of one byte", Bytes(10000, 'x'), true},
        {"a short pattern repeated", test::repeated("abc", 30000), true},
        {"an IT module", test::buildIt({.title = "packed", .patterns = 3, .samples = {{.length = 5000}}}), true},
        {"junk without repeats", test::junk(20000, 7), false},
        {"repeats far back in a ring that wraps", wrapping, true},
    };
}

class AllegroLzssRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(AllegroLzssRoundTrip, DecodesWhatTheEncoderWrote) {
    const RoundTripCase& c = GetParam();
    const Bytes packed = test::allegroLzss(c.data);
    if (c.shrinks) {
        // Packing must save at least a tenth: 10000 bytes of 'x' must pack to under 9000.
        EXPECT_LT(packed.size(), c.data.size() * 9 / 10);
    }
    // One piece each way: the input piece is larger than the stream, and the output buffer is one
    // byte larger than the data, so the empty case still has a buffer.
    EXPECT_EQ(decodeInPieces(packed, packed.size() + 1, c.data.size() + 1), c.data);
    // One input byte per piece and seven bytes of output make matches and flag bytes straddle
    // calls.
    EXPECT_EQ(decodeInPieces(packed, 1, 7), c.data) << "in small pieces";
    EXPECT_EQ(decodeInPieces(packed, 4093, 65536), c.data) << "in pieces of odd sizes";
}

INSTANTIATE_TEST_SUITE_P(Streams, AllegroLzssRoundTrip, ::testing::ValuesIn(roundTripCases()),
                         [](const auto& info) { return test::caseName(info.param.description); });

struct HandmadeCase {
    std::string description;
    Bytes stream;
    Bytes decoded;
};

// The lengths passed to Bytes keep the zero bytes the streams hold. In the third case the two
// literals AB come first. The match's six bytes then begin in the zeros before them and run on
// into bytes the match itself writes, giving zero, zero, A, B, zero, zero after AB. The last two
// cases end mid-stream and expect only what was complete.
const HandmadeCase kHandmade[] = {
    {"literals only",
     Bytes("\xFF"
           "ABCDEFGH",
           9),
     "ABCDEFGH"},
    {"a match of the ring's initial zeros", Bytes("\x00\x00\x02", 3), Bytes(5, '\0')},
    {"a match from the zeros into what it writes",
     Bytes("\x03"
           "AB"
           "\xEC\xF3",
           5),
     Bytes("AB\0\0AB\0\0", 8)},
    {"a run: the longest match on the byte before", Bytes("\x01x\xEE\xFF", 4), Bytes(19, 'x')},
    {"a flag byte with nothing after it", Bytes("\x01", 1), ""},
    {"a position cut after its first byte",
     Bytes("\x01"
           "A"
           "\x00",
           3),
     "A"},
};

class AllegroLzssHandmade : public ::testing::TestWithParam<HandmadeCase> {};

TEST_P(AllegroLzssHandmade, Decodes) {
    const HandmadeCase& c = GetParam();
    // The whole stream at once into 64-byte buffers, then one byte in and one byte out per call.
    EXPECT_EQ(decodeInPieces(c.stream, c.stream.size() + 1, 64), c.decoded);
    EXPECT_EQ(decodeInPieces(c.stream, 1, 1), c.decoded) << "a byte at a time";
}

INSTANTIATE_TEST_SUITE_P(Streams, AllegroLzssHandmade, ::testing::ValuesIn(kHandmade),
                         [](const auto& info) { return test::caseName(info.param.description); });

} // namespace
} // namespace zendrow::archive
