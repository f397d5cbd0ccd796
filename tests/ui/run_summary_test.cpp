// What the window says of a run that has ended, and the engine's reasons in it: in English word for
// word what the command line prints, in German translated but for what a reason names.

#include <memory>
#include <set>

#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include "engine/conversion_run.h"
#include "engine/failure_reasons.h"
#include "ui/engine_reasons.h"
#include "ui/engine_text.h"
#include "ui/run_summary.h"
#include "ui/translations.h"

// Tests how a finished RunReport is put into words for the window by RunSummary and EngineReasons.
// In English, the window's summary must equal the engine's own summary passed through
// fromEngineText, and reasons must come back unchanged. While a German Translations object lives,
// summaries and the engine's reasons are translated, but the paths and system texts placed inside
// a reason are kept as given. The rows are built with failure and reportWith, and the metatype
// declaration lets RunReport serve as a QTest data column.
Q_DECLARE_METATYPE(zendrow::RunReport)

using zendrow::reasonText;
using zendrow::RunReport;
using zendrow::ui::EngineReasons;
using zendrow::ui::RunSummary;

namespace {

// Builds a Failed result whose sourcePath is the name under /in/; the summaries checked below show
// only itemName before the reason.
zendrow::FileResult failure(const std::string& name, const std::string& reason) {
    zendrow::FileResult result;
    result.outcome = zendrow::FileResult::Outcome::Failed;
    result.itemName = name;
    result.sourcePath = "/in/" + name;
    result.reason = reason;
    return result;
}

/// A run that converted two modules and skipped one file, with failures files failed.
RunReport reportWith(int failed) {
    RunReport report;
    report.counts.converted = 2;
    report.counts.skipped = 1;
    // Each failure is named by its index, f0.vnr, f1.vnr and so on, and carries the same
    // cannot-open reason, so reportWith(12) yields f0.vnr through f11.vnr.
    for (int i = 0; i < failed; ++i)
        report.failures.push_back(failure("f" + std::to_string(i) + ".vnr",
                                          reasonText(zendrow::kCannotOpen, {"No such file or directory"})));
    return report;
}

/// The placeholders %1 to %9 that text holds.
std::set<QString> placeholdersOf(const QString& text) {
    std::set<QString> found;
    // globalMatch yields each %1 to %9 in the text, and the set drops order and repeats, so a
    // translation may move or repeat a placeholder but may not lose or add one.
    for (const QRegularExpressionMatch& match : QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text))
        found.insert(match.captured());
    return found;
}

/// The window in German for as long as it lives.
std::unique_ptr<zendrow::ui::Translations> german() {
    return std::make_unique<zendrow::ui::Translations>(QLocale(QLocale::German, QLocale::Germany));
}

} // namespace

class RunSummaryTest : public QObject {
    Q_OBJECT

private slots:
    void englishIsTheCommandLines_data();
    void englishIsTheCommandLines();
    void englishReasonsStayAsTheyAre_data();
    void englishReasonsStayAsTheyAre();
    void everyEngineReasonIsTranslated();
    void germanReasons_data();
    void germanReasons();
    void germanSummary_data();
    void germanSummary();
    void failureForTheErrorDisplay_data();
    void failureForTheErrorDisplay();
    void extractSpeaksOfModules_data();
    void extractSpeaksOfModules();
};

// The window builds its summary from the report's counts; in English it must say exactly what the
// command line says, whatever the report holds.
void RunSummaryTest::englishIsTheCommandLines_data() {
    QTest::addColumn<RunReport>("report");
    QTest::newRow("converted and skipped") << reportWith(0);
    RunReport listing;
    listing.listOnly = true;
    // Designated initializers must follow the declaration order of the counts; fields not named
    // here, such as converted, keep their defaults.
    listing.counts = {.skipped = 3, .found = 7, .truncated = 2, .notOpened = 4, .notPlayable = 1};
    QTest::newRow("a listing, truncated, not playable, not opened") << listing;
    QTest::newRow("one failed") << reportWith(1);
    QTest::newRow("ten failed: all listed") << reportWith(10);
    // With twelve failures the summary lists ten by name and counts the other two, as the German
    // expectation in germanSummary_data spells out.
    QTest::newRow("twelve failed: two counted") << reportWith(12);
    RunReport escaped = reportWith(0);
    // The item name holds a newline and a raw byte, and the path inside the reason holds a
    // newline, so the window must escape them exactly as the engine's summary does.
    escaped.failures.push_back(failure("a\nb\xff.vnr", reasonText(zendrow::kCannotCreate, {"/out/a\nb.it", "Denied"})));
    QTest::newRow("a name and a reason that need escapes") << escaped;
    RunReport stopped = reportWith(1);
    stopped.status = RunReport::Status::Stopped;
    stopped.stoppedBefore = 5;
    QTest::newRow("stopped") << stopped;
}

