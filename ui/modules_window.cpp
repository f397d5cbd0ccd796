/*
 * Lists the music modules found in the files chosen in the main window, writes the chosen ones
 * out, and plays one at a time. Every pass goes through the shared Workspace: Find fills the
 * ModuleTableModel file by file, and the view shows it sorted and filtered through
 * ModuleRowsProxy. A finished Find starts a Details pass over all rows, and each change of names
 * starts a Rename pass after a pause. Extract passes only the chosen rows. Playing unpacks the
 * module's bytes on a worker thread, and a generation counter drops any fetch that a later play or
 * stop has overtaken. The window's size, place and column widths are stored in the settings when
 * it closes and read back when it opens.
 */
#include "ui/modules_window.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

#include <QCloseEvent>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "player/module_fetch.h"
#include "ui/container_strip.h"
#include "ui/dialogs.h"
#include "ui/elided_label.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"
#include "ui/module_preview.h"
#include "ui/module_table_model.h"
#include "ui/run_display.h"
#include "ui/run_summary.h"
#include "ui/engine_reasons.h"

namespace zendrow::ui {

namespace {

// A change of the naming rule or the destination settles before the names are listed afresh:
// typing a destination changes it at every key.
constexpr int kRenameDelayMs = 400;
// Between the view and the main window it opens beside.
constexpr int kGap = 8;
// Height used until a size has been remembered; the width then comes from the columns' typical
// widths.
constexpr int kDefaultHeight = 520;

/// Where the view keeps its size, place and column widths from one opening to the next.
std::unique_ptr<QSettings> viewSettings() {
    // Each call opens its own settings object with the group already begun, so callers use plain
    // keys such as "size"; the object writes back and closes when the caller's pointer goes out of
    // scope.
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zendrow"),
                                                QStringLiteral("zendrow"));
    settings->beginGroup(QStringLiteral("ModulesView"));
    return settings;
}

} // namespace

// The steps run in order: widgets, then layout, then signals. showBusy then takes up a run that
// may already be going, such as a conversion in the main window. Without a preview from the
// caller, the window makes its own as a child.
ModulesWindow::ModulesWindow(Workspace& workspace, Dialogs& dialogs, zendrow::FileSystem& fs, QWidget* parent,
                             ModulePreview* preview)
    : QWidget(parent, Qt::Window), m_workspace(workspace), m_dialogs(dialogs), m_fs(fs),
      m_preview(preview ? preview : new ModulePreview(this)) {
    setObjectName(QStringLiteral("modulesWindow"));
    setWindowTitle(tr("Modules - Ombrix Zendrow"));
    createWidgets();
    createLayout();
    connectSignals();
    showBusy(m_workspace.isRunning());
    showRowCount();
    const auto settings = viewSettings();
    const QByteArray columns = settings->value(QStringLiteral("columns")).toByteArray();
    // Only restored widths count as the user's; if restoreState rejects the stored bytes,
    // fitColumns is still free to size the columns.
    m_columnsSetByUser = !columns.isEmpty() && m_table->horizontalHeader()->restoreState(columns);
    // Wide enough for every column's caption and typical texts, or as the user left it.
    const QSize remembered = settings->value(QStringLiteral("size")).toSize();
    // m_typicalWidth is the sum of the typical column widths found in createWidgets; the 40 leaves
    // room for the frame and the scroll bar.
    resize(remembered.isValid() ? remembered : QSize(m_typicalWidth + 40, kDefaultHeight));
    // This runs after the resize, because placing uses the window's width and height.
    if (parent)
        placeBeside(*parent);
}

// Waits for a fetch still running on a worker thread, so that none of its work outlasts the
// window.
ModulesWindow::~ModulesWindow() {
    m_fetching.waitForFinished();
}

bool ModulesWindow::isRunning() const {
    return m_workspace.isRunning();
}

// Every purpose but Convert belongs to this view: Find, Extract, Rename and Details are all
// started here through startPass.
bool ModulesWindow::isOwnRun() const {
    return m_workspace.isRunning() && m_workspace.runPurpose() != RunPurpose::Convert;
}

