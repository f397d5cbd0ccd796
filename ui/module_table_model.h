#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>

#include "engine/conversion_run.h"

namespace zendrow::ui {

/// seconds as minutes and seconds ("5:39"), rounded to the nearest second: the Duration column and
/// the position of what plays say the same of the same moment.
QString durationText(double seconds);

/// One row of the Modules view: a module found in a file, or a file that could not be read.
struct ModuleRow {
    enum class State { Whole, Truncated, NotPlayable, Written, Failed, Unreadable };

    std::string itemName;          ///< the file's name as the list holds it
    std::string sourcePath;        ///< the path it was read from
    std::uint64_t sourceSize = 0;  ///< the file's size when it was searched
    zendrow::ModuleResult module;  ///< what the search found; empty for an unreadable file
    std::size_t indexInFile = 0;   ///< the module's place among those of its file
    State state = State::Whole;
    QString reason; ///< why it failed or could not be read

    bool hasModule() const { return state != State::Unreadable; }
};

/// The modules found in the chosen files, a row each, as a table.
class ModuleTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Source, Offset, Format, Title, Size, Duration, Channels, Name, State, ColumnCount };

    explicit ModuleTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void clear();
    /// Adds the rows of a file searched by a listing: one per module, or one saying why the file
    /// could not be read; none for a file without a module. sourceSize is the file's size.
    void addFile(const zendrow::FileResult& result, std::uint64_t sourceSize);
    /// Takes what a later run made of the modules of a file that are rows here: written or failed
    /// (a run that writes), or the name they would get now and what a player made of them (a
    /// listing, which leaves written rows written).
    void updateFile(const zendrow::FileResult& result);

    /// Marks the row that plays (its title in bold, with a play sign, and said by its tooltip);
    /// -1 for none.
    void setPlayingRow(int row);
    int playingRow() const { return m_playing; }

    const ModuleRow& row(int index) const { return m_rows.at(static_cast<std::size_t>(index)); }
    const std::vector<ModuleRow>& rows() const { return m_rows; }

    /// Whether row a sorts before row b by column: numbers by value, texts without regard to case.
    bool lessThan(int a, int b, int column) const;
    /// Whether a row's source or title holds text, in any case.
    bool matches(int row, const QString& text) const;

    /// The text of a row's source: the file, then the archive members around the module.
    static QString sourceText(const ModuleRow& row);
    /// The text of a row's state, as the State column shows it.
    static QString stateText(const ModuleRow& row);

private:
    /// A row's texts, made once: sorting compares them many times over.
    struct RowTexts {
        QString source, format, title, name, state;
    };
    static RowTexts textsOf(const ModuleRow& row);

    std::vector<ModuleRow> m_rows;
    std::vector<RowTexts> m_texts; ///< one per row
    std::unordered_map<std::string, std::size_t> m_firstRow; ///< each file's first row
    int m_playing = -1;
};

/// The rows as the view shows them: sorted by any column, and only those whose source or title
/// holds the filter's text.
class ModuleRowsProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ModuleRowsProxy(ModuleTableModel& model, QObject* parent = nullptr);
    void setFilterText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    ModuleTableModel& m_model;
    QString m_text;
};

} // namespace zendrow::ui
