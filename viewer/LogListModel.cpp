/*
 * Holds the rows of a log list and serves them to Qt's views as a flat table. Rows stay in the
 * order they were appended; rowAt maps each position of the list to its row, so a sort moves only
 * these indexes. A fill goes through startFill, append and flush: appended rows stay hidden until
 * flush announces them, and shown is the count the view knows. Sorting finds an order first,
 * without changing the model, and then applies it, so the search can run on another thread and be
 * stopped.
 */
#include "LogListModel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <utility>

#include "TextRanks.h"
#include "foundation/DateTimeC.h"
#include "foundation/HugePageHeap.h"
#include "sources/LogEntry.h"

namespace {

// Packed to save memory in the sort: with an eight-byte time_t a key takes 12 bytes, where
// alignment would make it 16.
struct [[gnu::packed]] TimeKey {
    time_t time;
    int32_t position;
};

// Each kind but Partner and Source yields the event text, so sortOrder passes only the three text
// kinds here.
const char* TextOfKind(const LogListViewItem& row, LogListViewItem::Column kind) {
    return kind == LogListViewItem::Partner ? row.partner : kind == LogListViewItem::Source ? row.source : row.event;
}

}  // namespace

LogListModel::LogListModel(QObject* parent) : QAbstractTableModel(parent) {}

int LogListModel::addColumn(const QString& header, Column kind) {
    const int position = static_cast<int>(columns.size());
    beginInsertColumns(QModelIndex(), position, position);
    columns.push_back(kind);
    headers.append(header);
    // Cleared wherever rows, columns or label texts change, so that sortedBy never takes an
    // outdated order for the current one.
    sorted = {};
    endInsertColumns();
    return position;
}

void LogListModel::removeColumns() {
    // Without columns the last index below would be -1, which is no range to announce to Qt.
    if (columns.empty()) return;
    beginRemoveColumns(QModelIndex(), 0, static_cast<int>(columns.size()) - 1);
    columns.clear();
    headers.clear();
    sorted = {};
    endRemoveColumns();
}

void LogListModel::setLabel(Column kind, int value, const QString& text, const QIcon& icon) {
    table(kind).known[value] = Label{text, icon};
    // These columns are ranked by their label texts, so a new text can change the order.
    sorted = {};
}

void LogListModel::setUnknownLabel(Column kind, const QString& text) {
    table(kind).unknown.text = text;
    sorted = {};
}

// The rows go before the entries they read. An empty list is not reset: a
// fill takes its entries after the list was emptied, and the view would lay
// out nothing again.
void LogListModel::clear() { startFill({}); }

// Empties the list and makes next the generation its rows read from. The Filling returned
// remembers that generation: once another fill starts with a different one, what the older Filling
// appends is dropped. viewRowsHeld is left as it is, since bytesOwed counts on the most rows the
// view was ever shown.
LogListModel::Filling LogListModel::startFill(std::shared_ptr<const EntryGeneration> next) {
    const bool reset = !rows.empty();
    if (reset) beginResetModel();
    rows.clear();
    // clear() alone keeps the capacity; the shrink asks for the memory back before the next fill
    // takes its own.
    rows.shrink_to_fit();
    rowAt.clear();
    rowAt.shrink_to_fit();
    shown = 0;
    entries = std::move(next);
    sourceNames.clear();
    // The remembered name belongs to the emptied table: -1 makes sourceIndexOf look the next one
    // up afresh.
    lastSourceIndex = -1;
    sorted = {};
    if (reset) endResetModel();
    return Filling(*this, entries.get());
}

void LogListModel::Filling::append(const LogEntry& entry, const StringC& sourceName) {
    if (model.entries.get() == generation) model.append(entry, sourceName);
}

// Emits no signal: the row stays pending until flush. rowAt comes first, as it needs the size
// before the row is added: the third entry gets index 2 and number 3.
void LogListModel::append(const LogEntry& entry, const StringC& sourceName) {
    rowAt.push_back(static_cast<int32_t>(rows.size()));
    rows.emplace_back(entry, static_cast<int>(rows.size()) + 1, sourceIndexOf(sourceName));
}

void LogListModel::reserve(int moreRows) {
    rows.reserve(rows.size() + moreRows);
    rowAt.reserve(rowAt.size() + moreRows);
    PrepareHeapGrowth();  // the reserved rows ask for huge pages before they are made
}