// The stop button and the progress bar belong to the RunDisplay, so they follow whatever run the
// workspace holds, including one started elsewhere.
void ModulesWindow::createWidgets() {
    m_findButton = new QPushButton(tr("Find"));
    m_findButton->setObjectName(QStringLiteral("findButton"));
    m_findButton->setToolTip(tr("Lists the modules in the files selected in the main window, writing nothing"));
    m_extractButton = new QPushButton(tr("Extract"));
    m_extractButton->setObjectName(QStringLiteral("extractButton"));
    m_extractButton->setToolTip(tr("Writes the chosen modules (all of them when none is chosen) to the "
                                   "destination folder (Enter)"));
    m_runDisplay = new RunDisplay(m_workspace, this);
    m_stopButton = m_runDisplay->stopButton();
    m_stopButton->setObjectName(QStringLiteral("modulesStopButton"));
    m_filterEdit = new QLineEdit;
    m_filterEdit->setObjectName(QStringLiteral("filterEdit"));
    m_filterEdit->setPlaceholderText(tr("Filter by source or title"));
    m_filterEdit->setClearButtonEnabled(true);

    m_strip = new ContainerStrip;
    m_strip->setObjectName(QStringLiteral("containerStrip"));

    m_model = new ModuleTableModel(this);
    m_proxy = new ModuleRowsProxy(*m_model, this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("modulesTable"));
    m_table->setModel(m_proxy);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(-1, Qt::AscendingOrder); // the order they were found in, until a header is clicked
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    // Tab goes on to the next control, as everywhere else; the arrows move within the table.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    // Rows are six pixels taller than a line of text.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    QHeaderView* header = m_table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The title takes what the other columns leave.
    header->setSectionResizeMode(ModuleTableModel::Title, QHeaderView::Stretch);
    // Until rows come, widths for typical texts; never narrower than the column's caption.
    const QFontMetrics cells = m_table->fontMetrics();
    // One 'M' on each side of the text, so neither the typical text nor the caption touches the
    // column's edge.
    const int pad = cells.horizontalAdvance(QLatin1Char('M'));
    // The State column is measured with the text of a truncated row whose missing count has five
    // digits.
    ModuleRow typicalState;
    typicalState.state = ModuleRow::State::Truncated;
    typicalState.module.missing = 99999;
    const std::pair<int, QString> typical[] = {
        {ModuleTableModel::Source, QStringLiteral("MUSIC.DAT > song.mod")},
        {ModuleTableModel::Offset, QStringLiteral("0x00000000")},
        {ModuleTableModel::Format, QStringLiteral("MOD")},
        {ModuleTableModel::Title, QStringLiteral("A title of twenty ch")},
        {ModuleTableModel::Size, QLocale::system().toString(9999999)},
        {ModuleTableModel::Duration, QStringLiteral("00:00")},
        {ModuleTableModel::Channels, QStringLiteral("00")},
        {ModuleTableModel::Name, QStringLiteral("A title of twenty ch.mod")},
        {ModuleTableModel::State, ModuleTableModel::stateText(typicalState)}};
    const QFontMetrics captions = header->fontMetrics();
    // A column gets the wider of its typical text and its caption, plus padding. For example, a 70
    // px text, a 50 px caption and a 10 px pad give 90 px. The sum gives the first width of the
    // window and the least width in placeBeside.
    for (const auto& [column, text] : typical) {
        const QString caption = m_model->headerData(column, Qt::Horizontal).toString();
        const int width = std::max(cells.horizontalAdvance(text), captions.horizontalAdvance(caption)) + 2 * pad;
        header->resizeSection(column, width);
        m_typicalWidth += width;
    }

    m_progressBar = m_runDisplay->progressBar();
    m_progressBar->setObjectName(QStringLiteral("modulesProgressBar"));
    m_progressBar->setMaximumWidth(160);
    m_statusLabel = new ElidedLabel;
    m_statusLabel->setObjectName(QStringLiteral("modulesStatusLabel"));
    m_playButton = new QPushButton(tr("Play"));
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_positionSlider = new QSlider(Qt::Horizontal);
    m_positionSlider->setObjectName(QStringLiteral("positionSlider"));
    m_positionSlider->setEnabled(false);
    m_positionSlider->setMaximumWidth(160);
    m_positionSlider->setToolTip(tr("Where the module plays: drag it, or use the arrow keys, to go elsewhere"));
    m_positionLabel = new QLabel;
    m_positionLabel->setObjectName(QStringLiteral("positionLabel"));

    // The timer fires once. Each start restarts it, so listNamesAgain runs only after 400 ms
    // without a further change.
    m_renameTimer = new QTimer(this);
    m_renameTimer->setSingleShot(true);
    m_renameTimer->setInterval(kRenameDelayMs);

    m_findButton->setAccessibleName(tr("Find the modules"));
    m_extractButton->setAccessibleName(tr("Extract the chosen modules"));
    m_stopButton->setAccessibleName(tr("Stop"));
    m_filterEdit->setAccessibleName(tr("Filter"));
    m_table->setAccessibleName(tr("Modules"));
    m_strip->setAccessibleName(tr("The selected module's container"));
    m_positionSlider->setAccessibleName(tr("Position in the module"));
    m_progressBar->setAccessibleName(tr("Progress"));
    m_statusLabel->setAccessibleName(QString()); // the tree reads its text
    // Sets up the stopped state: the button says Play, the slider is off and the position label
    // has its spoken name.
    showPlaying(false);
    // The progress bar only shows progress, so Tab passes over it.
    m_progressBar->setFocusPolicy(Qt::NoFocus);
}

