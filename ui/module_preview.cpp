/*
 * Plays module bytes through a Qt audio sink. The normal constructor takes the default output, or
 * the first one listed, together with the best format formatFor finds; play then builds a
 * ModulePcmSource, opens it unbuffered and starts a QAudioSink pulling from it. While playing, a
 * 250 ms timer reports the position as the sink's processed time plus m_positionShift, which seek
 * adjusts. The end is seen either by the queued sink state handler or by the timer, and both go
 * through end. m_generation rises on every play and release, so a queued state signal from a sink
 * already dropped is ignored.
 */
#include "ui/module_preview.h"

#include <algorithm>
#include <array>
#include <string>

#include <QAudioSink>
#include <QMediaDevices>

#include "ui/module_pcm_source.h"

namespace zendrow::ui {
namespace {

constexpr int kPositionIntervalMs = 250;
constexpr int kPreferredRate = 48000;
/// The rates libopenmpt renders at.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;

/// The best format the preview makes that output takes: float, then 16-bit, stereo at 48 kHz, then
/// at the output's own rate; an invalid format when it takes none of them.
QAudioFormat formatFor(const QAudioDevice& output) {
    // 48 kHz is tried first, then the output's own rate; a rate outside libopenmpt's range is
    // skipped. When the output's rate is also 48000 it is just tried twice.
    std::array<int, 2> rates{kPreferredRate, output.preferredFormat().sampleRate()};
    for (const int rate : rates) {
        if (rate < kLowestRate || rate > kHighestRate)
            continue;
        // Within a rate float wins over 16-bit: an output taking only 16-bit, and not at 48 kHz,
        // gets Int16 at its own preferred rate.
        for (const QAudioFormat::SampleFormat sample : {QAudioFormat::Float, QAudioFormat::Int16}) {
            QAudioFormat format;
            format.setSampleRate(rate);
            format.setChannelCount(2);
            format.setSampleFormat(sample);
            if (output.isFormatSupported(format))
                return format;
        }
    }
    // A default QAudioFormat is invalid, which findOutput turns into an unavailable reason naming
    // the device.
    return {};
}

} // namespace

ModulePreview::ModulePreview(QObject* parent) : QObject(parent) {
    m_positionTimer.setInterval(kPositionIntervalMs);
    connect(&m_positionTimer, &QTimer::timeout, this, &ModulePreview::reportPosition);
    // Only this constructor creates m_devices, so only this preview follows outputs coming and
    // going.
    m_devices = new QMediaDevices(this);
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &ModulePreview::outputsChanged);
    findOutput();
}

ModulePreview::ModulePreview(WithoutAudioOutput without, QObject* parent) : QObject(parent) {
    // No output is looked for and m_unavailable is never empty here, so available() stays false
    // and play only emits failed.
    m_unavailable = without.reason.isEmpty() ? tr("No audio output") : without.reason;
}

ModulePreview::~ModulePreview() {
    release();
}

// Leaves m_unavailable empty exactly when an output was found and takes a usable format;
// available() reads nothing else.
void ModulePreview::findOutput() {
    m_output = QMediaDevices::defaultAudioOutput();
    if (m_output.isNull()) {
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        if (!outputs.isEmpty())
            m_output = outputs.first();
    }
    m_format = m_output.isNull() ? QAudioFormat() : formatFor(m_output);
    if (m_output.isNull())
        m_unavailable = tr("No audio output: the system offers none (is a sound server running?)");
    else if (!m_format.isValid())
        m_unavailable = tr("No audio output: %1 takes neither float nor 16-bit stereo").arg(m_output.description());
    else
        m_unavailable.clear();
}

// A play goes on after outputs change as long as its own device id is still listed, even if the
// default output is now another one.
void ModulePreview::outputsChanged() {
    const bool wasAvailable = available();
    findOutput();
    if (isPlaying()) {
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        if (std::none_of(outputs.begin(), outputs.end(),
                         [this](const QAudioDevice& output) { return output.id() == m_playingOn; }))
            end(tr("The audio output went away"));
    }
    if (available() != wasAvailable)
        emit availabilityChanged(available());
}

