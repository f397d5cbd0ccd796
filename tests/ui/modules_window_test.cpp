// The Modules view as a user drives it: Find lists what the selected files hold, writing nothing;
// the rows sort, filter and draw their container; Extract writes the chosen rows by Convert's rules.

#include <filesystem>
#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTime>

#include "tests/support/fixtures.h"
#include "tests/support/module_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/window_fixtures.h"
#include "ui/container_strip.h"
#include "ui/file_list.h"
#include "ui/main_window.h"
#include "ui/module_preview.h"
#include "ui/module_table_model.h"
#include "ui/modules_window.h"
#include "ui/zendrow_application.h"

using namespace zendrow::test;
using zendrow::ui::ContainerStrip;
using zendrow::ui::MainWindow;
using zendrow::ui::ModulesWindow;
using zendrow::ui::ModuleTableModel;

class ModulesWindowTest : public WindowTestBase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findListsWithoutWriting();
    void rowsSortFilterAndDrawTheirContainer();
    void extractWritesTheChosenRows();
    void namesFollowTheNamingRule();
    void stopDuringFind();
    void rowsAppearWhileALaterFileIsHeld();
    void closingDuringFind();
    void playWithoutAudioOutput();
    void oneRunAtATime_data();
    void oneRunAtATime();
    void tabNeverTrapped_data();
    void tabNeverTrapped();
    void keysInTheTable_data();
    void keysInTheTable();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void whatPlaysIsToldAndShown();
    void messagesFitAndBelongToTheirRow();
    void opensBesideTheMainWindow();

private:
    QString path(const std::string& name) const { return QString::fromStdString(*m_dir / name); }
    QStringList outputs() const { return QDir(path("out")).entryList(QDir::Files, QDir::Name); }
    template <class Widget> Widget& child(QWidget* parent, const char* name) const {
        auto* widget = parent->findChild<Widget*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no %s", name);
        return *widget;
    }
    /// The main window over src/ with every file selected, the whole-file search, out/ as the
    /// destination, and its Modules view open.
    bool openView();
    void find();
    /// The text of the shown row whose title is title, in column.
    QString cell(const QString& title, int column) const;
    int shownRowOf(const QString& title) const;
    QTableView& table() const { return *m_view->table(); }
    /// Find, then the details that follow it.
    void findAll();
    zendrow::ui::ModulePreview& preview() const { return *m_view->findChild<zendrow::ui::ModulePreview*>(); }
    QString accessibleName(QWidget& widget) const {
        return QAccessible::queryAccessibleInterface(&widget)->text(QAccessible::Name);
    }
    QLabel& status() const { return child<QLabel>(m_view, "modulesStatusLabel"); }

    ModulesWindow* m_view = nullptr;
    // pak.vnr: an IT, an XM and a MOD cut short at its end; nothing in none.vnr.
    const Bytes m_it = buildIt({.title = "Song"});
    const Bytes m_xm = buildXm({.title = "Tune"});
    const Bytes m_mod = buildMod({.title = "Cut", .sampleWords = {4000}});
    const std::size_t m_xmAt = 100 + m_it.size() + 50;
    const std::size_t m_modAt = m_xmAt + m_xm.size() + 7;
};

void ModulesWindowTest::init() {
    setUpWindowTest();
    std::filesystem::create_directories(*m_dir / "src");
    std::filesystem::create_directories(*m_dir / "out");
    const Bytes pak = containerOf({{100, m_it}, {m_xmAt, m_xm}, {m_modAt, m_mod}}, m_modAt + m_mod.size());
    writeFile(*m_dir / "src/pak.vnr", pak.substr(0, pak.size() - 1000));
    writeFile(*m_dir / "src/none.vnr", junk(3000));
    writeFile(*m_dir / "src/gone.vnr", "listed, then removed");
}

void ModulesWindowTest::cleanup() {
    tearDownWindowTest();
}