// Four rows from top to bottom: the actions with the filter, the container strip, the table, which
// takes the spare height, and the play and status controls.
void ModulesWindow::createLayout() {
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_findButton);
    actions->addWidget(m_extractButton);
    actions->addWidget(m_stopButton);
    actions->addSpacing(12);
    actions->addWidget(m_filterEdit, 1);

    auto* status = new QHBoxLayout;
    status->addWidget(m_playButton);
    status->addWidget(m_positionSlider);
    status->addWidget(m_positionLabel);
    status->addSpacing(12);
    status->addWidget(m_statusLabel, 1);
    status->addWidget(m_progressBar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(actions);
    layout->addWidget(m_strip);
    layout->addWidget(m_table, 1);
    layout->addLayout(status);

    // The tab order follows the layout, reading the rows left to right.
    setTabOrder(m_findButton, m_extractButton);
    setTabOrder(m_extractButton, m_stopButton);
    setTabOrder(m_stopButton, m_filterEdit);
    setTabOrder(m_filterEdit, m_table);
    setTabOrder(m_table, m_playButton);
    setTabOrder(m_playButton, m_positionSlider);
}

void ModulesWindow::connectSignals() {
    connect(m_findButton, &QPushButton::clicked, this, &ModulesWindow::findModules);
    connect(m_extractButton, &QPushButton::clicked, this, &ModulesWindow::extractModules);
    connect(m_filterEdit, &QLineEdit::textChanged, this, &ModulesWindow::applyFilter);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ModulesWindow::showSelectedContainer);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ModulesWindow::forgetOtherRowsMessage);
    // Only resizes made while fitColumns is not running count as the user's. Once the flag is set
    // it stays set, so fitting stops for good.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        m_columnsSetByUser = m_columnsSetByUser || !m_fittingColumns;
    });
    connect(m_positionSlider, &QSlider::sliderReleased, this, [this] { seekTo(m_positionSlider->value()); });
    // The keys move it a step at a time; a drag goes only once it is let go.
    connect(m_positionSlider, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            QTimer::singleShot(0, this, [this] { seekTo(m_positionSlider->value()); });
    });
    connect(m_renameTimer, &QTimer::timeout, this, &ModulesWindow::listNamesAgain);
    // Both Return and the keypad's Enter extract, but only while the table has the focus, so Enter
    // typed in the filter does nothing.
    for (QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* extract = new QShortcut(key, m_table, nullptr, nullptr, Qt::WidgetShortcut);
        connect(extract, &QShortcut::activated, this, &ModulesWindow::extractModules);
    }
    // Space plays or stops only from the table, so it can still be typed in the filter.
    auto* play = new QShortcut(QKeySequence(Qt::Key_Space), m_table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(play, &QShortcut::activated, this, &ModulesWindow::playCurrentRow);
    connect(m_table, &QTableView::doubleClicked, this, &ModulesWindow::playCurrentRow);
    connect(m_playButton, &QPushButton::clicked, this, &ModulesWindow::playCurrentRow);
    connect(m_preview, &ModulePreview::playingChanged, this, &ModulesWindow::showPlaying);
    connect(m_preview, &ModulePreview::positionChanged, this, &ModulesWindow::showPosition);
    connect(m_preview, &ModulePreview::failed, this, &ModulesWindow::showPlayFailure);
    connect(m_preview, &ModulePreview::availabilityChanged, this, &ModulesWindow::showPreviewAvailability);
    // Runs once now so the Play button matches the preview before any change is signalled.
    showPreviewAvailability();
    // Escape works anywhere in the window and stops the workspace's run, whoever started it.
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(stop, &QShortcut::activated, m_runDisplay, &RunDisplay::stopRun);

    // Whatever writes, here or in the main window, stops what plays first.
    connect(&m_workspace, &Workspace::writingStarted, this, &ModulesWindow::stopPlaying);
    // A change of the naming rule or destination reaches followNames, which lists the names again
    // after the delay.
    connect(&m_workspace, &Workspace::namesChanged, this, &ModulesWindow::followNames);
    connect(&m_workspace, &Workspace::runStarted, this, &ModulesWindow::showRunStarted);
    connect(&m_workspace, &Workspace::fileFinished, this, &ModulesWindow::showFileFinished);
    connect(&m_workspace, &Workspace::runFinished, this, &ModulesWindow::showRunFinished);
}

