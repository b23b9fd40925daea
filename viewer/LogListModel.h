#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "LogListViewItem.h"
#include "SortStop.h"
#include "foundation/StringC.h"
#include "sources/EntrySet.h"

class LogEntry;

// The rows of a log list as a table: one LogListViewItem per entry and the
// columns the log window chose, each of a kind. Rows are made in batches: a
// row made by append shows once flush() runs. A sort moves the rows' indexes,
// never the rows. The rows read their entries' texts, and the list keeps
// what those entries live in for as long as it has the rows.
class LogListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using Column = LogListViewItem::Column;

    // What the list takes for each row beyond the entry it shows: the row
    // and its place in the order and the view's item for it; a sort takes
    // its keys while it runs.
    static constexpr uint64_t kRowBytes = sizeof(LogListViewItem) + sizeof(int32_t);
    static constexpr uint64_t kViewBytesPerRow = 40;
    static constexpr uint64_t kSortBytesPerRow = 16;
    static constexpr uint64_t kBytesPerRow = kRowBytes + kViewBytesPerRow;

    explicit LogListModel(QObject* parent);

    // Returns the new column's position.
    int addColumn(const QString& header, Column kind);
    void removeColumns();
    Column columnKind(int column) const { return columns[column]; }

    // The text and icon that a LogSource or Class column shows for a value;
    // a value without one shows the unknown text and no icon.
    void setLabel(Column kind, int value, const QString& text, const QIcon& icon);
    void setUnknownLabel(Column kind, const QString& text);

    // Makes rows of the entries of the generation the list holds; one made
    // before the list took another generation makes none.
    class Filling {
    public:
        // A row for the entry, numbered after the rows made before it.
        void append(const LogEntry& entry, const StringC& sourceName);

    private:
        friend class LogListModel;
        Filling(LogListModel& model, const EntryGeneration* generation) : model(model), generation(generation) {}

        LogListModel& model;
        const EntryGeneration* generation;
    };

    // Drops every row and lets the entries they were made from go.
    void clear();
    // Drops every row and holds entries: the rows made from now on, through
    // the Filling returned, are of the entries it keeps.
    Filling startFill(std::shared_ptr<const EntryGeneration> entries);
    // Room for so many more rows, so that a large fill never copies them.
    void reserve(int moreRows);
    // Shows the rows made since the last flush.
    void flush();
    int pendingRows() const { return static_cast<int>(rows.size()) - shown; }
    // What the list will still take with so many rows to come: those whole,
    // the view's items of the rows not shown, and a sort of them all where
    // one is to follow.
    uint64_t bytesOwed(int rowsToCome, bool sortFollows) const;
    // The view keeps the room of its items for the most rows it has shown
    // (the toolkit's list of them never shrinks): the next rows take it again.
    uint64_t viewBytesHeld() const { return static_cast<uint64_t>(viewRowsHeld) * kViewBytesPerRow; }

    const LogListViewItem& item(int row) const { return rows[rowAt[row]]; }
    // The row's text in a column, as the list shows it.
    QString text(int row, int column) const;

    // index and flags answer without further virtual calls: the view asks
    // both for every row each time it lays the list out.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // sortOrder, then applySort, here.
    void sort(int column, Qt::SortOrder order) override;

    // Shown positions, in an order of the rows.
    using Indexes = std::vector<int32_t>;
    // True when a sort by the column would move no row.
    bool sortedBy(int column, Qt::SortOrder order) const;
    // What a sort of the shown rows takes while it runs.
    uint64_t sortBytes() const { return static_cast<uint64_t>(shown) * kSortBytesPerRow; }
    // The shown positions in the order of a sort by the column, of a column
    // that is; none when stop ended it. It only reads the rows, so it may run
    // on another thread while nothing changes them.
    std::optional<Indexes> sortOrder(int column, Qt::SortOrder order, SortStop& stop) const;
    // Puts the rows in the order that sortOrder gave for the column and order.
    void applySort(const Indexes& order, int column, Qt::SortOrder sortOrder);

private:
    struct Label {
        QString text;
        QIcon icon;
    };
    struct LabelTable {
        std::map<int, Label> known;
        Label unknown;
    };

    const Label& label(Column kind, const LogListViewItem& row) const;
    LabelTable& table(Column kind) { return kind == Column::Class ? classLabels : appTypeLabels; }
    const LabelTable& table(Column kind) const { return kind == Column::Class ? classLabels : appTypeLabels; }
    int sourceIndexOf(const StringC& name);
    // A rank for each shown row, in the order the rows were made, and how
    // many ranks there are.
    struct Ranks {
        Indexes ofRow;
        int32_t count = 0;
    };
    // For the kinds whose texts come from the tables.
    Ranks tableRanks(Column kind, SortStop& stop) const;
    // For the kinds whose texts are the entries'.
    Ranks textRanks(Column kind, SortStop& stop) const;
    // The shown positions in their new order.
    Indexes orderByRank(const Ranks& ranks, bool ascending, SortStop& stop) const;
    Indexes orderByTime(bool ascending, SortStop& stop) const;
    Indexes orderByCompare(Column kind, bool ascending, SortStop& stop) const;
    void reorder(const Indexes& order);
    void append(const LogEntry& entry, const StringC& sourceName);

    std::vector<LogListViewItem> rows;  // in the order they were made
    Indexes rowAt;                                                            // by position in the list
    int shown = 0;
    int viewRowsHeld = 0;  // the most rows shown
    std::shared_ptr<const EntryGeneration> entries;  // what the rows' texts lie in
    // The last sort, until rows, columns or labels change. Qt's sortByColumn
    // asks twice when it moves the sort indicator.
    struct SortedBy {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
    } sorted;
    std::vector<Column> columns;
    QStringList headers;
    LabelTable classLabels;
    LabelTable appTypeLabels;
    std::vector<QString> sourceNames;
    StringC lastSourceName;
    int lastSourceIndex = -1;
};
