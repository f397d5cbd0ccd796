// The window in German, as a German desktop starts it: the translation is found and used for the
// buttons, labels, status texts and boxes, and every text still fits the window's design size
// (German runs longer than English; a text that does not fit is shortened in the translation,
// never by a change of the layout).

#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "tests/support/fixtures.h"
#include "tests/support/module_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/window_fixtures.h"
#include "ui/file_list.h"
#include "ui/main_window.h"
#include "ui/module_table_model.h"
#include "ui/modules_window.h"
#include "ui/stat_bar.h"
#include "ui/translations.h"
#include "ui/zendrow_application.h"

using namespace zendrow::test;
using zendrow::ui::MainWindow;

namespace {

/// The visible labels, buttons (check boxes and radio buttons among them) and group boxes of
/// window whose text is wider than the widget, or that reach past the window's edge (a layout that
/// cannot shrink them pushes them out), each with the width it needs and has.
QStringList clippedTexts(const QWidget& window) {
    // A text set a moment ago is laid out once the layouts have taken the requests it posted, the
    // status bar's inside the window's.
    for (int depth = 0; depth < 3; ++depth)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList clipped;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        QString text;
        int needed = 0;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
            needed = label->wordWrap() ? 0 : label->sizeHint().width();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            text = button->text();
            needed = button->sizeHint().width();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            // The caption sits within the frame, a few pixels in from either side.
            text = group->title();
            needed = group->fontMetrics().horizontalAdvance(group->title()) + 16;
        }
        if (text.isEmpty())
            continue;
        if (widget->width() < needed)
            clipped << QStringLiteral("%1 \"%2\": %3 < %4")
                           .arg(widget->objectName(), text)
                           .arg(widget->width())
                           .arg(needed);
        const QRect place(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        if (!window.rect().contains(place))
            clipped << QStringLiteral("%1 \"%2\": reaches %3, past the window's %4")
                           .arg(widget->objectName(), text)
                           .arg(place.right())
                           .arg(window.rect().right());
    }
    if (const auto* table = window.findChild<const QTableView*>()) {
        const QHeaderView& header = *table->horizontalHeader();
        for (int column = 0; column < header.count(); ++column) {
            const QString caption = table->model()->headerData(column, Qt::Horizontal).toString();
            const int needed = header.fontMetrics().horizontalAdvance(caption) + 8;
            if (header.sectionSize(column) < needed)
                clipped << QStringLiteral("column \"%1\": %2 < %3")
                               .arg(caption)
                               .arg(header.sectionSize(column))
                               .arg(needed);
        }
    }
    return clipped;
}

} // namespace

class TranslatedWindowTest : public WindowTestBase {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void mainWindowTexts_data();
    void mainWindowTexts();
    void selectionCount_data();
    void selectionCount();
    void nothingClipped_data();
    void nothingClipped();
    void modulesViewTexts();
    void runSummary();
    void aboutBox();

private:
    QString path(const std::string& name) const { return QString::fromStdString(*m_dir / name); }
    template <class Widget = QWidget> Widget& child(const QWidget& parent, const char* name) const {
        auto* widget = parent.findChild<Widget*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no %s", name);
        return *widget;
    }
    /// The main window over src/, which holds count containers, at its design size.
    void makeWindow(int count = 2);
    zendrow::ui::ModulesWindow& openModulesView();

    std::unique_ptr<zendrow::ui::Translations> m_translations;
};