bool ModulesWindowTest::openView() {
    m_window = std::make_unique<MainWindow>(*m_dialogs, *m_disk, path("src"));
    m_window->show();
    child<zendrow::ui::FileList>(m_window.get(), "fileList").selectAll();
    child<QRadioButton>(m_window.get(), "wholeFileButton").click();
    child<QLineEdit>(m_window.get(), "destinationEdit").setText(path("out"));
    std::filesystem::remove(*m_dir / "src/gone.vnr");
    QApplication::setActiveWindow(m_window.get());
    if (!QTest::qWaitForWindowActive(m_window.get()))
        return false;
    // A button's shortcut presses it a moment later, as it shows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    if (!QTest::qWaitFor([&] { return m_window->modulesWindow() != nullptr; }))
        return false;
    m_view = m_window->modulesWindow();
    QApplication::setActiveWindow(m_view);
    return QTest::qWaitForWindowActive(m_view);
}

void ModulesWindowTest::find() {
    child<QPushButton>(m_view, "findButton").click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isRunning(), 20000);
}

int ModulesWindowTest::shownRowOf(const QString& title) const {
    const QAbstractItemModel& shown = *table().model();
    for (int row = 0; row < shown.rowCount(); ++row)
        if (shown.index(row, ModuleTableModel::Title).data().toString() == title)
            return row;
    return -1;
}

QString ModulesWindowTest::cell(const QString& title, int column) const {
    const int row = shownRowOf(title);
    return row < 0 ? QStringLiteral("<no row %1>").arg(title) : table().model()->index(row, column).data().toString();
}

void ModulesWindowTest::findListsWithoutWriting() {
    QVERIFY(openView());
    find();
    // One row per module, one for the file that could not be read, none for the file without any.
    QCOMPARE(table().model()->rowCount(), 4);
    QCOMPARE(cell(QStringLiteral("Song"), ModuleTableModel::Offset), QStringLiteral("0x64"));
    QCOMPARE(cell(QStringLiteral("Song"), ModuleTableModel::Format), QStringLiteral("IT"));
    QCOMPARE(cell(QStringLiteral("Song"), ModuleTableModel::Source), QStringLiteral("pak.vnr"));
    QCOMPARE(cell(QStringLiteral("Song"), ModuleTableModel::Name), QStringLiteral("Song.it"));
    QCOMPARE(cell(QStringLiteral("Song"), ModuleTableModel::State), QStringLiteral("whole"));
    QVERIFY(!cell(QStringLiteral("Song"), ModuleTableModel::Duration).isEmpty());
    QVERIFY(cell(QStringLiteral("Song"), ModuleTableModel::Channels).toInt() > 0);
    QCOMPARE(cell(QStringLiteral("Tune"), ModuleTableModel::Format), QStringLiteral("XM"));
    QVERIFY(cell(QStringLiteral("Cut"), ModuleTableModel::State).startsWith(QStringLiteral("truncated (1000 bytes missing)")));
    const QString unreadable = table().model()->index(shownRowOf(QString()), ModuleTableModel::State).data().toString();
    QVERIFY2(unreadable.startsWith(QStringLiteral("cannot")), qPrintable(unreadable));
    QCOMPARE(outputs(), QStringList());
    QVERIFY(m_dialogs->shown.isEmpty());
    QVERIFY(child<QLabel>(m_view, "modulesStatusLabel").text().startsWith(QStringLiteral("3 module(s) found")));
}

void ModulesWindowTest::rowsSortFilterAndDrawTheirContainer() {
    QVERIFY(openView());
    find();
    QLineEdit& filter = child<QLineEdit>(m_view, "filterEdit");
    QTest::keyClicks(&filter, QStringLiteral("tUNe"));
    QCOMPARE(table().model()->rowCount(), 1);
    filter.setText(QStringLiteral("pak"));
    QCOMPARE(table().model()->rowCount(), 3);

    // Offsets sort by number: 0x64 before 0x1F..., which text would put first.
    table().sortByColumn(ModuleTableModel::Offset, Qt::AscendingOrder);
    QCOMPARE(shownRowOf(QStringLiteral("Song")), 0);
    table().sortByColumn(ModuleTableModel::Size, Qt::DescendingOrder);
    QCOMPARE(shownRowOf(QStringLiteral("Cut")), 0);
    QCOMPARE(shownRowOf(QStringLiteral("Song")), m_it.size() < m_xm.size() ? 2 : 1);
    const QAbstractItemModel& shown = *table().model();

    table().setCurrentIndex(shown.index(shownRowOf(QStringLiteral("Tune")), 0));
    const ContainerStrip& strip = child<ContainerStrip>(m_view, "containerStrip");
    QCOMPARE(int(strip.spans().size()), 3);
    QCOMPARE(strip.spans()[std::size_t(strip.selectedSpan())].offset, std::uint64_t{m_xmAt});
    QCOMPARE(strip.containerSize(), std::uint64_t{m_modAt + m_mod.size() - 1000});
}

