/*
 * Holds the modules found in files as table rows for the Modules view. addFile appends one row per
 * module of a file, or a single Unreadable row when the file failed with none, and updateFile
 * later finds those rows again by their place inside the file and offset. Each row's display texts
 * are built once into m_texts, kept index for index with m_rows, so data, sorting and filtering
 * read cached strings. m_firstRow maps an item name to its first row, which relies on a file's
 * rows being appended together. ModuleRowsProxy filters on source and title text and sorts by
 * calling the model's lessThan on row numbers.
 */
#include "ui/module_table_model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QStyle>

#include "engine/ascii_text.h"
#include "engine/formats/module_formats.h"
#include "ui/engine_reasons.h"
#include "ui/engine_text.h"

namespace zendrow::ui {

namespace {

// Only a module whose details were gathered and refused by the player counts; one without details,
// or refused as too large, does not.
bool playsBadly(const zendrow::ModuleResult& module) {
    return module.details && !module.details->playable && !module.details->tooLarge;
}

// A run's own outcome, Converted or Failed, wins; a module only found is Truncated when bytes are
// missing, otherwise NotPlayable or Whole by playsBadly.
ModuleRow::State stateOf(const zendrow::ModuleResult& module) {
    switch (module.status) {
    case zendrow::ModuleResult::Status::Converted:
        return ModuleRow::State::Written;
    case zendrow::ModuleResult::Status::Failed:
        return ModuleRow::State::Failed;
    case zendrow::ModuleResult::Status::Found:
        break;
    }
    if (module.missing > 0)
        return ModuleRow::State::Truncated;
    return playsBadly(module) ? ModuleRow::State::NotPlayable : ModuleRow::State::Whole;
}

// Keeps the text after the last separator: "out/a.mod" gives "a.mod"; a path with no separator
// comes back whole, and an empty one gives an empty string.
QString fileNameOf(const std::string& path) {
    std::size_t start = path.size();
    while (start > 0 && !zendrow::isPathSeparator(path[start - 1]))
        --start;
    return fromEngineText(path.substr(start));
}

} // namespace

// Rounds to whole seconds, negatives counting as 0, and never splits off hours: 125.6 gives
// "2:06", 3725 gives "62:05".
QString durationText(double seconds) {
    const auto whole = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

ModuleTableModel::ModuleTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// A flat table: rows exist only under the invalid root index.
int ModuleTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ModuleTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Appends each archive level the module sits in, using the level's kind when it has no name: item
// "a.zip" inside places named "b" and an unnamed one of kind "x" gives "a.zip > b > x".
QString ModuleTableModel::sourceText(const ModuleRow& row) {
    QString text = fromEngineText(row.itemName);
    for (const zendrow::ArchivePlace& place : row.module.inside)
        text += QStringLiteral(" > ") +
                (place.name.empty() ? QString::fromStdString(place.kind) : QString::fromStdString(place.name));
    return text;
}

// NotPlayable reads module.details without a check; stateOf picks that state only when playsBadly
// found details. Truncated adds ", not playable" when the player refused the module too.
QString ModuleTableModel::stateText(const ModuleRow& row) {
    const zendrow::ModuleResult& module = row.module;
    switch (row.state) {
    case ModuleRow::State::Unreadable:
        return EngineReasons::text(row.reason);
    case ModuleRow::State::Failed:
        return tr("failed: %1").arg(EngineReasons::text(row.reason));
    case ModuleRow::State::Written:
        return tr("written: %1").arg(fileNameOf(module.outputPath));
    case ModuleRow::State::Truncated: {
        QString text = tr("truncated (%1 bytes missing)").arg(module.missing);
        return playsBadly(module) ? text + tr(", not playable") : text;
    }
    case ModuleRow::State::NotPlayable:
        return tr("not playable: %1").arg(EngineReasons::text(QString::fromStdString(module.details->reason)));
    case ModuleRow::State::Whole:
        break;
    }
    return tr("whole");
}

// Rows without a module keep format, title and name empty; only source and state are filled.
ModuleTableModel::RowTexts ModuleTableModel::textsOf(const ModuleRow& row) {
    RowTexts texts{sourceText(row), {}, {}, {}, stateText(row)};
    if (row.hasModule()) {
        const std::string_view format = zendrow::moduleFormat(row.module.kind).name;
        texts.format = QString::fromUtf8(format.data(), qsizetype(format.size()));
        texts.title = QString::fromStdString(row.module.title);
        texts.name = fileNameOf(row.module.outputPath);
    }
    return texts;
}

// Alignment is answered for every cell, so numeric columns stay right-aligned even where empty.
QVariant ModuleTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ModuleRow& row = m_rows[static_cast<std::size_t>(index.row())];
    const RowTexts& texts = m_texts[static_cast<std::size_t>(index.row())];
    const zendrow::ModuleResult& module = row.module;
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case Offset:
        case Size:
        case Duration:
        case Channels:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    // Only the playing row's Title cell is marked: bold, a play icon and a tooltip that says so.
    const bool playing = index.row() == m_playing && index.column() == Title;
    if (role == Qt::FontRole && playing) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::DecorationRole && playing)
        return QApplication::style()->standardIcon(QStyle::SP_MediaPlay);
    if (role == Qt::ToolTipRole && playing)
        return tr("%1 (playing)").arg(texts.title);
    // Tooltips repeat the display text for every other cell.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (index.column() == Source)
        return texts.source;
    if (index.column() == State)
        return texts.state;
    // Unreadable rows leave all module columns blank.
    if (!row.hasModule())
        return {};
    // Duration and Channels are shown only for modules the player accepted; other cells stay
    // empty.
    const bool hasDetails = module.details && module.details->playable;
    switch (index.column()) {
    case Offset:
        // Upper-case hex: offset 4096 shows as "0x1000".
        return QStringLiteral("0x") + QString::number(module.offset, 16).toUpper();
    case Format:
        return texts.format;
    case Title:
        return texts.title;
    case Size:
        // Grouped by the system locale, so 1234567 may show as "1,234,567".
        return QLocale::system().toString(module.length);
    case Duration:
        return hasDetails ? QVariant(durationText(module.details->duration)) : QVariant();
    case Channels:
        return hasDetails ? QVariant(module.details->channels) : QVariant();
    case Name:
        return texts.name;
    default:
        return {};
    }
}

