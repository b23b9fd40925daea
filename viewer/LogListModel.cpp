#include "LogListModel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

#include "foundation/DateTimeC.h"
#include "sources/LogEntry.h"

namespace {

// A row with 8 bytes of its text from the offset being sorted on; packed, as a
// million of them are made at once.
struct [[gnu::packed]] TextKey {
    uint64_t chunk;  // big-endian, 0 past the end of the text: compares as strcmp does
    int32_t row;
};

struct [[gnu::packed]] TimeKey {
    time_t time;
    int32_t row;
};

// Texts at least this long in common are left to strcmp: few rows get so far.
constexpr size_t kChunkedBytes = 64;

// The text runs at least offset bytes.
uint64_t Chunk(const char* text, size_t offset) {
    uint64_t chunk = 0;
    for (int i = 0; i < 8; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[offset + i]);
        chunk = chunk << 8 | c;
        if (c == 0) return chunk << 8 * (7 - i);
    }
    return chunk;
}

// keys[begin, end) agree on their first offset bytes; equal texts keep the
// order of their rows.
struct Run {
    size_t begin, end, offset;
};

// Whether keys[begin, end) are one shared text, which needs no more sorting;
// the ends are looked at first, so that most runs cost two reads.
template <typename TextOf>
bool OneText(const std::vector<TextKey>& keys, size_t begin, size_t end, TextOf textOf) {
    const char* text = textOf(keys[begin].row);
    if (textOf(keys[end - 1].row) != text) return false;
    for (size_t i = begin + 1; i + 1 < end; ++i)
        if (textOf(keys[i].row) != text) return false;
    return true;
}

template <typename TextOf>
void SortRun(std::vector<TextKey>& keys, const Run& run, bool ascending, TextOf textOf, std::vector<Run>& more) {
    const auto first = keys.begin() + static_cast<ptrdiff_t>(run.begin);
    const auto last = keys.begin() + static_cast<ptrdiff_t>(run.end);
    if (run.offset >= kChunkedBytes) {
        std::sort(first, last, [&](const TextKey& a, const TextKey& b) {
            const int order = std::strcmp(textOf(a.row) + run.offset, textOf(b.row) + run.offset);
            return order != 0 ? (ascending ? order < 0 : order > 0) : a.row < b.row;
        });
        return;
    }
    for (auto key = first; key != last; ++key) key->chunk = Chunk(textOf(key->row), run.offset);
    // Rows that share these 8 bytes too (the start of a table's text) stay in
    // the order of their rows: on to the next 8.
    const uint64_t chunk = first->chunk;
    if (std::all_of(first, last, [chunk](const TextKey& key) { return key.chunk == chunk; })) {
        if ((chunk & 0xFF) != 0 && !OneText(keys, run.begin, run.end, textOf))
            more.push_back({run.begin, run.end, run.offset + 8});
        return;
    }
    std::sort(first, last, [ascending](const TextKey& a, const TextKey& b) {
        if (a.chunk != b.chunk) return ascending ? a.chunk < b.chunk : b.chunk < a.chunk;
        return a.row < b.row;
    });
    for (size_t at = run.begin; at < run.end;) {
        size_t next = at + 1;
        while (next < run.end && keys[next].chunk == keys[at].chunk) ++next;
        if (next - at > 1 && (keys[at].chunk & 0xFF) != 0 && !OneText(keys, at, next, textOf))
            more.push_back({at, next, run.offset + 8});
        at = next;
    }
}

// Rows by their texts (one for each row, taken and freed), 8 bytes at a time:
// the comparisons read the keys, and the texts are read once for each 8 bytes
// that rows have in common.
std::vector<int32_t> OrderByText(std::vector<const char*> texts, bool ascending) {
    std::vector<TextKey> keys(texts.size());
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = {0, static_cast<int32_t>(i)};
    const auto textOf = [&texts](int32_t row) { return texts[row]; };
    std::vector<Run> runs{{0, keys.size(), 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        SortRun(keys, run, ascending, textOf, runs);
    }
    texts = {};
    std::vector<int32_t> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].row;
    return order;
}

std::vector<int32_t> Ascending(int count) {
    std::vector<int32_t> positions(static_cast<size_t>(count));
    std::iota(positions.begin(), positions.end(), 0);
    return positions;
}

const char* TextOfKind(const LogListViewItem& row, LogListViewItem::Column kind) {
    const char* text = kind == LogListViewItem::Partner ? row.partner
                       : kind == LogListViewItem::Source ? row.source
                                                         : row.event;
    return text ? text : "";
}

}  // namespace

LogListModel::LogListModel(QObject* parent) : QAbstractTableModel(parent) {}

int LogListModel::addColumn(const QString& header, Column kind) {
    const int position = static_cast<int>(columns.size());
    beginInsertColumns(QModelIndex(), position, position);
    columns.push_back(kind);
    headers.append(header);
    endInsertColumns();
    return position;
}

void LogListModel::removeColumns() {
    if (columns.empty()) return;
    beginRemoveColumns(QModelIndex(), 0, static_cast<int>(columns.size()) - 1);
    columns.clear();
    headers.clear();
    endRemoveColumns();
}

void LogListModel::setLabel(Column kind, int value, const QString& text, const QIcon& icon) {
    table(kind).known[value] = Label{text, icon};
}

void LogListModel::setUnknownLabel(Column kind, const QString& text) { table(kind).unknown.text = text; }

