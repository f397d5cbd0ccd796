#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_system.h"

namespace openmpt {
class module;
}

namespace zendrow::player {

/// Plays one module into memory as PCM: the start of the preview, which hands the frames to an
/// audio output of its own. Not safe to share between threads; each player is independent.
class ModulePlayer {
public:
    /// The most bytes of one module a player loads.
    static constexpr std::uint64_t kMaxBytes = std::uint64_t{64} << 20;

    explicit ModulePlayer(int sampleRate = 48000);
    ~ModulePlayer();
    ModulePlayer(const ModulePlayer&) = delete;
    ModulePlayer& operator=(const ModulePlayer&) = delete;

    /// Loads bytes[offset, offset + length) in place of any module loaded before; false with error
    /// when they cannot be read, are larger than kMaxBytes, or libopenmpt refuses them.
    bool load(InputFile& bytes, std::uint64_t offset, std::uint64_t length, std::string& error);
    /// The same from bytes in memory.
    bool load(const std::vector<std::uint8_t>& data, std::string& error);
    bool loaded() const { return m_module != nullptr; }

    /// Renders up to frames stereo frames, interleaved left and right, into interleavedStereo (which
    /// holds 2 * frames floats); returns the frames rendered, 0 at the end of the song or with nothing loaded.
    std::size_t render(float* interleavedStereo, std::size_t frames);
    /// Seconds played so far, and of the whole song; 0 with nothing loaded.
    double position() const;
    double duration() const;
    /// Goes on from seconds into the song (clamped to it); what render gives next starts there.
    void seek(double seconds);
    int sampleRate() const { return m_sampleRate; }

private:
    const int m_sampleRate;
    std::unique_ptr<openmpt::module> m_module;
};

} // namespace zendrow::player