void ModulesWindowTest::extractWritesTheChosenRows() {
    QVERIFY(openView());
    find();
    // Enter writes the chosen row; again, a second file by the numbered-name rule.
    table().setFocus();
    table().selectRow(shownRowOf(QStringLiteral("Tune")));
    QTest::keyClick(&table(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isRunning(), 20000);
    QCOMPARE(outputs(), QStringList{QStringLiteral("Tune.xm")});
    QCOMPARE(readFile(*m_dir / "out/Tune.xm"), m_xm);
    QCOMPARE(cell(QStringLiteral("Tune"), ModuleTableModel::State), QStringLiteral("written: Tune.xm"));
    QCOMPARE(cell(QStringLiteral("Song"), ModuleTableModel::State), QStringLiteral("whole"));
    QTest::keyClick(&table(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isRunning(), 20000);
    QCOMPARE(outputs(), (QStringList{QStringLiteral("Tune (2).xm"), QStringLiteral("Tune.xm")}));
    QCOMPARE(cell(QStringLiteral("Tune"), ModuleTableModel::State), QStringLiteral("written: Tune (2).xm"));

    // Two rows chosen: exactly those two.
    table().selectRow(shownRowOf(QStringLiteral("Song")));
    table().selectionModel()->select(table().model()->index(shownRowOf(QStringLiteral("Cut")), 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    child<QPushButton>(m_view, "extractButton").click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isRunning(), 20000);
    QCOMPARE(outputs(), (QStringList{QStringLiteral("Cut.mod"), QStringLiteral("Song.it"), QStringLiteral("Tune (2).xm"),
                                     QStringLiteral("Tune.xm")}));
    QCOMPARE(readFile(*m_dir / "out/Song.it"), m_it);
    QCOMPARE(cell(QStringLiteral("Song"), ModuleTableModel::State), QStringLiteral("written: Song.it"));
    QCOMPARE(cell(QStringLiteral("Cut"), ModuleTableModel::State), QStringLiteral("written: Cut.mod"));

    // Nothing chosen: every row with a module.
    table().clearSelection();
    child<QPushButton>(m_view, "extractButton").click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isRunning(), 20000);
    QCOMPARE(outputs(), (QStringList{QStringLiteral("Cut (2).mod"), QStringLiteral("Cut.mod"), QStringLiteral("Song (2).it"),
                                     QStringLiteral("Song.it"), QStringLiteral("Tune (2).xm"), QStringLiteral("Tune (3).xm"),
                                     QStringLiteral("Tune.xm")}));
    QVERIFY(m_dialogs->shown.isEmpty());
}

void ModulesWindowTest::namesFollowTheNamingRule() {
    QVERIFY(openView());
    find();
    child<QRadioButton>(m_window.get(), "sourceNamesButton").click();
    QTRY_COMPARE_WITH_TIMEOUT(cell(QStringLiteral("Song"), ModuleTableModel::Name), QStringLiteral("pak.it"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isRunning(), 20000);
    QCOMPARE(cell(QStringLiteral("Tune"), ModuleTableModel::Name), QStringLiteral("pak.xm"));
    QCOMPARE(outputs(), QStringList());
}

void ModulesWindowTest::stopDuringFind() {
    QVERIFY(openView());
    m_disk->holdAt(m_disk->opened + 1);
    child<QPushButton>(m_view, "findButton").click();
    QTRY_VERIFY_WITH_TIMEOUT(m_disk->holding(), 10000);
    QVERIFY(!child<QPushButton>(m_view, "findButton").isEnabled());
    QTest::keyClick(&table(), Qt::Key_Escape);
    m_disk->release();
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isRunning(), 20000);
    QVERIFY(child<QLabel>(m_view, "modulesStatusLabel").text().startsWith(QStringLiteral("Stopped.")));
    QVERIFY(child<QPushButton>(m_view, "findButton").isEnabled());
}

// Rows come file by file: those of a file done show while a later one is still being read.
void ModulesWindowTest::rowsAppearWhileALaterFileIsHeld() {
    writeFile(*m_dir / "src/zlast.vnr", buildIt({.title = "Last"}));
    QVERIFY(openView());
    m_disk->holdAt(m_disk->opened + 4); // gone.vnr (no longer there), none.vnr, pak.vnr, zlast.vnr
    child<QPushButton>(m_view, "findButton").click();
    QTRY_VERIFY_WITH_TIMEOUT(m_disk->holding(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(table().model()->rowCount(), 4, 10000);
    QVERIFY(m_view->isRunning());
    QCOMPARE(shownRowOf(QStringLiteral("Last")), -1);
    m_disk->release();
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isRunning(), 20000);
    QCOMPARE(table().model()->rowCount(), 5);
    QCOMPARE(cell(QStringLiteral("Last"), ModuleTableModel::Source), QStringLiteral("zlast.vnr"));
}

// Closing the view during Find stops the run; the view goes, and nothing is written.
void ModulesWindowTest::closingDuringFind() {
    QVERIFY(openView());
    m_disk->holdAt(m_disk->opened + 1);
    child<QPushButton>(m_view, "findButton").click();
    QTRY_VERIFY_WITH_TIMEOUT(m_disk->holding(), 10000);
    QPointer<ModulesWindow> view = m_view;
    m_view->close();
    m_disk->release();
    QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), 20000);
    // The run stopped goes on until its file in hand is abandoned; none other starts meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRunning(), 20000);
    QCOMPARE(outputs(), QStringList());
    QVERIFY(m_dialogs->shown.isEmpty());
    // Opened again, it finds as before.
    child<QPushButton>(m_window.get(), "modulesButton").click();
    QVERIFY(m_window->modulesWindow() != nullptr);
    m_view = m_window->modulesWindow();
    find();
    QCOMPARE(table().model()->rowCount(), 4);
}

// Tests run where there is no sound: Play says why it cannot, and Space asks nothing of anyone.
void ModulesWindowTest::playWithoutAudioOutput() {
    QVERIFY(openView());
    find();
    QPushButton& play = child<QPushButton>(m_view, "playButton");
    QVERIFY(!play.isEnabled());
    QVERIFY2(play.toolTip().startsWith(QStringLiteral("No audio output")), qPrintable(play.toolTip()));
    table().setFocus();
    table().selectRow(shownRowOf(QStringLiteral("Song")));
    QTest::keyClick(&table(), Qt::Key_Space);
    QTest::mouseDClick(table().viewport(), Qt::LeftButton, {},
                       table().visualRect(table().model()->index(shownRowOf(QStringLiteral("Song")), 1)).center());
    QCOMPARE(play.text(), QStringLiteral("Play"));
    QVERIFY(m_dialogs->shown.isEmpty());
    QCOMPARE(outputs(), QStringList());
}

void ModulesWindowTest::oneRunAtATime_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("opened");       ///< the files the first run opens
    QTest::addColumn<QStringList>("written");
    const QStringList converted{QStringLiteral("Cut.mod"), QStringLiteral("Song.it"), QStringLiteral("Tune.xm")};
    QTest::newRow("Extract going, Convert") << QStringLiteral("extract") << QStringLiteral("convert") << 1
                                            << QStringList{QStringLiteral("Tune.xm")};
    QTest::newRow("Convert going, Find") << QStringLiteral("convert") << QStringLiteral("find") << 3 << converted;
    QTest::newRow("Convert going, Extract by Enter")
        << QStringLiteral("convert") << QStringLiteral("extract") << 3 << converted;
}

