/*
 * Turns a loaded module into raw PCM that an audio output pulls as a QIODevice. load hands the
 * bytes to a ModulePlayer and records its duration, and each readData renders blocks of at most
 * kBlockFrames stereo frames into m_frames, then copies float samples straight out or clamps and
 * scales them to 16-bit. The song's end is learned only when render returns 0 frames, which sets
 * m_ended; seek and load clear it again. bytesAvailable and atEnd read that flag, so until then an
 * output sees a stream that never runs dry.
 */
#include "ui/module_pcm_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "player/module_player.h"

namespace zendrow::ui {
namespace {

/// Frames rendered at a time: the buffer a read converts from stays small whatever an output asks for.
constexpr std::size_t kBlockFrames = 4096;

} // namespace

// m_frames holds 2 * kBlockFrames floats: one block of interleaved left and right samples, the
// most a single render call is asked for.
ModulePcmSource::ModulePcmSource(int sampleRate, Sample sample, QObject* parent)
    : QIODevice(parent), m_sample(sample), m_player(std::make_unique<player::ModulePlayer>(sampleRate)),
      m_frames(2 * kBlockFrames) {}

ModulePcmSource::~ModulePcmSource() = default;

bool ModulePcmSource::load(const std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::lock_guard held(m_mutex);
    m_ended = false;
    if (!m_player->load(bytes, error)) {
        m_duration = 0.0;
        return false;
    }
    m_duration = m_player->duration();
    return true;
}

double ModulePcmSource::duration() const {
    const std::lock_guard held(m_mutex);
    return m_duration;
}

void ModulePcmSource::seek(double seconds) {
    const std::lock_guard held(m_mutex);
    m_player->seek(seconds);
    m_ended = false;
}

bool ModulePcmSource::ended() const {
    const std::lock_guard held(m_mutex);
    return m_ended;
}

// Two channels per frame: 8 bytes a frame for float, 4 for 16-bit.
int ModulePcmSource::bytesPerFrame() const {
    return m_sample == Sample::Float ? 2 * static_cast<int>(sizeof(float)) : 2 * static_cast<int>(sizeof(qint16));
}

qint64 ModulePcmSource::bytesAvailable() const {
    // Frames are made as they are asked for: a block is always at hand until the song ends.
    return (ended() ? 0 : static_cast<qint64>(kBlockFrames) * bytesPerFrame()) + QIODevice::bytesAvailable();
}

bool ModulePcmSource::atEnd() const {
    return ended() && QIODevice::bytesAvailable() == 0;
}

qint64 ModulePcmSource::readData(char* data, qint64 maxSize) {
    const std::lock_guard held(m_mutex);
    const std::size_t frameBytes = static_cast<std::size_t>(bytesPerFrame());
    // Only whole frames are read: maxSize 10 with 4-byte frames asks for 2 frames and returns 8
    // bytes; a negative maxSize asks for none.
    std::size_t wanted = static_cast<std::size_t>(std::max<qint64>(maxSize, 0)) / frameBytes;
    std::size_t done = 0;
    while (wanted > 0 && !m_ended) {
        const std::size_t got = m_player->render(m_frames.data(), std::min(wanted, kBlockFrames));
        if (got == 0) {
            m_ended = true;
            break;
        }
        char* out = data + done * frameBytes;
        if (m_sample == Sample::Float) {
            std::memcpy(out, m_frames.data(), got * frameBytes);
        } else {
            // 2 * got samples because the channels are interleaved; each is clamped to [-1, 1] and
            // scaled, so 0.5 becomes lround(16383.5) = 16384.
            for (std::size_t i = 0; i < 2 * got; ++i) {
                const float clipped = std::clamp(m_frames[i], -1.0f, 1.0f);
                const auto value = static_cast<qint16>(std::lround(clipped * 32767.0f));
                std::memcpy(out + i * sizeof(qint16), &value, sizeof value);
            }
        }
        done += got;
        wanted -= got;
    }
    return static_cast<qint64>(done * frameBytes);
}

// The device is read-only: every write reports failure with -1.
qint64 ModulePcmSource::writeData(const char*, qint64) {
    return -1;
}

} // namespace zendrow::ui