void LogListModel::clear() {
    beginResetModel();
    rows.clear();
    rows.shrink_to_fit();
    shown = 0;
    texts.clear();
    sourceNames.clear();
    lastSourceIndex = -1;
    endResetModel();
}

void LogListModel::append(const LogEntry& entry, const StringC& sourceName) {
    rows.emplace_back(entry, static_cast<int>(rows.size()) + 1, sourceIndexOf(sourceName), texts);
}

void LogListModel::reserve(int moreRows) { rows.reserve(rows.size() + moreRows); }

void LogListModel::flush() {
    if (pendingRows() == 0) return;
    beginInsertRows(QModelIndex(), shown, static_cast<int>(rows.size()) - 1);
    shown = static_cast<int>(rows.size());
    endInsertRows();
}

int LogListModel::sourceIndexOf(const StringC& name) {
    if (lastSourceIndex >= 0 && lastSourceName == name) return lastSourceIndex;
    const QString text = QString::fromUtf8(name.CStr());
    auto found = std::find(sourceNames.begin(), sourceNames.end(), text);
    if (found == sourceNames.end()) found = sourceNames.insert(found, text);
    lastSourceName = name;
    lastSourceIndex = static_cast<int>(found - sourceNames.begin());
    return lastSourceIndex;
}

const LogListModel::Label& LogListModel::label(Column kind, const LogListViewItem& row) const {
    const LabelTable& labels = table(kind);
    const auto found = labels.known.find(kind == Column::Class ? row.type : row.appType);
    return found == labels.known.end() ? labels.unknown : found->second;
}

QString LogListModel::text(int row, int column) const {
    const LogListViewItem& item = rows[row];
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

int LogListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown; }

int LogListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    if (role == Qt::DisplayRole) return text(index.row(), index.column());
    const Column kind = columns[index.column()];
    if (role == Qt::DecorationRole && (kind == Column::LogSource || kind == Column::Class)) {
        const QIcon& icon = label(kind, rows[index.row()]).icon;
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    return QVariant();
}

QVariant LogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers.size())
        return QVariant();
    return headers[section];
}

std::vector<int> LogListModel::tableKeys(Column kind) const {
    std::vector<int> keys(shown);
    if (kind == Column::LogFile) {
        std::vector<int> rank(sourceNames.size());
        std::vector<int> byText(sourceNames.size());
        std::iota(byText.begin(), byText.end(), 0);
        std::stable_sort(byText.begin(), byText.end(), [&](int a, int b) { return sourceNames[a] < sourceNames[b]; });
        for (size_t i = 0; i < byText.size(); ++i) rank[byText[i]] = static_cast<int>(i);
        for (int i = 0; i < shown; ++i) keys[i] = rank[rows[i].sourceIndex];
        return keys;
    }
    // Few distinct values: rank each shown text once.
    std::map<QString, int> rank;
    for (const auto& [value, entry] : table(kind).known) rank.emplace(entry.text, 0);
    rank.emplace(table(kind).unknown.text, 0);
    int next = 0;
    for (auto& [text, position] : rank) position = next++;
    for (int i = 0; i < shown; ++i) keys[i] = rank[label(kind, rows[i]).text];
    return keys;
}

void LogListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= static_cast<int>(columns.size()) || shown == 0) return;
    const Column kind = columns[column];
    // Made by the branch that needs it: a million rows' worth of memory each.
    std::vector<int32_t> positions;
    const bool ascending = order == Qt::AscendingOrder;
    if (kind == Column::LogSource || kind == Column::Class || kind == Column::LogFile) {
        const std::vector<int> keys = tableKeys(kind);
        positions = Ascending(shown);
        std::stable_sort(positions.begin(), positions.end(),
                         [&](int32_t a, int32_t b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
    } else if (kind == Column::Timestamp) {
        // Keys beside their positions, sorted in place: the position breaks ties.
        std::vector<TimeKey> keyed(shown);
        for (int i = 0; i < shown; ++i) keyed[i] = {rows[i].time, i};
        std::sort(keyed.begin(), keyed.end(), [ascending](const TimeKey& a, const TimeKey& b) {
            if (a.time != b.time) return ascending ? a.time < b.time : b.time < a.time;
            return a.row < b.row;
        });
        positions.resize(shown);
        for (int i = 0; i < shown; ++i) positions[i] = keyed[i].row;
    } else if (kind == Column::Partner || kind == Column::Source || kind == Column::Event) {
        std::vector<const char*> texts(shown);
        for (int i = 0; i < shown; ++i) texts[i] = TextOfKind(rows[i], kind);
        positions = OrderByText(std::move(texts), ascending);
    } else {
        positions = Ascending(shown);
        std::stable_sort(positions.begin(), positions.end(), [&](int32_t a, int32_t b) {
            return ascending ? rows[a].compare(rows[b], kind) < 0 : rows[b].compare(rows[a], kind) < 0;
        });
    }
    reorder(positions);
}

void LogListModel::reorder(const std::vector<int32_t>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // In place, cycle by cycle: a second copy of a million rows would double their memory.
    std::vector<bool> placed(order.size());
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start]) continue;
        const LogListViewItem first = rows[start];
        size_t at = start;
        while (static_cast<size_t>(order[at]) != start) {
            rows[at] = rows[order[at]];
            placed[at] = true;
            at = order[at];
        }
        rows[at] = first;
        placed[at] = true;
    }

    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        std::vector<int32_t> newRow(order.size());
        for (size_t i = 0; i < order.size(); ++i) newRow[order[i]] = static_cast<int32_t>(i);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before) after.append(this->index(newRow[index.row()], index.column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