// Both views start runs into one destination, and one run goes at a time: while one goes, both show
// it, and the other view's start, even by a key that bypasses its disabled button, starts nothing.
void ModulesWindowTest::oneRunAtATime() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, opened);
    QFETCH(QStringList, written);
    QVERIFY(openView());
    find();
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isRunning(), 20000); // the details that follow Find
    table().setFocus();
    table().selectRow(shownRowOf(QStringLiteral("Tune")));
    const int openedBefore = m_disk->opened;
    m_disk->holdAt(openedBefore + 1);
    if (first == QStringLiteral("extract"))
        child<QPushButton>(m_view, "extractButton").click();
    else
        child<QPushButton>(m_window.get(), "convertButton").click();
    QTRY_VERIFY_WITH_TIMEOUT(m_disk->holding(), 10000);

    // Both views show the run: the main window its display in Convert's place, the Modules view its
    // Stop and progress, with Find and Extract disabled.
    QVERIFY(!child<QPushButton>(m_window.get(), "convertButton").isVisible());
    QVERIFY(child<QProgressBar>(m_window.get(), "progressBar").isVisible());
    QVERIFY(child<QPushButton>(m_window.get(), "stopButton").isEnabled());
    QVERIFY(!child<QPushButton>(m_view, "findButton").isEnabled());
    QVERIFY(!child<QPushButton>(m_view, "extractButton").isEnabled());
    QVERIFY(child<QPushButton>(m_view, "modulesStopButton").isEnabled());
    QVERIFY(child<QProgressBar>(m_view, "modulesProgressBar").isVisible());

    if (second == QStringLiteral("convert"))
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "convertSelectedFiles"));
    else if (second == QStringLiteral("find"))
        QVERIFY(QMetaObject::invokeMethod(m_view, "findModules"));
    else
        QTest::keyClick(&table(), Qt::Key_Return);
    m_disk->release();
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isRunning(), 20000);

    QCOMPARE(m_disk->opened - openedBefore, opened);
    QCOMPARE(outputs(), written);
    QCOMPARE(table().model()->rowCount(), 4);
    QCOMPARE(m_dialogs->summaries.size(), first == QStringLiteral("convert") ? 1 : 0);
    // Both views back to idle, and either may start the next run.
    QVERIFY(child<QPushButton>(m_window.get(), "convertButton").isVisible());
    QVERIFY(child<QPushButton>(m_view, "findButton").isEnabled());
    QVERIFY(child<QPushButton>(m_view, "extractButton").isEnabled());
    QVERIFY(!child<QPushButton>(m_view, "modulesStopButton").isEnabled());
}

