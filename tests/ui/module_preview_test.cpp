#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include <QSignalSpy>
#include <QTest>
#include <libopenmpt/libopenmpt.hpp>

#include "player/module_fetch.h"
#include "tests/support/fake_run_host.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_builder.h"
#include "tests/support/temp_dir.h"
#include "ui/module_pcm_source.h"
#include "ui/module_preview.h"

using namespace zendrow;
using test::Bytes;
using ui::ModulePcmSource;
using ui::ModulePreview;

namespace {

// Samples that sound: a square wave, so that frames dropped, doubled or shifted show.
const Bytes kSquare = Bytes(8, '\x60') + Bytes(8, '\xa0');

std::vector<std::uint8_t> vectorOf(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

/// libopenmpt's own rendering of module at rate, to the end of the song.
std::vector<float> reference(const Bytes& module, int rate) {
    std::ostringstream log;
    openmpt::module player(vectorOf(module), log);
    std::vector<float> frames;
    std::vector<float> block(2 * 1000);
    while (const std::size_t got = player.read_interleaved_stereo(rate, 1000, block.data()))
        frames.insert(frames.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * got));
    return frames;
}

} // namespace

Q_DECLARE_METATYPE(ModulePcmSource::Sample)

class ModulePreviewTest : public QObject {
    Q_OBJECT

private slots:
    void sourceGivesWhatLibopenmptRenders_data();
    void sourceGivesWhatLibopenmptRenders();
    void sourceGoesOnFromWhereItIsSent();
    void withoutOutputNothingPlays();
    void defaultOutputPlaysOrSaysWhyNot();
};

void ModulePreviewTest::sourceGivesWhatLibopenmptRenders_data() {
    QTest::addColumn<QByteArray>("module");
    QTest::addColumn<ModulePcmSource::Sample>("sample");
    QTest::addColumn<int>("rate");
    const Bytes it = test::buildIt({.title = "Tone", .instruments = 1, .samples = {{.length = 4000, .fill = kSquare}}});
    const Bytes mod = test::buildMod({.title = "Tone", .sampleWords = {2000}, .fill = kSquare});
    const auto bytes = [](const Bytes& module) {
        return QByteArray(module.data(), static_cast<qsizetype>(module.size()));
    };
    QTest::newRow("IT, float at 48 kHz") << bytes(it) << ModulePcmSource::Sample::Float << 48000;
    QTest::newRow("IT, 16-bit at 44.1 kHz") << bytes(it) << ModulePcmSource::Sample::Int16 << 44100;
    QTest::newRow("MOD, float at 44.1 kHz") << bytes(mod) << ModulePcmSource::Sample::Float << 44100;
    QTest::newRow("MOD, 16-bit at 48 kHz") << bytes(mod) << ModulePcmSource::Sample::Int16 << 48000;
}

// The module is found by the run in a container, fetched as the preview gets it, and read from the
// source in the pieces an output asks for, to the end of the song: every frame is libopenmpt's
// own rendering of the module the run wrote, in the output's sample format.
void ModulePreviewTest::sourceGivesWhatLibopenmptRenders() {
    QFETCH(QByteArray, module);
    QFETCH(ModulePcmSource::Sample, sample);
    QFETCH(int, rate);

    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "dest");
    test::writeFile(dir / "game.dat", test::junk(300) + Bytes(module.constData(), module.size()) + test::junk(70));
    test::FakeRun frontEnd = test::FakeRun::wholeFileSearch(dir.str(), "game.dat", dir / "dest", nullptr);
    DiskFileSystem disk;
    frontEnd.run(disk);
    QCOMPARE(frontEnd.results.size(), 1u);
    QCOMPARE(frontEnd.results[0].modules.size(), 1u);
    const ModuleResult& found = frontEnd.results[0].modules[0];
    const player::FetchedModule fetched =
        player::fetchModuleBytes(disk, {dir / "game.dat", found, 0, frontEnd.current});
    QVERIFY2(fetched.fetched, fetched.error.c_str());
    const std::vector<std::uint8_t>& bytes = fetched.bytes;
    std::string error;

    ModulePcmSource source(rate, sample);
    QVERIFY2(source.load(bytes, error), error.c_str());
    QVERIFY(source.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QByteArray pcm;
    // Pieces smaller and larger than what the source renders at a time.
    for (int pieces = 0;; ++pieces) {
        const QByteArray piece = source.read((pieces % 2 == 0 ? 777 : 5000) * source.bytesPerFrame());
        if (piece.isEmpty())
            break;
        pcm += piece;
    }
    QVERIFY(source.atEnd());
    QVERIFY(source.read(64).isEmpty());

    const std::vector<float> expected = reference(test::readFile(found.outputPath), rate);
    std::ostringstream log;
    QCOMPARE(source.duration(), openmpt::module(bytes, log).get_duration_seconds());
    QCOMPARE(static_cast<std::size_t>(pcm.size() / source.bytesPerFrame()), expected.size() / 2);
    std::size_t differing = 0;
    double loudness = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The note sounds at the start only, and the song goes on silent after it.
        if (i < static_cast<std::size_t>(rate) / 2)
            loudness += std::fabs(expected[i]);
        if (sample == ModulePcmSource::Sample::Float) {
            float got;
            std::memcpy(&got, pcm.constData() + i * sizeof got, sizeof got);
            differing += got == expected[i] ? 0 : 1;
        } else {
            qint16 got;
            std::memcpy(&got, pcm.constData() + i * sizeof got, sizeof got);
            differing += std::fabs(got - std::clamp(expected[i], -1.0f, 1.0f) * 32767.0f) <= 0.5f ? 0 : 1;
        }
    }
    QVERIFY2(loudness / (rate / 2) > 0.01, "the reference is silent");
    QCOMPARE(differing, 0u);
}