void TranslatedWindowTest::initTestCase() {
    m_translations = std::make_unique<zendrow::ui::Translations>(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY2(m_translations->hasOwn(), "no German translation built into the program");
}

void TranslatedWindowTest::cleanupTestCase() {
    m_translations.reset();
}

void TranslatedWindowTest::init() {
    setUpWindowTest();
}

void TranslatedWindowTest::cleanup() {
    tearDownWindowTest();
}

void TranslatedWindowTest::makeWindow(int count) {
    QVERIFY(QDir().mkpath(path("src")));
    QVERIFY(QDir().mkpath(path("out")));
    for (int i = 0; i < count; ++i)
        writeFile(*m_dir / ("src/level" + std::to_string(i) + ".vnr"), container(100, buildIt({.title = "Song"})));
    m_window = std::make_unique<MainWindow>(*m_dialogs, *m_disk, path("src"));
    child<QLineEdit>(*m_window, "destinationEdit").setText(path("out"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

zendrow::ui::ModulesWindow& TranslatedWindowTest::openModulesView() {
    child<QPushButton>(*m_window, "modulesButton").click();
    zendrow::ui::ModulesWindow* view = m_window->modulesWindow();
    if (!view || !QTest::qWaitForWindowExposed(view))
        qFatal("the Modules view did not open");
    return *view;
}

void TranslatedWindowTest::mainWindowTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("german");
    const auto row = [](const char* name, const char* property, const char* german) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(property) << QString::fromUtf8(german);
    };
    row("sourceFolderLabel", "text", "Quellordner:");
    row("destinationLabel", "text", "Zielordner:");
    row("sourceBrowseButton", "text", "Durchsuchen...");
    row("selectAllBox", "text", "Alle auswählen");
    row("namingGroup", "title", " Dateinamen ");
    row("sourceNamesButton", "text", "Nach Quelldateien");
    row("wholeFileButton", "text", "Ganze Datei");
    row("archivePasswordEdit", "placeholderText", "Archivpasswort");
    row("convertButton", "text", "Konvertieren");
    row("modulesButton", "text", "Module...");
    row("stopButton", "accessibleName", "Konvertierung stoppen");
}

void TranslatedWindowTest::mainWindowTexts() {
    QFETCH(QString, name);
    QFETCH(QString, property);
    QFETCH(QString, german);
    makeWindow();
    const QWidget& widget = child(*m_window, name.toLatin1().constData());
    QCOMPARE(widget.property(property.toLatin1().constData()).toString(), german);
}

// German has a singular and a plural; the translation picks by the count.
void TranslatedWindowTest::selectionCount_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("status");
    QTest::newRow("none") << 0 << QStringLiteral("0 Dateien ausgewählt");
    QTest::newRow("one") << 1 << QStringLiteral("1 Datei ausgewählt");
    QTest::newRow("two") << 2 << QStringLiteral("2 Dateien ausgewählt");
}

void TranslatedWindowTest::selectionCount() {
    QFETCH(int, selected);
    QFETCH(QString, status);
    makeWindow(2);
    auto& list = child<zendrow::ui::FileList>(*m_window, "fileList");
    for (int item = 0; item < selected; ++item)
        list.setItemSelected(item, true);
    QCOMPARE(child<zendrow::ui::StatBar>(*m_window, "statusBar").simpleText(), status);
}

void TranslatedWindowTest::nothingClipped_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("main window") << QStringLiteral("idle");
    QTest::newRow("main window, counters of a run") << QStringLiteral("run");
    QTest::newRow("Modules view") << QStringLiteral("modules");
}