void ModulesWindowTest::findAll() {
    find();
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isRunning(), 20000);
}

void ModulesWindowTest::tabNeverTrapped_data() {
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QStringList>("reached"); ///< from Find round to it again
    // Play and the position wait for a module that plays (the test machines have no audio output);
    // Stop for a run.
    QTest::newRow("Tab") << false
                         << QStringList{QStringLiteral("extractButton"), QStringLiteral("filterEdit"), QStringLiteral("modulesTable"), QStringLiteral("findButton")};
    QTest::newRow("Shift+Tab") << true << QStringList{QStringLiteral("modulesTable"), QStringLiteral("filterEdit"), QStringLiteral("extractButton"), QStringLiteral("findButton")};
}

// Tab and Shift+Tab go round the view's controls in reading order, through the table and out of it.
void ModulesWindowTest::tabNeverTrapped() {
    QFETCH(bool, backwards);
    QFETCH(QStringList, reached);
    QVERIFY(openView());
    findAll();
    QPushButton& findButton = child<QPushButton>(m_view, "findButton");
    findButton.setFocus();
    QTRY_VERIFY(findButton.hasFocus());
    QStringList seen;
    for (int press = 0; press < 2 * reached.size() && (seen.isEmpty() || seen.last() != QStringLiteral("findButton")); ++press) {
        QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        seen << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"));
    }
    QCOMPARE(seen, reached);
}

void ModulesWindowTest::keysInTheTable_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("focus");     ///< where the focus is after them
    QTest::addColumn<int>("chosen");        ///< rows chosen
    QTest::addColumn<QStringList>("written");
    const QStringList all{QStringLiteral("Cut.mod"), QStringLiteral("Song.it"), QStringLiteral("Tune.xm")};
    QTest::newRow("Find chooses no row") << QList<int>{} << QStringLiteral("modulesTable") << 0 << QStringList{};
    QTest::newRow("Down chooses the next row") << QList<int>{Qt::Key_Down} << QStringLiteral("modulesTable") << 1 << QStringList{};
    QTest::newRow("Enter after Find writes every module") << QList<int>{Qt::Key_Return} << QStringLiteral("modulesTable") << 0 << all;
    // The first row is gone.vnr's, which could not be read; then Song's and Tune's.
    QTest::newRow("Enter writes the row chosen")
        << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << QStringLiteral("modulesTable") << 1 << QStringList{QStringLiteral("Tune.xm")};
    QTest::newRow("Tab leaves the table") << QList<int>{Qt::Key_Down, Qt::Key_Tab} << QStringLiteral("findButton") << 1 << QStringList{};
}