// Starting any pass drops a relist still waiting on the timer. Only Extract writes, and only
// Details asks for details; the result is whatever Workspace::start returns.
bool ModulesWindow::startPass(RunPurpose pass, RunList files, std::shared_ptr<const zendrow::ModuleChoice> chosen) {
    m_renameTimer->stop();
    Workspace::RunPlan plan;
    plan.purpose = pass;
    plan.list = std::move(files);
    plan.listOnly = pass != RunPurpose::Extract;
    plan.details = pass == RunPurpose::Details;
    plan.chosen = std::move(chosen);
    // The rows are found again the way Find found them, whatever the window's search is now.
    plan.searchAs = m_foundWith;
    return m_workspace.start(std::move(plan));
}

// Does nothing while a run goes. Otherwise it clears the earlier rows and summary, and records the
// folder and the search choices, so later passes look in the same place the same way.
void ModulesWindow::findModules() {
    if (isRunning())
        return;
    showingErrors(m_dialogs, [&] {
        const RunList& files = m_workspace.files();
        if (std::none_of(files.selected.begin(), files.selected.end(), [](bool selected) { return selected; })) {
            showStatus(tr("Select the files to look in, in the main window."));
            return;
        }
        stopPlaying();
        m_model->clear();
        m_strip->clear();
        m_findSummary.clear();
        m_folder = files.folder;
        m_foundWith = m_workspace.choices();
        startPass(RunPurpose::Find, files, nullptr);
    });
}

// Returns source rows in ascending order. With nothing selected it returns every row of the model,
// including rows the filter hides.
std::vector<int> ModulesWindow::chosenRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.push_back(m_proxy->mapToSource(index).row());
    if (rows.empty()) {
        for (int row = 0; row < m_model->rowCount(); ++row)
            rows.push_back(row);
    }
    // Sorted, so the rows of one file stay next to each other, as passOver needs to group them by
    // name.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Turns rows into a run list of their files and a choice of their modules. Unreadable rows are
// always skipped, and written rows unless written is true. A file's name is added only when it
// differs from the last one, so the rows must be sorted. For example, rows of a, a, b give the
// names [a, b], both selected.
std::pair<RunList, std::shared_ptr<const zendrow::ModuleChoice>>
ModulesWindow::passOver(const std::vector<int>& rows, bool written) const {
    auto chosen = std::make_shared<zendrow::ModuleChoice>();
    auto names = std::make_shared<std::vector<std::string>>();
    for (int index : rows) {
        const ModuleRow& row = m_model->row(index);
        if (!row.hasModule() || (!written && row.state == ModuleRow::State::Written))
            continue;
        chosen->add(row.itemName, row.module.inside, row.module.offset);
        if (names->empty() || names->back() != row.itemName)
            names->push_back(row.itemName);
    }
    std::vector<bool> selected(names->size(), true);
    return {RunList{m_folder, std::move(names), std::move(selected)}, std::move(chosen)};
}

// Passes written as true, so modules already written are written again when chosen.
void ModulesWindow::extractModules() {
    if (isRunning())
        return;
    showingErrors(m_dialogs, [&] {
        auto [files, chosen] = passOver(chosenRows(), true);
        if (chosen->empty()) {
            showStatus(tr("There is nothing to extract: Find the modules first."));
            return;
        }
        startPass(RunPurpose::Extract, std::move(files), std::move(chosen));
    });
}

// Rename leaves out written rows, so they keep their Written state.
void ModulesWindow::listNamesAgain() {
    relist(RunPurpose::Rename, false);
}

// Details takes every row with a module, written ones included.
void ModulesWindow::lookAtTheModules() {
    relist(RunPurpose::Details, true);
}