void LogListModel::flush() {
    if (pendingRows() == 0) return;
    // The view lays out every row again and grows its arrays of them: into
    // room on huge pages, it faults in 2 MB at a time rather than 4 KB.
    PrepareHeapGrowth();
    // Pending rows follow the shown ones, as a sort permutes only shown positions. With 100 shown
    // and 250 made, rows 100 to 249 are announced.
    beginInsertRows(QModelIndex(), shown, static_cast<int>(rows.size()) - 1);
    shown = static_cast<int>(rows.size());
    viewRowsHeld = std::max(viewRowsHeld, shown);
    // The new rows stand at the end in the order they came, whatever the sort before them was.
    sorted = {};
    endInsertRows();
}

// Estimates the bytes a fill will still take: for rows not yet made, for the view's growth past
// the most it has held, and for sort keys of all rows. With 1000 rows made, 600 held by the view
// and 500 to come, it counts 500 rows, 900 view rows and, if a sort follows, 1500 keys.
uint64_t LogListModel::bytesOwed(int rowsToCome, bool sortFollows) const {
    // A negative count would wrap to a huge number when made unsigned.
    const auto count = [](int n) { return static_cast<uint64_t>(std::max(n, 0)); };
    const int rowsAtEnd = static_cast<int>(rows.size()) + std::max(rowsToCome, 0);
    const uint64_t sortBytes = sortFollows ? count(rowsAtEnd) * kSortBytesPerRow : 0;
    return count(rowsToCome) * kRowBytes + count(rowsAtEnd - std::max(shown, viewRowsHeld)) * kViewBytesPerRow +
           sortBytes;
}

int LogListModel::sourceIndexOf(const StringC& name) {
    // Successive entries with the same source name need neither the conversion to QString nor the
    // search.
    if (lastSourceIndex >= 0 && lastSourceName == name) return lastSourceIndex;
    const QString text = QString::fromUtf8(name.CStr());
    auto found = std::find(sourceNames.begin(), sourceNames.end(), text);
    // Names are only added at the end during a fill, so the indexes stored in earlier rows stay
    // valid.
    if (found == sourceNames.end()) found = sourceNames.insert(found, text);
    lastSourceName = name;
    lastSourceIndex = static_cast<int>(found - sourceNames.begin());
    return lastSourceIndex;
}

const LogListModel::Label& LogListModel::label(Column kind, const LogListViewItem& row) const {
    const LabelTable& labels = table(kind);
    // Class labels go by the entry's type, those of other kinds by appType; a value without a
    // label gets the unknown one.
    const auto found = labels.known.find(kind == Column::Class ? row.type : row.appType);
    return found == labels.known.end() ? labels.unknown : found->second;
}

QString LogListModel::text(int row, int column) const {
    const LogListViewItem& item = this->item(row);
    switch (columns[column]) {
        case Column::Number:
            return QString::number(item.number);
        case Column::Partner:
            return QString::fromUtf8(item.partner);
        case Column::Timestamp: {
            DateTimeC time;
            time.SetTime(item.time);
            return QString::fromLatin1(time.ToString());
        }
        case Column::Source:
            return QString::fromUtf8(item.source);
        case Column::Event:
            return QString::fromUtf8(item.event);
        case Column::LogSource:
        case Column::Class:
            return label(columns[column], item).text;
        case Column::LogFile:
            return sourceNames[item.sourceIndex];
        default:
            return QString();
    }
}

QModelIndex LogListModel::index(int row, int column, const QModelIndex& parent) const {
    // Pending rows get no index either, so the view cannot reach a row before flush has announced
    // it.
    if (parent.isValid() || row < 0 || row >= shown || column < 0 || column >= static_cast<int>(columns.size()))
        return QModelIndex();
    return createIndex(row, column);
}

Qt::ItemFlags LogListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// Counts the shown rows only: Qt requires that the count changes between the begin and end calls,
// not at each append.
int LogListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown; }

int LogListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    if (role == Qt::DisplayRole) return text(index.row(), index.column());
    const Column kind = columns[index.column()];
    if (role == Qt::DecorationRole && (kind == Column::LogSource || kind == Column::Class)) {
        const QIcon& icon = label(kind, item(index.row())).icon;
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    return QVariant();
}

QVariant LogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers.size())
        return QVariant();
    return headers[section];
}

