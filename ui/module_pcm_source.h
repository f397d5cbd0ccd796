#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QIODevice>

namespace zendrow::player {
class ModulePlayer;
}

namespace zendrow::ui {

/// One module as an audio output pulls it: stereo frames rendered on demand by a ModulePlayer and
/// given in the sample format the output takes. An output may read from a thread of its own, so
/// the player is only touched under a lock; reads give 0 bytes once the song has ended.
class ModulePcmSource : public QIODevice {
    Q_OBJECT
public:
    enum class Sample { Float, Int16 };

    ModulePcmSource(int sampleRate, Sample sample, QObject* parent = nullptr);
    ~ModulePcmSource() override;

    /// Loads the module; false with error when the player refuses it. Before the device is opened.
    bool load(const std::vector<std::uint8_t>& bytes, std::string& error);
    /// Seconds of the whole song, as the player would play it through once.
    double duration() const;
    /// The frames read next start seconds into the song.
    void seek(double seconds);
    /// True once a read has met the end of the song.
    bool ended() const;
    int bytesPerFrame() const;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    const Sample m_sample;
    mutable std::mutex m_mutex; // held by every use of the members below
    std::unique_ptr<player::ModulePlayer> m_player;
    std::vector<float> m_frames; ///< one block of rendered frames, before conversion
    double m_duration = 0.0;
    bool m_ended = false;
};

} // namespace zendrow::ui