// Works over all rows, not just the chosen ones. While a run goes, only a Rename is remembered for
// later; a Details pass asked for then is dropped.
void ModulesWindow::relist(RunPurpose pass, bool written) {
    if (m_model->rowCount() == 0)
        return;
    if (isRunning()) {
        // Another run goes: the names are listed once it is over.
        m_renamePending = m_renamePending || pass == RunPurpose::Rename;
        return;
    }
    showingErrors(m_dialogs, [&] {
        std::vector<int> rows(std::size_t(m_model->rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        auto [files, chosen] = passOver(rows, written);
        if (chosen->empty())
            return;
        startPass(pass, std::move(files), std::move(chosen));
    });
}

// Restarting the timer on each change means only the last of a burst of keystrokes leads to a
// relist.
void ModulesWindow::followNames() {
    // A run of the view's follows the change itself, from its next file on.
    if (isOwnRun())
        return;
    if (m_model->rowCount() > 0)
        m_renameTimer->start();
}

void ModulesWindow::applyFilter(const QString& text) {
    m_proxy->setFilterText(text);
    showRowCount();
}

// Shows on the strip every module of the current row's file, with the current one marked. The walk
// uses model order, not view order, because a file's rows lie together only there.
void ModulesWindow::showSelectedContainer() {
    const QModelIndex current = m_proxy->mapToSource(m_table->currentIndex());
    if (!current.isValid()) {
        m_strip->clear();
        return;
    }
    const ModuleRow& selected = m_model->row(current.row());
    // Its file's rows lie side by side, in the order they were found.
    int first = current.row();
    while (first > 0 && m_model->row(first - 1).itemName == selected.itemName)
        --first;
    std::vector<ContainerStrip::Span> spans;
    int selectedSpan = -1;
    for (int row = first; row < m_model->rowCount() && m_model->row(row).itemName == selected.itemName; ++row) {
        const ModuleRow& other = m_model->row(row);
        if (!other.hasModule())
            continue;
        // selectedSpan stays -1 when the current row is an unreadable file, since such rows add no
        // span.
        if (row == current.row())
            selectedSpan = static_cast<int>(spans.size());
        const zendrow::ModuleResult& module = other.module;
        // A module inside an archive is drawn at the offset of the first entry of inside, with
        // length 0 and the flag set, rather than at its own offset.
        if (module.inside.empty())
            spans.push_back({module.kind, module.offset, module.length, false});
        else
            spans.push_back({module.kind, module.inside.front().offset, 0, true});
    }
    m_strip->showContainer(selected.sourceSize, std::move(spans), selectedSpan);
    m_strip->setToolTip(ModuleTableModel::sourceText(selected));
}

void ModulesWindow::showRunStarted() {
    showBusy(true);
    if (isOwnRun())
        showRowCount();
}

// Find adds rows as each file finishes; every other pass of the view updates the rows already
// there.
void ModulesWindow::showFileFinished(const zendrow::FileResult& result, const zendrow::RunCounts&) {
    if (!isOwnRun())
        return;
    if (m_workspace.runPurpose() == RunPurpose::Find) {
        // A negative size is clamped to zero before the unsigned cast, so it cannot wrap to a huge
        // value.
        const qint64 size = QFileInfo(fromEngineText(result.sourcePath)).size();
        m_model->addFile(result, static_cast<std::uint64_t>(std::max<qint64>(size, 0)));
        // The first row is current, for the arrows to start from, but not chosen: Extract writes
        // every row until the user chooses some.
        if (!m_table->currentIndex().isValid() && m_proxy->rowCount() > 0)
            m_table->selectionModel()->setCurrentIndex(m_proxy->index(0, 0), QItemSelectionModel::NoUpdate);
    } else {
        m_model->updateFile(result);
    }
    showRowCount();
}

// The busy state and any rename held back are settled before anything else, even after a
// conversion. A failure goes to a dialog instead of the status line.
void ModulesWindow::showRunFinished(RunPurpose pass, const zendrow::RunReport& report, const QString& error) {
    showBusy(isRunning());
    // The names changed while another run went: they are listed afresh now.
    if (m_renamePending && !isRunning()) {
        m_renamePending = false;
        m_renameTimer->start();
    }
    if (pass == RunPurpose::Convert)
        return;
    showRowCount();
    const QString failure = RunSummary::failure(report, error);
    if (!failure.isEmpty()) {
        m_dialogs.showError(failure);
        return;
    }
    const bool stopped = report.status == zendrow::RunReport::Status::Stopped;
    // Rename and Details passes bring back the summary of the last Find, because showRowCount
    // replaced it while they ran.
    if (pass == RunPurpose::Rename || pass == RunPurpose::Details) {
        if (!m_findSummary.isEmpty())
            showStatus(m_findSummary);
        if (pass == RunPurpose::Details)
            fitColumns();
        return;
    }
    // Extract speaks of the modules it wrote; Find of those it found.
    QString text = pass == RunPurpose::Extract ? RunSummary::extractText(report) : RunSummary::text(report);
    text.replace(u'\n', u' ');
    if (stopped)
        text = tr("Stopped. %1").arg(text);
    showStatus(text);
    showSelectedContainer();
    // Fitting waits for the whole list. A Find that was not stopped leads straight into a Details
    // pass over all rows.
    if (pass == RunPurpose::Find) {
        fitColumns();
        m_findSummary = text;
        emit rowsListed();
        if (!stopped)
            lookAtTheModules();
    }
}

// Find and Extract are disabled during any run, including a conversion from the main window.
void ModulesWindow::showBusy(bool busy) {
    m_findButton->setEnabled(!busy);
    m_extractButton->setEnabled(!busy);
    m_runDisplay->showBusy(busy);
    m_progressBar->setVisible(busy);
}

// With no rows and no run of this view, the status is left alone, so a conversion elsewhere does
// not bring up "0 rows". With a filter it reads, for example, "12 of 40 rows".
void ModulesWindow::showRowCount() {
    if (!isOwnRun() && m_model->rowCount() == 0)
        return;
    const int shown = m_proxy->rowCount();
    const int all = m_model->rowCount();
    QString text = shown == all ? tr("%n row(s)", nullptr, all) : tr("%1 of %n row(s)", nullptr, all).arg(shown);
    if (isOwnRun()) {
        const RunPurpose pass = m_workspace.runPurpose();
        text += pass == RunPurpose::Extract   ? tr(", writing...")
                : pass == RunPurpose::Details ? tr(", looking at the modules...")
                                              : tr(", finding...");
    }
    showStatus(text);
}

// The text is kept as the general status, which a row's message can replace for a time and which
// comes back afterwards.
void ModulesWindow::showStatus(const QString& text) {
    m_status = text;
    m_messageRow = -1;
    m_statusLabel->showText(text);
}

// Unlike showStatus, this keeps m_status, so the general text can return when the row stops
// mattering.
void ModulesWindow::showRowMessage(const QString& text, int row) {
    m_messageRow = row;
    m_statusLabel->showText(text);
}

// A row's message stays while that row plays or is current, and gives way to the general status
// once neither is true.
void ModulesWindow::forgetOtherRowsMessage() {
    if (m_messageRow >= 0 && m_messageRow != m_model->playingRow() && currentRow() != m_messageRow)
        showStatus(m_status);
}

// The model row under the view's current index, or -1 when there is none.
int ModulesWindow::currentRow() const {
    const QModelIndex current = m_proxy->mapToSource(m_table->currentIndex());
    return current.isValid() ? current.row() : -1;
}

void ModulesWindow::showPreviewAvailability() {
    const bool available = m_preview->available();
    m_playButton->setEnabled(available);
    m_playButton->setToolTip(available ? tr("Plays the current module, or stops it (Space, or a double-click)")
                                       : m_preview->unavailableReason());
}

// The generation goes up first, so the result of any earlier fetch is ignored. Pressing Play again
// on the playing row stops it; on another row it stops the current one and starts the new one.
void ModulesWindow::playCurrentRow() {
    const int fetch = ++m_fetchGeneration;
    const QModelIndex current = m_proxy->mapToSource(m_table->currentIndex());
    if (m_preview->isPlaying()) {
        // Space or Play again stops the row playing; another row's play starts it instead.
        const bool again = current.isValid() && m_playing == current.row();
        m_preview->stop();
        if (again)
            return;
    }
    if (!m_preview->available() || !current.isValid() || !m_model->row(current.row()).hasModule())
        return;
    // Copied by value: the worker reads it on another thread while the model may be cleared.
    const ModuleRow row = m_model->row(current.row());
    // Recorded before the fetch ends, so showPlaying and showPlayFailure know which row is meant.
    m_playingPlanned = current.row();
    m_positionLabel->setText(tr("Loading..."));
    // A module inside an archive is unpacked again to be played: never on the GUI thread.
    m_fetching = QtConcurrent::run([fs = &m_fs, row, search = zendrow::runSetup(m_foundWith).file] {
        zendrow::player::FetchedModule module =
            zendrow::player::fetchModuleBytes(*fs, {row.sourcePath, row.module, row.indexInFile, search});
        Fetched fetched;
        fetched.bytes = std::move(module.bytes);
        if (!module.fetched)
            fetched.failure = QString::fromStdString(module.error);
        return fetched;
    });
    auto* watcher = new QFutureWatcher<Fetched>(this);
    // The watcher deletes itself whatever happens. A result whose generation is no longer the
    // latest is dropped, so a quick second play or a stop wins over a slow fetch.
    connect(watcher, &QFutureWatcher<Fetched>::finished, this, [this, watcher, fetch] {
        watcher->deleteLater();
        if (fetch != m_fetchGeneration)
            return;
        Fetched fetched = watcher->result();
        m_positionLabel->clear();
        if (!fetched.failure.isEmpty()) {
            showPlayFailure(EngineReasons::text(fetched.failure));
            return;
        }
        m_playing = m_playingPlanned;
        m_preview->play(std::move(fetched.bytes));
    });
    watcher->setFuture(m_fetching);
}

// Bumping the generation keeps a fetch still in flight from starting to play after the stop.
void ModulesWindow::stopPlaying() {
    ++m_fetchGeneration;
    m_preview->stop();
}

// Called with the preview's playing state. The bold row, the button, the slider and the spoken
// messages all follow it.
void ModulesWindow::showPlaying(bool playing) {
    // The button's name says what it does now, for a screen reader as for the eye.
    m_playButton->setText(playing ? tr("Stop") : tr("Play"));
    m_playButton->setAccessibleName(playing ? tr("Stop playing") : tr("Play the current module"));
    m_positionSlider->setEnabled(playing);
    if (playing) {
        // If no fetch set the row, the planned row is used, and failing that the current one.
        if (m_playing < 0)
            m_playing = m_playingPlanned >= 0 ? m_playingPlanned : currentRow();
        m_model->setPlayingRow(m_playing);
        const QString title = m_playing >= 0 ? m_model->data(m_model->index(m_playing, ModuleTableModel::Title)).toString()
                                             : QString();
        // Said once, where a screen reader hears it; another row's message goes.
        showRowMessage(tr("Playing \"%1\"").arg(title), m_playing);
        return;
    }
    m_playing = -1;
    m_model->setPlayingRow(-1);
    m_positionLabel->clear();
    m_positionLabel->setAccessibleName(tr("Position: nothing plays"));
    m_positionSlider->setValue(0);
    // What was said of the row that played goes with it; a failure to play comes after this.
    if (m_messageRow >= 0)
        showStatus(m_status);
}

// Positions arrive in seconds and the slider counts tenths: 3 hours, 10800 s, gives a maximum of
// 108000. The slider is not moved while it is dragged, so it stays under the pointer.
void ModulesWindow::showPosition(double seconds, double duration) {
    // Tenths of a second: fine enough to drag through a song of hours within int's range.
    if (!m_positionSlider->isSliderDown()) {
        m_positionSlider->setMaximum(static_cast<int>(duration * 10));
        m_positionSlider->setValue(static_cast<int>(seconds * 10));
    }
    const QString position = durationText(seconds);
    const QString length = durationText(duration);
    const QString text = position + QStringLiteral(" / ") + length;
    // The label and its spoken name change only when the shown text does, which is at most once
    // per second shown.
    if (text == m_positionLabel->text())
        return;
    m_positionLabel->setText(text);
    m_positionLabel->setAccessibleName(tr("Position: %1 of %2").arg(position, length));
}

// Turns tenths back into seconds: 125 gives 12.5 s.
void ModulesWindow::seekTo(int tenths) {
    m_preview->seek(tenths / 10.0);
}

// The failure is shown against the row that was meant to play, or the current row when none was
// planned.
void ModulesWindow::showPlayFailure(const QString& reason) {
    m_positionLabel->clear();
    showRowMessage(tr("Cannot play: %1").arg(reason), m_playingPlanned >= 0 ? m_playingPlanned : currentRow());
}

// Sizes each column to its content and caption, capped at 40 'M' widths, but not once the user has
// sized columns. The Title column stretches, so it is measured but not set. The flag keeps these
// resizes from being taken as the user's.
void ModulesWindow::fitColumns() {
    if (m_columnsSetByUser || m_model->rowCount() == 0)
        return;
    m_fittingColumns = true;
    QHeaderView* header = m_table->horizontalHeader();
    const int most = 40 * m_table->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    int wanted = 0;
    // QTableView hides the measure that its base offers to all.
    for (int column = 0; column < ModuleTableModel::ColumnCount; ++column) {
        const int width = std::min(std::max(static_cast<QAbstractItemView*>(m_table)->sizeHintForColumn(column), header->sectionSizeHint(column)), most);
        if (column != ModuleTableModel::Title)
            header->resizeSection(column, width);
        wanted += width;
    }
    m_fittingColumns = false;
    // Wider where the screen has room (never over the main window), so that the columns show whole.
    const int missing = wanted + m_table->verticalScrollBar()->sizeHint().width() + 2 * m_table->frameWidth() -
                        m_table->width();
    if (missing <= 0)
        return;
    QRect room = screen() ? screen()->availableGeometry() : QRect();
    if (parentWidget()) {
        const QRect beside = roomBeside(*parentWidget());
        // When the window sits in the room beside the main window, it grows only within that room,
        // so it does not cover the main window.
        if (beside.intersects(frameGeometry()))
            room = beside;
    }
    const int frame = frameGeometry().width() - width();
    // The window grows by what is missing, but its frame's right edge stays within the room.
    const int grown = std::min(width() + missing, room.right() - pos().x() - frame + 1);
    if (grown > width())
        resize(grown, height());
}

// Returns the strips of the main window's screen to its right and left, each kGap away and the
// full available height, and picks the wider one, the right on a tie. With a screen from 0 to 1919
// and the main window from 0 to 999, the right strip starts at 1008 and is 912 px wide.
QRect ModulesWindow::roomBeside(const QWidget& main) const {
    const QScreen* screen = main.screen();
    if (!screen)
        return {};
    const QRect room = screen->availableGeometry();
    const QRect beside = main.frameGeometry();
    const QRect right(QPoint(beside.right() + 1 + kGap, room.top()), room.bottomRight());
    const QRect left(room.topLeft(), QPoint(beside.left() - 1 - kGap, room.bottom()));
    return right.width() >= left.width() ? right : left;
}

// The first time, or when there is room, the window is placed beside the main window with its top
// edge level. Otherwise the remembered place stands. Either way the window is then kept whole on
// the screen.
void ModulesWindow::placeBeside(QWidget& main) {
    if (!main.screen())
        return;
    const QRect screenRoom = main.screen()->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    // The narrowest the window may be made: its minimum size hint, or half the typical width if
    // that is more.
    const int least = std::max(minimumSizeHint().width(), m_typicalWidth / 2);
    const auto settings = viewSettings();
    const bool remembered = settings->contains(QStringLiteral("place"));
    QPoint at = settings->value(QStringLiteral("place")).toPoint();
    QRect room = roomBeside(main);
    if (room.width() - frame.width() < least && !remembered) {
        // The first time, the main window moves aside when that leaves room for both.
        const QRect mainFrame = main.frameGeometry();
        if (mainFrame.width() + kGap + least + frame.width() <= screenRoom.width()) {
            const bool toLeft = mainFrame.center().x() <= screenRoom.center().x();
            // A window's pos() is where its frame starts.
            main.move(toLeft ? screenRoom.left() : screenRoom.right() + 1 - mainFrame.width(), main.pos().y());
            room = roomBeside(main);
        }
    }
    // A remembered place is kept only when the room beside is too narrow for the window.
    if (room.width() - frame.width() >= least || !remembered) {
        // Beside the main window, narrower if it must.
        const int width = std::clamp(this->width(), least, std::max(least, room.width() - frame.width()));
        resize(width, std::min(height(), screenRoom.height() - frame.height()));
        const bool right = room.left() > main.frameGeometry().left();
        at = QPoint(right ? room.left() : room.right() + 1 - width - frame.width(), main.frameGeometry().top());
    }
    // Whole on the screen, whatever was remembered of another one.
    const QSize outer = size() + frame;
    // For example, on a screen from 0 to 1919, a window 700 px wide with its frame can have its x
    // only between 0 and 1220.
    at.setX(std::clamp(at.x(), screenRoom.left(), std::max(screenRoom.left(), screenRoom.right() + 1 - outer.width())));
    at.setY(std::clamp(at.y(), screenRoom.top(), std::max(screenRoom.top(), screenRoom.bottom() + 1 - outer.height())));
    move(at);
}

// Column widths are stored only when the user set them, so otherwise the next opening fits them
// afresh.
void ModulesWindow::rememberLayout() const {
    const auto settings = viewSettings();
    settings->setValue(QStringLiteral("size"), size());
    settings->setValue(QStringLiteral("place"), pos());
    if (m_columnsSetByUser)
        settings->setValue(QStringLiteral("columns"), m_table->horizontalHeader()->saveState());
}

// The layout is stored first. Then the playing stops and the rename timer stops, so no relist
// starts after the close.
void ModulesWindow::closeEvent(QCloseEvent* event) {
    rememberLayout();
    stopPlaying();
    m_renameTimer->stop();
    // A run of the view's ends with it; a conversion goes on.
    if (isOwnRun())
        m_runDisplay->stopRun();
    QWidget::closeEvent(event);
}

} // namespace zendrow::ui