QVariant ModuleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and roles other than display fall to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Source:
        return tr("Source");
    case Offset:
        return tr("Offset");
    case Format:
        return tr("Format");
    case Title:
        return tr("Title");
    case Size:
        return tr("Size");
    case Duration:
        return tr("Duration");
    case Channels:
        return tr("Channels");
    case Name:
        return tr("Name");
    case State:
        return tr("State");
    default:
        return {};
    }
}

// Compares source rows a and b in one column; text columns compare case-insensitively, so "abc"
// sorts before "Abd".
bool ModuleTableModel::lessThan(int a, int b, int column) const {
    const ModuleRow& left = m_rows[static_cast<std::size_t>(a)];
    const ModuleRow& right = m_rows[static_cast<std::size_t>(b)];
    const RowTexts& leftTexts = m_texts[static_cast<std::size_t>(a)];
    const RowTexts& rightTexts = m_texts[static_cast<std::size_t>(b)];
    auto text = [](const QString& x, const QString& y) { return QString::compare(x, y, Qt::CaseInsensitive) < 0; };
    // Unreadable files, which have no module, come first in every numeric order.
    if (column != Source && column != State && left.hasModule() != right.hasModule())
        return !left.hasModule();
    // A module without playable details counts as -1, so it sorts before any real duration or
    // channel count, even 0.
    auto detail = [](const ModuleRow& row, auto field) -> double {
        return row.module.details && row.module.details->playable ? double(field(*row.module.details)) : -1.0;
    };
    switch (column) {
    case Source:
        return text(leftTexts.source, rightTexts.source);
    case Offset:
        return left.module.offset < right.module.offset;
    case Format:
        return text(leftTexts.format, rightTexts.format);
    case Title:
        return text(leftTexts.title, rightTexts.title);
    case Size:
        return left.module.length < right.module.length;
    case Duration: {
        auto duration = [](const zendrow::ModuleDetails& details) { return details.duration; };
        return detail(left, duration) < detail(right, duration);
    }
    case Channels: {
        auto channels = [](const zendrow::ModuleDetails& details) { return details.channels; };
        return detail(left, channels) < detail(right, channels);
    }
    case Name:
        return text(leftTexts.name, rightTexts.name);
    case State:
        // Rows group by the State enum's order first, then rows of one state order by their text,
        // so failures sort by reason.
        return left.state != right.state ? left.state < right.state : text(leftTexts.state, rightTexts.state);
    default:
        return false;
    }
}

// The filter looks only at source and title, ignoring case; the proxy calls it for each row.
bool ModuleTableModel::matches(int row, const QString& text) const {
    const RowTexts& texts = m_texts[static_cast<std::size_t>(row)];
    return texts.source.contains(text, Qt::CaseInsensitive) || texts.title.contains(text, Qt::CaseInsensitive);
}

// A reset also forgets the playing row, since its index would point at nothing.
void ModuleTableModel::clear() {
    beginResetModel();
    m_rows.clear();
    m_texts.clear();
    m_firstRow.clear();
    m_playing = -1;
    endResetModel();
}