// Ranks the rows by a column whose texts come from a table. ofRow is indexed by the row's place in
// memory, not by its position in the list, and the ranks run from 0 to count - 1.
LogListModel::Ranks LogListModel::tableRanks(Column kind, SortStop& stop) const {
    Ranks ranks;
    ranks.ofRow.resize(shown);
    if (kind == Column::LogFile) {
        std::vector<int32_t> byText(sourceNames.size());
        std::iota(byText.begin(), byText.end(), 0);
        std::stable_sort(byText.begin(), byText.end(), [&](int a, int b) {
            stop.check();
            return sourceNames[a] < sourceNames[b];
        });
        std::vector<int32_t> rank(sourceNames.size());
        // Turns the sorted list of indexes around: names b, c, a sort as 2, 0, 1, which gives them
        // the ranks 1, 2, 0.
        for (size_t i = 0; i < byText.size(); ++i) rank[byText[i]] = static_cast<int32_t>(i);
        for (int row = 0; row < shown; ++row) {
            stop.check();
            ranks.ofRow[row] = rank[rows[row].sourceIndex];
        }
        ranks.count = static_cast<int32_t>(rank.size());
        return ranks;
    }
    // Few distinct values: rank each shown text once, then each value by its text.
    const LabelTable& labels = table(kind);
    std::map<QString, int32_t> rankOfText;
    for (const auto& [value, label] : labels.known) rankOfText.emplace(label.text, 0);
    rankOfText.emplace(labels.unknown.text, 0);
    // The map runs in text order, and values with equal texts share a rank: with 1 "Error", 2
    // "Alarm" and 3 "Error", the values 1 and 3 rank alike, after 2.
    for (auto& [text, rank] : rankOfText) rank = ranks.count++;
    std::map<int, int32_t> rankOfValue;
    for (const auto& [value, label] : labels.known) rankOfValue[value] = rankOfText[label.text];
    const int32_t unknown = rankOfText[labels.unknown.text];
    for (int row = 0; row < shown; ++row) {
        stop.check();
        const auto found = rankOfValue.find(kind == Column::Class ? rows[row].type : rows[row].appType);
        ranks.ofRow[row] = found == rankOfValue.end() ? unknown : found->second;
    }
    return ranks;
}

// The texts are met in the order the rows were made, which is the order of
// their memory; each distinct text is compared once.
LogListModel::Ranks LogListModel::textRanks(Column kind, SortStop& stop) const {
    TextRanks distinct;
    Ranks ranks;
    ranks.ofRow.resize(shown);
    std::array<const char*, 1024> batch;
    for (int first = 0; first < shown; first += static_cast<int>(batch.size())) {
        // The last batch may be short: 2500 rows go as 1024, 1024 and 452.
        const int count = std::min(static_cast<int>(batch.size()), shown - first);
        for (int i = 0; i < count; ++i) batch[i] = TextOfKind(rows[first + i], kind);
        distinct.add(batch.data(), count, &ranks.ofRow[first]);
        stop.check();
    }
    const std::vector<int32_t> rankOf = distinct.ranks(stop);
    // Until here ofRow holds the ids that add gave the texts; each is now replaced by the rank of
    // its text.
    for (int32_t& id : ranks.ofRow) id = rankOf[id];
    ranks.count = distinct.count();
    return ranks;
}

// In one counting pass: equal ranks keep the order of their positions in
// both directions.
LogListModel::Indexes LogListModel::orderByRank(const Ranks& ranks, bool ascending, SortStop& stop) const {
    const auto slot = [&](int position) {
        const int32_t rank = ranks.ofRow[rowAt[position]];
        // Mirroring the rank, rather than reversing the finished order, is what keeps equal rows
        // in place when descending.
        return ascending ? rank : ranks.count - 1 - rank;
    };
    std::vector<int32_t> next(static_cast<size_t>(ranks.count) + 1);
    for (int position = 0; position < shown; ++position) {
        stop.check();
        // Counted one slot further on, so that the sums below give where each rank starts. Ranks
        // 1, 0, 1 count as 0, 1, 2 and sum to 0, 1, 3: rank 0 starts at 0, rank 1 at 1, and the
        // order becomes 1, 0, 2.
        ++next[slot(position) + 1];
    }
    std::partial_sum(next.begin(), next.end(), next.begin());
    Indexes order(shown);
    for (int position = 0; position < shown; ++position) {
        stop.check();
        order[next[slot(position)]++] = position;
    }
    return order;
}

