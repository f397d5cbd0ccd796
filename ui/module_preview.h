#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <QString>
#include <QTimer>

class QAudioSink;
class QIODevice;
class QMediaDevices;

namespace zendrow::ui {

/// Plays one module at a time on the system's default audio output, from its bytes in memory. A
/// machine without an output (no sound server, as on a headless one) leaves the preview
/// unavailable; nothing it meets ever shows a dialog: what fails is told by failed().
class ModulePreview : public QObject {
    Q_OBJECT
public:
    /// For a preview that never looks for an audio output (tests, hosts that must stay silent).
    struct WithoutAudioOutput {
        QString reason; ///< what unavailableReason() says
    };

    explicit ModulePreview(QObject* parent = nullptr);
    explicit ModulePreview(WithoutAudioOutput without, QObject* parent = nullptr);
    ~ModulePreview() override;

    /// True when an audio output exists that takes a sample format the preview makes (and the build
    /// has the player).
    bool available() const { return m_unavailable.isEmpty(); }
    /// Why the preview is not available, for Play's tooltip; empty when it is.
    QString unavailableReason() const { return m_unavailable; }
    /// Stops what plays, then loads bytes and plays them from the start; emits failed() instead
    /// when the preview is not available, the player refuses the bytes or the output cannot be opened.
    void play(std::vector<std::uint8_t> bytes);
    /// Stops playing; emits playingChanged(false) when something was playing. Safe at any time.
    void stop();
    bool isPlaying() const { return m_sink != nullptr; }
    /// Goes on from seconds into the song, if something plays; the output's few buffered
    /// milliseconds are heard first.
    void seek(double seconds);

signals:
    void playingChanged(bool playing);
    /// Seconds heard so far, and of the whole song; a few times a second while playing.
    void positionChanged(double seconds, double duration);
    /// Playing stopped, or never started, for reason.
    void failed(const QString& reason);
    /// An output appeared or went away.
    void availabilityChanged(bool available);

private:
    void findOutput();
    void outputsChanged();
    void sinkStateChanged(int generation);
    void reportPosition();
    /// Stops the sink and lets go of it and the source, without signals.
    void release();
    /// Ends a play that met the song's end (failure empty) or a fault of the output.
    void end(const QString& failure);

    QMediaDevices* m_devices = nullptr; ///< none for a preview made without an output
    QAudioDevice m_output;
    QAudioFormat m_format;
    QString m_unavailable;

    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QIODevice> m_source; ///< a ModulePcmSource: at its end once the song has been read
    QByteArray m_playingOn;              ///< the id of the output m_sink plays on
    double m_duration = 0.0;
    /// Seconds into the song less seconds heard: the position moves by what a seek skipped.
    double m_positionShift = 0.0;
    int m_generation = 0; ///< counts the plays, so that a late signal of an earlier sink is ignored
    QTimer m_positionTimer;
};

} // namespace zendrow::ui