void RunSummaryTest::englishIsTheCommandLines() {
    QFETCH(RunReport, report);
    // The expected text comes from the engine's own summary, so any wording change in the engine
    // is followed here without editing the test.
    QCOMPARE(RunSummary::text(report), zendrow::ui::fromEngineText(report.summary()));
}

void RunSummaryTest::englishReasonsStayAsTheyAre_data() {
    QTest::addColumn<QString>("reason");
    const auto row = [](const char* name, const std::string& reason) {
        QTest::newRow(name) << QString::fromStdString(reason);
    };
    row("a text whole", zendrow::kEncrypted);
    row("a prefix and the system's text", reasonText(zendrow::kCannotRead, {"Input/output error"}));
    row("a reason after a reason",
        reasonText(zendrow::kCannotOpen, {reasonText(zendrow::kCannotReadSource, {zendrow::kNotARegularFile})}));
    // The paths contain %2, %1 and %3 as well as the pattern's own quote-and-words, so matching a
    // reason against its pattern must not be misled by the arguments substituted into it.
    row("paths holding placeholders and the pattern's words",
        reasonText(zendrow::kCannotMoveAside, {"/out/%2 \" aside to \"x", "/out/%1.old", "Denied: %3"}));
    row("a text the engine never gives", "the disk caught fire");
    // Only the opening of a pattern, with nothing after it; it must not be taken as a match and
    // must come back unchanged.
    row("a pattern's start only", "cannot create \"");
}

void RunSummaryTest::englishReasonsStayAsTheyAre() {
    QFETCH(QString, reason);
    // No Translations object lives here, so every row, known pattern or not, must come back
    // unchanged.
    QCOMPARE(EngineReasons::text(reason), reason);
}

// A reason added to the engine without its translation fails here, as does a translation that
// loses what the reason names.
void RunSummaryTest::everyEngineReasonIsTranslated() {
    QStringList engine;
    for (const char* reason : zendrow::kFailureReasons)
        engine << QString::fromUtf8(reason);
    // offered() must list exactly the engine's kFailureReasons, in the same order.
    QCOMPARE(EngineReasons::offered(), engine);
    const auto translations = german();
    // Without a built-in German catalogue, every translation below would fall back to its source
    // text.
    QVERIFY(translations->hasOwn());
    for (const QString& reason : engine) {
        // The reason text itself is the source key, looked up under the EngineReasons context.
        const QString translated = QCoreApplication::translate("zendrow::ui::EngineReasons", reason.toUtf8().constData());
        // A translation that equals its source counts as missing.
        QVERIFY2(translated != reason, qPrintable(QStringLiteral("no German for \"%1\"").arg(reason)));
        QVERIFY2(placeholdersOf(translated) == placeholdersOf(reason), qPrintable(translated));
    }
}

void RunSummaryTest::germanReasons_data() {
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* name, const std::string& reason, const char* german) {
        QTest::newRow(name) << QString::fromStdString(reason) << QString::fromUtf8(german);
    };
    row("a text whole", zendrow::kEncrypted, "verschlüsselt");
    row("the system's text stays", reasonText(zendrow::kCannotOpen, {"No such file or directory"}),
        "kann nicht geöffnet werden: No such file or directory");
    row("a reason after a reason",
        reasonText(zendrow::kCannotReadSource, {reasonText(zendrow::kCannotRead, {zendrow::kNotARegularFile})}),
        "die Quelldatei kann nicht gelesen werden: kann nicht gelesen werden: keine reguläre Datei");
    row("paths in their places",
        reasonText(zendrow::kCannotMoveAside, {"/out/Song.it", "/out/Song.it.old", "Permission denied"}),
        "„/out/Song.it“ kann nicht nach „/out/Song.it.old“ beiseitegelegt werden: Permission denied");
    row("a path holding a placeholder and the pattern's words",
        reasonText(zendrow::kCannotCreate, {"/out/%2\": x.it", "Denied"}),
        "„/out/%2\": x.it“ kann nicht angelegt werden: Denied");
    row("a path first", reasonText(zendrow::kIsTheSourceFile, {"/in/a.it"}), "„/in/a.it“ ist die Quelldatei selbst");
    row("the report's error", reasonText(zendrow::kDestinationMissing, {"/gone"}),
        "Der Zielordner „/gone“ existiert nicht.");
    row("a text the engine never gives", "the disk caught fire", "the disk caught fire");
}

void RunSummaryTest::germanReasons() {
    QFETCH(QString, reason);
    QFETCH(QString, expected);
    // The German catalogue is held only for the body of this test and is dropped when it returns.
    const auto translations = german();
    QCOMPARE(EngineReasons::text(reason), expected);
}