void ModulePreview::play(std::vector<std::uint8_t> bytes) {
    // Stopping first drops the earlier sink and source, and emits playingChanged(false), before
    // anything here can fail.
    stop();
    if (!available()) {
        emit failed(m_unavailable);
        return;
    }
    const auto sample = m_format.sampleFormat() == QAudioFormat::Float ? ModulePcmSource::Sample::Float
                                                                       : ModulePcmSource::Sample::Int16;
    auto source = std::make_unique<ModulePcmSource>(m_format.sampleRate(), sample);
    std::string error;
    if (!source->load(bytes, error)) {
        emit failed(QString::fromStdString(error));
        return;
    }
    // A new play starts at 0 s, so an earlier seek's shift is dropped.
    m_duration = source->duration();
    m_positionShift = 0.0;
    // Unbuffered: an output that reads on a thread of its own then shares nothing but the source's lock.
    source->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_source = std::move(source);

    // The lambda keeps this play's number; once a later play or release raises m_generation, its
    // queued signals do nothing.
    const int generation = ++m_generation;
    m_sink = std::make_unique<QAudioSink>(m_output, m_format);
    // Queued, so that a play that ends there never deletes the sink inside its own signal.
    connect(
        m_sink.get(), &QAudioSink::stateChanged, this, [this, generation] { sinkStateChanged(generation); },
        Qt::QueuedConnection);
    m_playingOn = m_output.id();
    m_sink->start(m_source.get());
    // A sink that cannot start is released at once; the raised generation then also discards any
    // stateChanged it queued.
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        release();
        emit failed(tr("The audio output cannot be opened"));
        return;
    }
    emit playingChanged(true);
    emit positionChanged(0.0, m_duration);
    m_positionTimer.start();
}

void ModulePreview::seek(double seconds) {
    if (!m_sink)
        return;
    const double target = std::clamp(seconds, 0.0, m_duration);
    // The cast holds because play only ever stores a ModulePcmSource in m_source.
    static_cast<ModulePcmSource*>(m_source.get())->seek(target);
    // Example: after 10 s heard, a seek to 40 s gives a shift of 30, and 2 s later the timer
    // reports 12 + 30 = 42.
    m_positionShift = target - static_cast<double>(m_sink->processedUSecs()) / 1e6;
    emit positionChanged(target, m_duration);
}

void ModulePreview::stop() {
    const bool wasPlaying = isPlaying();
    release();
    if (wasPlaying)
        emit playingChanged(false);
}

void ModulePreview::sinkStateChanged(int generation) {
    // A signal from an earlier sink, or one arriving after release, is ignored.
    if (generation != m_generation || !m_sink)
        return;
    const QAudio::Error error = m_sink->error();
    // Open, I/O and fatal errors end the play with a failure; any other change counts as the end
    // only once the sink is no longer active and the source has run out, so a pause mid-song
    // leaves it going.
    if (error == QAudio::OpenError || error == QAudio::IOError || error == QAudio::FatalError)
        end(tr("The audio output failed"));
    else if (m_sink->state() != QAudio::ActiveState && m_source->atEnd())
        end({});
}

void ModulePreview::reportPosition() {
    if (!m_sink)
        return;
    // Some outputs only fall idle when asked again after the end: look here too.
    if (m_source->atEnd() && m_sink->state() != QAudio::ActiveState) {
        end({});
        return;
    }
    // Clamped so that buffered audio or a shift never reports less than 0 or more than the song's
    // length.
    const double heard = static_cast<double>(m_sink->processedUSecs()) / 1e6 + m_positionShift;
    emit positionChanged(std::clamp(heard, 0.0, m_duration), m_duration);
}

void ModulePreview::release() {
    // Raising the generation first makes any signal already queued by the old sink a no-op.
    ++m_generation;
    m_positionTimer.stop();
    if (m_sink) {
        // Disconnected before stop, so the sink's own stop signal never reaches sinkStateChanged.
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink.reset();
    }
    // The source is dropped after the sink, which reads from it until stopped.
    m_source.reset();
    m_playingOn.clear();
}

// Signals follow release in a fixed order: on a natural end the position jumps to the full
// duration, then playingChanged(false), then failed only with a reason.
void ModulePreview::end(const QString& failure) {
    const bool wasPlaying = isPlaying();
    release();
    if (wasPlaying && failure.isEmpty())
        emit positionChanged(m_duration, m_duration);
    if (wasPlaying)
        emit playingChanged(false);
    if (!failure.isEmpty())
        emit failed(failure);
}

} // namespace zendrow::ui
