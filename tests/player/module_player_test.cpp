#include "player/module_player.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include "tests/support/fixtures.h"
#include "tests/support/memory_file.h"
#include "tests/support/module_builder.h"

namespace zendrow::player {
namespace {

using test::Bytes;

constexpr int kRate = 44100;

// Samples that sound: a square wave, so that a renderer that drops or shifts frames shows.
Bytes audibleIt() {
    return test::buildIt({.title = "Tone",
                          .patterns = 2,
                          .instruments = 1,
                          .samples = {{.length = 4000, .fill = Bytes(8, '\x60') + Bytes(8, '\xa0')}}});
}

std::vector<std::uint8_t> vectorOf(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The first second the player renders, in blocks of an odd size as an audio output asks for them,
// is libopenmpt's own rendering of the same bytes.
TEST(ModulePlayerTest, RendersWhatLibopenmptRendersOfTheModule) {
    for (const Bytes& module :
         {audibleIt(),
          test::buildMod({.title = "Tone", .sampleWords = {2000}, .fill = Bytes(8, '\x60') + Bytes(8, '\xa0')})}) {
        const Bytes before = test::junk(123);
        test::MemoryFile file(before + module + test::junk(45));
        ModulePlayer player(kRate);
        std::string error;
        ASSERT_TRUE(player.load(file, before.size(), module.size(), error)) << error;

        std::vector<float> rendered(2 * kRate);
        std::size_t done = 0;
        while (done < kRate) {
            const std::size_t got = player.render(rendered.data() + 2 * done, std::min<std::size_t>(777, kRate - done));
            ASSERT_GT(got, 0u);
            done += got;
        }
        EXPECT_NEAR(player.position(), 1.0, 0.001);

        std::ostringstream log;
        openmpt::module reference(vectorOf(module), log);
        std::vector<float> expected(2 * kRate);
        std::size_t referenceDone = 0;
        while (referenceDone < kRate)
            referenceDone +=
                reference.read_interleaved_stereo(kRate, kRate - referenceDone, expected.data() + 2 * referenceDone);
        EXPECT_EQ(player.duration(), reference.get_duration_seconds());

        double loudness = 0.0;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < rendered.size(); ++i) {
            loudness += std::fabs(expected[i]);
            differing += std::fabs(rendered[i] - expected[i]) > 1e-6f ? 1 : 0;
        }
        EXPECT_GT(loudness / static_cast<double>(rendered.size()), 0.01) << "the reference is silent";
        EXPECT_EQ(differing, 0u);
    }
}

// A song renders to its end and then gives no more frames; nothing loaded renders nothing.
TEST(ModulePlayerTest, EndsWithTheSong) {
    ModulePlayer player(8000);
    std::vector<float> buffer(2 * 4096);
    EXPECT_EQ(player.render(buffer.data(), 4096), 0u);
    EXPECT_EQ(player.duration(), 0.0);

    std::string error;
    ASSERT_TRUE(player.load(vectorOf(test::buildIt({})), error)) << error;
    std::size_t frames = 0;
    while (std::size_t got = player.render(buffer.data(), 4096))
        frames += got;
    // libopenmpt lets the last row ring out a little past the song's length.
    EXPECT_GE(static_cast<double>(frames) / 8000.0, player.duration() - 0.001);
    EXPECT_LE(static_cast<double>(frames) / 8000.0, player.duration() + 0.5);
    EXPECT_EQ(player.render(buffer.data(), 4096), 0u);
}

// What cannot be loaded says why and leaves nothing loaded, also in place of an earlier module.
TEST(ModulePlayerTest, RefusesWhatLibopenmptRefusesAndWhatCannotBeRead) {
    ModulePlayer player;
    std::string error;
    ASSERT_TRUE(player.load(vectorOf(test::buildIt({})), error)) << error;
    EXPECT_FALSE(player.load(vectorOf(test::itModule("Beta")), error));
    EXPECT_TRUE(error.starts_with("libopenmpt refused it")) << error;
    EXPECT_FALSE(player.loaded());

    const Bytes it = test::buildIt({});
    test::MemoryFile failing(it);
    failing.failAt = 100;
    EXPECT_FALSE(player.load(failing, 0, it.size(), error));
    EXPECT_EQ(error, "cannot read: Input/output error");
    test::MemoryFile huge(ModulePlayer::kMaxBytes + 1, {{0, it}});
    EXPECT_FALSE(player.load(huge, 0, ModulePlayer::kMaxBytes + 1, error));
    EXPECT_EQ(huge.bytesRead, 0u);
}

} // namespace
} // namespace zendrow::player