// Keys beside their positions, sorted in place: the position breaks ties.
LogListModel::Indexes LogListModel::orderByTime(bool ascending, SortStop& stop) const {
    std::vector<TimeKey> keyed(shown);
    for (int i = 0; i < shown; ++i) keyed[i] = {item(i).time, i};
    std::sort(keyed.begin(), keyed.end(), [ascending, &stop](const TimeKey& a, const TimeKey& b) {
        stop.check();
        if (a.time != b.time) return ascending ? a.time < b.time : b.time < a.time;
        // std::sort is not stable by itself; with the position compared, no two keys are equal and
        // the result is that of a stable sort.
        return a.position < b.position;
    });
    Indexes order(shown);
    for (int i = 0; i < shown; ++i) order[i] = keyed[i].position;
    return order;
}

LogListModel::Indexes LogListModel::orderByCompare(Column kind, bool ascending, SortStop& stop) const {
    Indexes order(shown);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        stop.check();
        // Descending swaps the operands instead of negating the result: a negated "less" would
        // hold for equal rows, which breaks the sort's rule for comparisons.
        return ascending ? item(a).compare(item(b), kind) < 0 : item(b).compare(item(a), kind) < 0;
    });
    return order;
}

// Also true for an empty list or a column out of range, where there is nothing to sort. Callers
// ask this first, which keeps a bad column from sortOrder, where it is used unchecked.
bool LogListModel::sortedBy(int column, Qt::SortOrder order) const {
    // A stable sort of rows sorted so already would leave every row where it is.
    return shown == 0 || column < 0 || column >= static_cast<int>(columns.size()) ||
           (sorted.column == column && sorted.order == order);
}

// Finds the order without applying it: element i is the present position of the row that is to
// stand at i. LogJobRunner calls it on a thread aside, so rows, labels and columns must not change
// until it returns.
std::optional<LogListModel::Indexes> LogListModel::sortOrder(int column, Qt::SortOrder order, SortStop& stop) const {
    const Column kind = columns[column];
    const bool ascending = order == Qt::AscendingOrder;
    try {
        if (kind == Column::LogSource || kind == Column::Class || kind == Column::LogFile)
            return orderByRank(tableRanks(kind, stop), ascending, stop);
        if (kind == Column::Partner || kind == Column::Source || kind == Column::Event)
            return orderByRank(textRanks(kind, stop), ascending, stop);
        if (kind == Column::Timestamp) return orderByTime(ascending, stop);
        return orderByCompare(kind, ascending, stop);
    } catch (const SortStop::Stopped&) {
        return std::nullopt;
    }
}

// The order must come from the list as it stands now, since its positions refer to the present
// rowAt. It signals the views, so it belongs on their thread.
void LogListModel::applySort(const Indexes& order, int column, Qt::SortOrder sortOrder) {
    reorder(order);
    sorted = {column, sortOrder};
    ReturnFreeHeap();  // the sort's keys
}

void LogListModel::sort(int column, Qt::SortOrder order) {
    if (sortedBy(column, order)) return;
    PrepareHeapGrowth();  // the sort's keys
    SortStop never;
    // Nothing requests this stop, so sortOrder returns an order and the optional can be read
    // unchecked.
    applySort(*sortOrder(column, order, never), column, order);
}

// Moves the indexes in rowAt and leaves the rows where they are, then carries Qt's persistent
// indexes along.
void LogListModel::reorder(const Indexes& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // A copy, because writing in place would overwrite indexes still to be read. With rowAt 2, 0,
    // 1 and the order 1, 2, 0, moved becomes 0, 1, 2.
    Indexes moved(order.size());
    for (size_t i = 0; i < order.size(); ++i) moved[i] = rowAt[order[i]];
    // The order covers the shown rows only; the indexes of pending rows beyond it stay untouched.
    std::copy(moved.begin(), moved.end(), rowAt.begin());

    // Read after the signal above, since views may make persistent indexes in answer to it, for
    // the selection for instance.
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        std::vector<int32_t> newRow(order.size());
        // The inverse of order, from old position to new: with the order 1, 2, 0, the old row 0 is
        // now row 2.
        for (size_t i = 0; i < order.size(); ++i) newRow[order[i]] = static_cast<int32_t>(i);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before) after.append(this->index(newRow[index.row()], index.column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