void RunSummaryTest::germanSummary_data() {
    QTest::addColumn<RunReport>("report");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plural") << reportWith(0)
                            << QStringLiteral("2 Dateien erfolgreich konvertiert,\n1 Datei übersprungen.");
    RunReport listing;
    listing.listOnly = true;
    listing.counts = {.skipped = 2, .found = 1, .truncated = 1, .notOpened = 3, .notPlayable = 2};
    QTest::newRow("a listing") << listing
                               << QStringLiteral("1 Modul gefunden,\n2 Dateien übersprungen.\n1 Modul abgeschnitten.\n"
                                                 "2 Module nicht abspielbar.\n3 Archiveinträge nicht geöffnet.");
    RunReport failed = reportWith(12);
    failed.status = RunReport::Status::Stopped;
    // stoppedBefore = 1 produces the last line, "Gestoppt, 1 Datei nicht bearbeitet."
    failed.stoppedBefore = 1;
    QString text = QStringLiteral("2 Dateien erfolgreich konvertiert,\n1 Datei übersprungen.\n12 Dateien fehlgeschlagen:");
    // Ten failures are listed by name; the remaining two of twelve become "und 2 weitere".
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("\nf%1.vnr: kann nicht geöffnet werden: No such file or directory").arg(i);
    text += QStringLiteral("\nund 2 weitere\nGestoppt, 1 Datei nicht bearbeitet.");
    QTest::newRow("failures, some counted, stopped") << failed << text;
}

void RunSummaryTest::germanSummary() {
    QFETCH(RunReport, report);
    QFETCH(QString, expected);
    const auto translations = german();
    QCOMPARE(RunSummary::text(report), expected);
}

void RunSummaryTest::failureForTheErrorDisplay_data() {
    QTest::addColumn<RunReport>("report");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("inGerman");
    QTest::addColumn<QString>("shown");
    // Failures alone, with Succeeded-like status and no escaped error, give an empty string, so
    // nothing goes to the error display.
    QTest::newRow("a run that did its work") << reportWith(3) << QString() << false << QString();
    QTest::newRow("what escaped the run") << reportWith(0) << QStringLiteral("The disk went away") << true
                                          << QStringLiteral("The disk went away.");
    RunReport gone;
    gone.status = RunReport::Status::DestinationError;
    gone.error = reasonText(zendrow::kDestinationMissing, {"/out"});
    QTest::newRow("destination gone") << gone << QString() << false
                                      << QStringLiteral("The destination folder \"/out\" does not exist.");
    // The report's own error is a reason, so under German it is translated with the path quoted
    // German-style.
    QTest::newRow("destination gone, in German") << gone << QString() << true
                                                 << QStringLiteral("Der Zielordner „/out“ existiert nicht.");
}

void RunSummaryTest::failureForTheErrorDisplay() {
    QFETCH(RunReport, report);
    QFETCH(QString, error);
    QFETCH(bool, inGerman);
    QFETCH(QString, shown);
    // nullptr keeps English: no translations object lives for the row.
    const auto translations = inGerman ? german() : nullptr;
    QCOMPARE(RunSummary::failure(report, error), shown);
}

void RunSummaryTest::extractSpeaksOfModules_data() {
    QTest::addColumn<RunReport>("report");
    QTest::addColumn<bool>("inGerman");
    QTest::addColumn<QString>("expected");
    RunReport one;
    one.counts.converted = 1;
    QTest::newRow("one written") << one << false << QStringLiteral("1 module(s) written.");
    QTest::newRow("one written, in German") << one << true << QStringLiteral("1 Modul geschrieben.");
    RunReport some = reportWith(1);
    // modulesFailed = 1 becomes "1 not written" beside the two converted, and the one failure from
    // reportWith is listed after the truncated line.
    some.counts.modulesFailed = 1;
    some.counts.truncated = 1;
    QTest::newRow("some not written") << some << false
                                      << QStringLiteral("2 module(s) written, 1 not written.\n1 module(s) truncated.\n"
                                                        "1 file(s) failed:\nf0.vnr: cannot open: No such file or directory");
    QTest::newRow("some not written, in German")
        << some << true
        << QStringLiteral("2 Module geschrieben, 1 nicht geschrieben.\n1 Modul abgeschnitten.\n1 Datei fehlgeschlagen:\n"
                          "f0.vnr: kann nicht geöffnet werden: No such file or directory");
}

// Extract in the Modules view says what it did in its own words: modules written, not files converted.
void RunSummaryTest::extractSpeaksOfModules() {
    QFETCH(RunReport, report);
    QFETCH(bool, inGerman);
    QFETCH(QString, expected);
    const auto translations = inGerman ? german() : nullptr;
    QCOMPARE(RunSummary::extractText(report), expected);
}

// Runs without a widget application, since only text is compared here.
QTEST_GUILESS_MAIN(RunSummaryTest)

#include "run_summary_test.moc"