// The table as the keys drive it: arrows move within it, Enter extracts, Tab leaves it.
void ModulesWindowTest::keysInTheTable() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, focus);
    QFETCH(int, chosen);
    QFETCH(QStringList, written);
    QVERIFY(openView());
    findAll();
    table().setFocus();
    QTRY_VERIFY(table().hasFocus());
    for (int key : keys) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->isRunning(), 20000);
    }
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    QCOMPARE(table().selectionModel()->selectedRows().size(), chosen);
    QCOMPARE(outputs(), written);
    if (!written.isEmpty())
        QVERIFY2(status().text().startsWith(QStringLiteral("%1 module(s) written.").arg(written.size())),
                 qPrintable(status().text()));
}

void ModulesWindowTest::everyControlIsNamed_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("Find") << QStringLiteral("findButton") << QStringLiteral("Find the modules");
    QTest::newRow("Extract") << QStringLiteral("extractButton") << QStringLiteral("Extract the chosen modules");
    QTest::newRow("Stop") << QStringLiteral("modulesStopButton") << QStringLiteral("Stop");
    QTest::newRow("progress") << QStringLiteral("modulesProgressBar") << QStringLiteral("Progress");
    QTest::newRow("filter") << QStringLiteral("filterEdit") << QStringLiteral("Filter");
    QTest::newRow("strip") << QStringLiteral("containerStrip") << QStringLiteral("The selected module's container");
    QTest::newRow("table") << QStringLiteral("modulesTable") << QStringLiteral("Modules");
    QTest::newRow("Play") << QStringLiteral("playButton") << QStringLiteral("Play the current module");
    QTest::newRow("position") << QStringLiteral("positionSlider") << QStringLiteral("Position in the module");
    QTest::newRow("position's time") << QStringLiteral("positionLabel") << QStringLiteral("Position: nothing plays");
}

// Each control has the name the table gives; a walk through the view finds none without one.
void ModulesWindowTest::everyControlIsNamed() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QVERIFY(openView());
    findAll();
    QCOMPARE(accessibleName(child<QWidget>(m_view, control.toLatin1().constData())), name);
    for (QWidget* widget : m_view->findChildren<QWidget*>()) {
        // The table's own parts (header, scroll bars) are the table's.
        bool inner = false;
        for (QWidget* up = widget->parentWidget(); up && up != m_view; up = up->parentWidget())
            inner = inner || qobject_cast<QAbstractItemView*>(up) || qobject_cast<QLineEdit*>(up);
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
                             qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
                             qobject_cast<QProgressBar*>(widget) || qobject_cast<QLabel*>(widget) ||
                             qobject_cast<ContainerStrip*>(widget);
        if (control && !inner)
            QVERIFY2(!accessibleName(*widget).isEmpty(), qPrintable(widget->objectName()));
    }
}