// A preview without an output says why, and neither plays nor shows anything but failed().
// Dragging the position sends the source elsewhere in the song, even once it has met the end:
// what it gives then is libopenmpt's own rendering from there to the end.
void ModulePreviewTest::sourceGoesOnFromWhereItIsSent() {
    const Bytes it = test::buildIt({.title = "Tone", .instruments = 1, .samples = {{.length = 4000, .fill = kSquare}}});
    const int rate = 48000;
    ModulePcmSource source(rate, ModulePcmSource::Sample::Float);
    std::string error;
    QVERIFY2(source.load(vectorOf(it), error), error.c_str());
    QVERIFY(source.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    while (!source.read(4096 * source.bytesPerFrame()).isEmpty()) {
    }
    QVERIFY(source.atEnd());

    const double middle = source.duration() / 2;
    source.seek(middle);
    QVERIFY(!source.atEnd());
    std::vector<float> rest;
    for (QByteArray piece; !(piece = source.read(5000 * source.bytesPerFrame())).isEmpty();) {
        const auto* frames = reinterpret_cast<const float*>(piece.constData());
        rest.insert(rest.end(), frames, frames + piece.size() / qsizetype(sizeof(float)));
    }

    std::ostringstream log;
    openmpt::module player(vectorOf(it), log);
    player.set_position_seconds(middle);
    std::vector<float> expected;
    std::vector<float> block(2 * 1000);
    while (const std::size_t got = player.read_interleaved_stereo(rate, 1000, block.data()))
        expected.insert(expected.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * got));
    QVERIFY(!expected.empty());
    QCOMPARE(rest.size(), expected.size());
    QVERIFY(std::equal(rest.begin(), rest.end(), expected.begin()));
}

void ModulePreviewTest::withoutOutputNothingPlays() {
    ModulePreview preview(ModulePreview::WithoutAudioOutput{QStringLiteral("No audio output: none here")});
    QSignalSpy playing(&preview, &ModulePreview::playingChanged);
    QSignalSpy positions(&preview, &ModulePreview::positionChanged);
    QSignalSpy failures(&preview, &ModulePreview::failed);
    QVERIFY(!preview.available());
    QCOMPARE(preview.unavailableReason(), QStringLiteral("No audio output: none here"));

    preview.stop();
    preview.play(vectorOf(test::buildIt({})));
    QVERIFY(!preview.isPlaying());
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), QStringLiteral("No audio output: none here"));
    preview.stop();
    preview.stop();
    QTest::qWait(50);
    QCOMPARE(playing.count(), 0);
    QCOMPARE(positions.count(), 0);
    QCOMPARE(failures.count(), 1);
}

// The machine's own output: on one without sound (every test machine) the preview says why and
// fails each play at once; where there is sound, a module plays until stopped or to its end, and
// bytes that are no module fail without starting anything.
void ModulePreviewTest::defaultOutputPlaysOrSaysWhyNot() {
    ModulePreview preview;
    QSignalSpy playing(&preview, &ModulePreview::playingChanged);
    QSignalSpy positions(&preview, &ModulePreview::positionChanged);
    QSignalSpy failures(&preview, &ModulePreview::failed);
    preview.stop();
    QCOMPARE(playing.count(), 0);
    if (!preview.available()) {
        QVERIFY(preview.unavailableReason().startsWith(QStringLiteral("No audio output: ")));
        preview.play(vectorOf(test::buildIt({})));
        QCOMPARE(failures.count(), 1);
        QCOMPARE(failures.at(0).at(0).toString(), preview.unavailableReason());
        QVERIFY(!preview.isPlaying());
        QCOMPARE(playing.count(), 0);
        return;
    }
    QVERIFY(preview.unavailableReason().isEmpty());
    preview.play(vectorOf(test::buildIt({.samples = {{.length = 4000, .fill = kSquare}}})));
    QVERIFY2(failures.isEmpty(), failures.isEmpty() ? "" : qPrintable(failures.at(0).at(0).toString()));
    QVERIFY(preview.isPlaying());
    QCOMPARE(playing.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(positions.count() >= 3, 3000);
    QCOMPARE(positions.last().at(1).toDouble(), 64 * 6 * 2.5 / 125);
    preview.stop();
    preview.stop();
    QCOMPARE(playing.count(), 2);
    QCOMPARE(playing.last().at(0).toBool(), false);

    preview.play(vectorOf(test::itModule("Not whole")));
    QCOMPARE(failures.count(), 1);
    QVERIFY(failures.at(0).at(0).toString().startsWith(QStringLiteral("libopenmpt refused it")));
    QVERIFY(!preview.isPlaying());
    QCOMPARE(playing.count(), 2);

    // A song of one row (a pattern break on it, and no order after) ends by itself.
    Bytes oneRow = test::buildMod({.sampleWords = {2000}, .fill = kSquare});
    oneRow[1084 + 6] = '\x0d';
    positions.clear();
    preview.play(vectorOf(oneRow));
    QCOMPARE(playing.count(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(playing.count(), 4, 3000);
    QCOMPARE(playing.last().at(0).toBool(), false);
    QVERIFY(!preview.isPlaying());
    QCOMPARE(failures.count(), 1);
    QCOMPARE(positions.last().at(0).toDouble(), positions.last().at(1).toDouble());
    QCOMPARE(positions.last().at(1).toDouble(), 6 * 2.5 / 125);
}

QTEST_MAIN(ModulePreviewTest)

#include "module_preview_test.moc"