void TranslatedWindowTest::nothingClipped() {
    QFETCH(QString, state);
    makeWindow(2);
    // Every text at the size the window was designed for: the translation must not widen it.
    QCOMPARE(m_window->width(), 323);
    QStringList clipped;
    if (state == QStringLiteral("modules")) {
        clipped = clippedTexts(openModulesView());
    } else if (state == QStringLiteral("run")) {
        // The run stands still at its first file, with its counters in the status bar.
        child<zendrow::ui::FileList>(*m_window, "fileList").selectAll();
        m_disk->holdAt(1);
        child<QPushButton>(*m_window, "convertButton").click();
        QTRY_VERIFY(m_disk->holding());
        const auto& status = child<zendrow::ui::StatBar>(*m_window, "statusBar");
        QTRY_COMPARE(status.panelText(0), QStringLiteral("Gewählt: 2"));
        clipped = clippedTexts(*m_window);
        QCOMPARE(status.panelText(1), QStringLiteral("Fertig: 0"));
        QCOMPARE(status.panelText(2), QStringLiteral("Übersprungen: 0"));
        QCOMPARE(m_window->width(), 323);
        m_disk->release();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRunning(), 20000);
    } else {
        clipped = clippedTexts(*m_window);
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

void TranslatedWindowTest::modulesViewTexts() {
    makeWindow(1);
    zendrow::ui::ModulesWindow& view = openModulesView();
    QCOMPARE(view.windowTitle(), QStringLiteral("Module - Ombrix Zendrow"));
    QCOMPARE(child<QPushButton>(view, "findButton").text(), QStringLiteral("Suchen"));
    QCOMPARE(child<QPushButton>(view, "extractButton").text(), QStringLiteral("Extrahieren"));
    QCOMPARE(child<QLineEdit>(view, "filterEdit").placeholderText(), QStringLiteral("Nach Quelle oder Titel filtern"));
    QCOMPARE(view.table()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Quelle"));
    // A status text: Extract before anything was found.
    child<QPushButton>(view, "extractButton").click();
    QCOMPARE(child<QLabel>(view, "modulesStatusLabel").text(),
             QStringLiteral("Nichts zu extrahieren: Suchen Sie zuerst die Module."));
    // A row's state, once Find has listed the module.
    child<zendrow::ui::FileList>(*m_window, "fileList").selectAll();
    child<QPushButton>(view, "findButton").click();
    QTRY_VERIFY_WITH_TIMEOUT(!view.isRunning() && view.table()->model()->rowCount() == 1, 20000);
    QCOMPARE(view.table()->model()->index(0, zendrow::ui::ModuleTableModel::State).data().toString(),
             QStringLiteral("vollständig"));
    // What Find found, in the view's status.
    QCOMPARE(child<QLabel>(view, "modulesStatusLabel").text(), QStringLiteral("1 Modul gefunden, 0 Dateien übersprungen."));
    QVERIFY(m_dialogs->shown.isEmpty());
}

// The summary of a run, and the engine's reasons in it, follow the window's language; what the
// system says after a reason stays as the system said it.
void TranslatedWindowTest::runSummary() {
    makeWindow(2);
    child<zendrow::ui::FileList>(*m_window, "fileList").selectAll();
    QVERIFY(QFile::remove(path("src/level1.vnr")));
    child<QPushButton>(*m_window, "convertButton").click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRunning(), 20000);
    QCOMPARE(m_dialogs->summaries.size(), 1);
    const QString summary = m_dialogs->summaries.first();
    QVERIFY2(summary.startsWith(QStringLiteral("1 Datei erfolgreich konvertiert,\n0 Dateien übersprungen.\n"
                                               "1 Datei fehlgeschlagen:\nlevel1.vnr: kann nicht geöffnet werden: ")),
             qPrintable(summary));
    const QString details = m_dialogs->summaryDetails.first();
    QVERIFY2(details.startsWith(QStringLiteral("level1.vnr: kann nicht geöffnet werden: ")), qPrintable(details));
}

void TranslatedWindowTest::aboutBox() {
    makeWindow(0);
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_F1);
    QTRY_COMPARE(m_dialogs->abouts.size(), 1);
    const QString about = m_dialogs->abouts.first();
    QVERIFY2(about.startsWith(QStringLiteral("Über Zendrow\n")), qPrintable(about));
    QVERIFY2(about.contains(QStringLiteral("Freie Software unter der MIT-Lizenz.")), qPrintable(about));
    QVERIFY2(about.contains(QStringLiteral("Zendrow " ZENDROW_VERSION)), qPrintable(about));
}

int main(int argc, char** argv) {
    zendrow::ui::ZendrowApplication app(argc, argv);
    TranslatedWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "translated_window_test.moc"