// While a module plays, the button says and does Stop, the row is marked, the position follows the
// Duration column's rounding and can be dragged, and a screen reader hears all of it.
void ModulesWindowTest::whatPlaysIsToldAndShown() {
    QVERIFY(openView());
    findAll();
    const int tune = shownRowOf(QStringLiteral("Tune"));
    table().selectionModel()->setCurrentIndex(table().model()->index(tune, 0), QItemSelectionModel::NoUpdate);
    const QString duration = cell(QStringLiteral("Tune"), ModuleTableModel::Duration);
    QVERIFY(!duration.isEmpty());
    const double seconds = QTime::fromString(duration, QStringLiteral("m:ss")).msecsSinceStartOfDay() / 1000.0 + 0.4;

    emit preview().playingChanged(true);
    emit preview().positionChanged(seconds, seconds);
    QPushButton& play = child<QPushButton>(m_view, "playButton");
    QCOMPARE(play.text(), QStringLiteral("Stop"));
    QCOMPARE(accessibleName(play), QStringLiteral("Stop playing"));
    QCOMPARE(status().text(), QStringLiteral("Playing \"Tune\""));
    QVERIFY(table().model()->index(tune, ModuleTableModel::Title).data(Qt::FontRole).value<QFont>().bold());
    QLabel& position = child<QLabel>(m_view, "positionLabel");
    QCOMPARE(position.text(), duration + QStringLiteral(" / ") + duration);
    QCOMPARE(accessibleName(position), QStringLiteral("Position: %1 of %1").arg(duration));
    QSlider& slider = child<QSlider>(m_view, "positionSlider");
    QVERIFY(slider.isEnabled());
    QCOMPARE(slider.maximum(), int(seconds * 10));

    emit preview().playingChanged(false);
    QCOMPARE(play.text(), QStringLiteral("Play"));
    QCOMPARE(accessibleName(play), QStringLiteral("Play the current module"));
    QVERIFY(!slider.isEnabled());
    QVERIFY(!table().model()->index(tune, ModuleTableModel::Title).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY2(status().text().startsWith(QStringLiteral("3 module(s) found")), qPrintable(status().text()));
}

// A long message is cut short in the view, whole in its tooltip, and never widens the view; a
// message about one row goes once another row is current.
void ModulesWindowTest::messagesFitAndBelongToTheirRow() {
    QVERIFY(openView());
    findAll();
    QTest::qWait(50);
    const int width = m_view->width();
    table().setFocus();
    const QString reason = QStringLiteral("cannot read: ") + QString(400, u'x');
    emit preview().failed(reason);
    QApplication::processEvents();
    QCOMPARE(status().text(), QStringLiteral("Cannot play: ") + reason);
    QCOMPARE(status().toolTip(), status().text());
    QCOMPARE(m_view->width(), width);
    QVERIFY(m_view->minimumSizeHint().width() < m_view->screen()->availableGeometry().width());

    QTest::keyClick(&table(), Qt::Key_Down);
    QVERIFY2(status().text().startsWith(QStringLiteral("3 module(s) found")), qPrintable(status().text()));
}

// On a 1024 x 768 screen the view opens beside the main window (which moves aside to make room),
// whole on the screen, and its columns show their texts whole once the rows are there, the view as
// wide as the screen allows; it opens again at the size the user left it.
void ModulesWindowTest::opensBesideTheMainWindow() {
    QVERIFY(openView());
    const QRect screen = m_view->screen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(1024, 768));
    auto besideAndWhole = [&] {
        return !m_view->frameGeometry().intersects(m_window->frameGeometry()) &&
               screen.contains(m_view->frameGeometry()) && screen.contains(m_window->frameGeometry());
    };
    QVERIFY(besideAndWhole());
    findAll();
    QVERIFY(besideAndWhole());
    const QHeaderView& header = *table().horizontalHeader();
    const QAbstractItemView& view = table();
    for (int column = 0; column < ModuleTableModel::ColumnCount; ++column)
        QVERIFY2(column == ModuleTableModel::Title || header.sectionSize(column) >= view.sizeHintForColumn(column),
                 qPrintable(QStringLiteral("column %1: %2 < %3")
                                .arg(column)
                                .arg(header.sectionSize(column))
                                .arg(view.sizeHintForColumn(column))));
    // The title takes what is left; where there is nothing left, the view has taken all the room
    // beside the main window.
    if (header.length() <= table().viewport()->width())
        QVERIFY(header.sectionSize(ModuleTableModel::Title) >= view.sizeHintForColumn(ModuleTableModel::Title));
    else
        QVERIFY(m_view->frameGeometry().width() + m_window->frameGeometry().width() + 8 >= screen.width());

    m_view->resize(m_view->width() - 20, 400);
    const QSize left = m_view->size();
    m_view->close();
    QTRY_VERIFY(m_window->modulesWindow() == nullptr);
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "showModulesWindow"));
    QTRY_VERIFY(m_window->modulesWindow() != nullptr);
    QCOMPARE(m_window->modulesWindow()->size(), left);
}

int main(int argc, char** argv) {
    // A small screen: 1024 x 768, the size the view must share with the main window.
    QTemporaryDir configDir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && configDir.isValid()) {
        const QString config = configDir.filePath(QStringLiteral("screens.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,
                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    zendrow::ui::ZendrowApplication app(argc, argv);
    ModulesWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "modules_window_test.moc"