// -1 means no row plays. Both the row that stopped and the one that started repaint their Title
// cell; an index outside the table is skipped.
void ModuleTableModel::setPlayingRow(int row) {
    if (row == m_playing)
        return;
    const int was = std::exchange(m_playing, row);
    for (int changed : {was, row})
        if (changed >= 0 && changed < rowCount())
            emit dataChanged(index(changed, Title), index(changed, Title));
}

// A file that failed with no modules gets one Unreadable row without a module and without a source
// size; one that neither failed nor held modules adds no row.
void ModuleTableModel::addFile(const zendrow::FileResult& result, std::uint64_t sourceSize) {
    std::vector<ModuleRow> added;
    if (result.failedItself() && result.modules.empty()) {
        ModuleRow row;
        row.itemName = result.itemName;
        row.sourcePath = result.sourcePath;
        row.state = ModuleRow::State::Unreadable;
        row.reason = QString::fromStdString(result.reason);
        added.push_back(std::move(row));
    }
    for (std::size_t i = 0; i < result.modules.size(); ++i) {
        ModuleRow row;
        row.itemName = result.itemName;
        row.sourcePath = result.sourcePath;
        row.sourceSize = sourceSize;
        row.module = result.modules[i];
        row.indexInFile = i;
        row.state = stateOf(row.module);
        row.reason = QString::fromStdString(row.module.reason);
        added.push_back(std::move(row));
    }
    if (added.empty())
        return;
    const int first = rowCount();
    // try_emplace keeps the first row index when a name comes again, so updateFile always starts
    // at the earliest rows of that name.
    m_firstRow.try_emplace(result.itemName, m_rows.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(added.size()) - 1);
    // Texts are pushed in the same order as the rows that follow, keeping m_texts and m_rows index
    // for index.
    for (const ModuleRow& row : added)
        m_texts.push_back(textsOf(row));
    m_rows.insert(m_rows.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    endInsertRows();
}

void ModuleTableModel::updateFile(const zendrow::FileResult& result) {
    // Results for a file never added are ignored.
    const auto first = m_firstRow.find(result.itemName);
    if (first == m_firstRow.end())
        return;
    // A file's rows lie side by side, in the order its modules were found.
    std::map<std::pair<zendrow::InsidePath, std::uint64_t>, std::size_t> rowOf;
    // Place inside the file plus offset identify a module; the scan stops at the first row of
    // another item.
    for (std::size_t i = first->second; i < m_rows.size() && m_rows[i].itemName == result.itemName; ++i)
        rowOf.emplace(std::pair(m_rows[i].module.inside, m_rows[i].module.offset), i);
    for (const zendrow::ModuleResult& module : result.modules) {
        const auto found = rowOf.find(std::pair(module.inside, module.offset));
        if (found == rowOf.end())
            continue;
        ModuleRow& row = m_rows[found->second];
        // An Unreadable row has no module to update.
        if (!row.hasModule())
            continue;
        row.module.outputPath = module.outputPath;
        // Details already gathered are kept when the update carries none.
        if (module.details)
            row.module.details = module.details;
        // A listing names, and may look at the module; a run that writes says what became of it.
        if (module.status != zendrow::ModuleResult::Status::Found) {
            // A run's status replaces state and reason; a listing's Found re-derives the state
            // only while the row is neither Written nor Failed, so a later listing never hides a
            // run's outcome.
            row.state = stateOf(module);
            row.reason = QString::fromStdString(module.reason);
        } else if (row.state != ModuleRow::State::Written && row.state != ModuleRow::State::Failed) {
            row.state = stateOf(row.module);
        }
        m_texts[found->second] = textsOf(row);
        const int changed = static_cast<int>(found->second);
        // Every column of the row repaints, since any of its texts may have changed.
        emit dataChanged(index(changed, 0), index(changed, ColumnCount - 1));
    }
}

// The proxy holds a reference to the model, which therefore has to outlive it; filtering and
// sorting call the model by row number.
ModuleRowsProxy::ModuleRowsProxy(ModuleTableModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), m_model(model) {
    setSourceModel(&model);
}

void ModuleRowsProxy::setFilterText(const QString& text) {
    m_text = text;
    invalidateFilter();
}

// An empty filter accepts every row.
bool ModuleRowsProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    return m_text.isEmpty() || m_model.matches(sourceRow, m_text);
}

// Straight on the rows: a sort of many thousands compares hundreds of thousands of times.
bool ModuleRowsProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // The left index's column is the sort column; both indexes share it.
    return m_model.lessThan(left.row(), right.row(), left.column());
}

} // namespace zendrow::ui
