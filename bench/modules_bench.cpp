// The Modules view, for bench/modules.sh:
//   modules_bench find FOLDER        opens the window over FOLDER with every file selected and the
//                                    whole-file search, opens the view, presses Find and ends when
//                                    every row is listed; prints the seconds until the first row,
//                                    until the listing is over, the rows, and the longest the event
//                                    loop waited
//   modules_bench details FOLDER     the same, ending once the modules' details have come too
//   modules_bench first-row FOLDER   the same, ending at the first row
//   modules_bench sort ROWS RUNS     a view of ROWS made-up rows sorted by each column RUNS times;
//                                    prints the milliseconds of each sort until it has painted

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "engine/file_system.h"
#include "engine/formats/module_formats.h"
#include "ui/file_list.h"
#include "ui/main_window.h"
#include "ui/module_table_model.h"
#include "ui/modules_window.h"
#include "ui/qt_dialogs.h"
#include "ui/zendrow_application.h"

namespace {

using zendrow::ui::ModuleTableModel;

int find(const QString& folder, bool firstRowOnly, bool listingOnly) {
    QElapsedTimer clock;
    clock.start();
    zendrow::DiskFileSystem disk;
    zendrow::ui::QtDialogs dialogs(disk);
    zendrow::ui::MainWindow window(dialogs, disk, folder);
    dialogs.setOwner(&window);
    window.show();
    window.findChild<zendrow::ui::FileList*>(QStringLiteral("fileList"))->selectAll();
    window.findChild<QRadioButton*>(QStringLiteral("wholeFileButton"))->click();
    window.findChild<QPushButton*>(QStringLiteral("modulesButton"))->click();
    zendrow::ui::ModulesWindow* view = window.modulesWindow();
    if (!view || !QTest::qWaitForWindowExposed(view))
        return 1;

    // The event loop's longest wait: a timer that should fire every 5 ms, and when it did.
    qint64 lastTick = clock.elapsed();
    qint64 longestWait = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestWait = std::max(longestWait, now - lastTick);
        lastTick = now;
    });
    ticker.start(5);

    qint64 listed = -1;
    QObject::connect(view, &zendrow::ui::ModulesWindow::rowsListed, [&] { listed = clock.elapsed(); });
    const qint64 pressed = clock.elapsed();
    view->findChild<QPushButton*>(QStringLiteral("findButton"))->click();
    qint64 firstRow = -1;
    while (listed < 0 || (!listingOnly && view->isRunning())) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (firstRow < 0 && view->table()->model()->rowCount() > 0) {
            firstRow = clock.elapsed();
            if (firstRowOnly)
                return 0;
        }
    }
    std::printf("first row %.3f s after Find (%.3f s from the start), listed %.3f s, details %.3f s, %d rows, "
                "longest wait %lld ms\n",
                (firstRow - pressed) / 1000.0, firstRow / 1000.0, (listed - pressed) / 1000.0,
                (clock.elapsed() - pressed) / 1000.0, view->table()->model()->rowCount(),
                static_cast<long long>(longestWait));
    return 0;
}

int sort(int rows, int runs) {
    ModuleTableModel model;
    zendrow::FileResult file;
    for (int i = 0; i < rows; ++i) {
        if (i % 50 == 0) {
            if (!file.modules.empty())
                model.addFile(file, 1 << 30);
            file = {};
            file.itemName = "container" + std::to_string(i / 50) + ".dat";
            file.sourcePath = "/games/" + file.itemName;
        }
        zendrow::ModuleResult module;
        module.status = zendrow::ModuleResult::Status::Found;
        module.kind = zendrow::moduleKindAt(static_cast<std::size_t>(i) % zendrow::kModuleFormats.size());
        module.offset = static_cast<std::uint64_t>((i * 7919) % 1000003) * 512;
        module.length = static_cast<std::uint64_t>((i * 104729) % 900001) + 1000;
        module.title = "Song " + std::to_string((i * 31) % rows);
        module.outputPath = "/out/" + module.title + ".it";
        module.details = zendrow::ModuleDetails{.playable = true, .duration = double(i % 600), .channels = 4 + i % 28};
        file.modules.push_back(std::move(module));
    }
    model.addFile(file, 1 << 30);

    zendrow::ui::ModuleRowsProxy proxy(model);
    QTableView table;
    table.setModel(&proxy);
    table.setSortingEnabled(true);
    table.resize(900, 600);
    table.show();
    if (!QTest::qWaitForWindowExposed(&table))
        return 1;
    for (int run = 0; run < runs; ++run) {
        for (int column = 0; column < ModuleTableModel::ColumnCount; ++column) {
            QElapsedTimer clock;
            clock.start();
            table.sortByColumn(column, run % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
            table.viewport()->repaint();
            std::printf("%d %.2f\n", column, clock.nsecsElapsed() / 1e6);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    zendrow::ui::ZendrowApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 3 && (arguments.at(1) == QStringLiteral("find") || arguments.at(1) == QStringLiteral("details") ||
                                  arguments.at(1) == QStringLiteral("first-row")))
        return find(arguments.at(2), arguments.at(1) == QStringLiteral("first-row"),
                    arguments.at(1) == QStringLiteral("find"));
    if (arguments.size() >= 4 && arguments.at(1) == QStringLiteral("sort"))
        return sort(arguments.at(2).toInt(), arguments.at(3).toInt());
    std::fprintf(stderr, "usage: modules_bench find|first-row FOLDER | sort ROWS RUNS\n");
    return 2;
}
