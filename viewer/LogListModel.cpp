#include "LogListModel.h"

#include <algorithm>
#include <numeric>

#include "foundation/DateTimeC.h"
#include "sources/LogEntry.h"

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
    std::vector<int32_t> positions(shown);
    std::iota(positions.begin(), positions.end(), 0);
    const bool ascending = order == Qt::AscendingOrder;
    if (kind == Column::LogSource || kind == Column::Class || kind == Column::LogFile) {
        const std::vector<int> keys = tableKeys(kind);
        std::stable_sort(positions.begin(), positions.end(),
                         [&](int32_t a, int32_t b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
    } else if (kind == Column::Timestamp) {
        // Keys beside their positions: the comparisons stay in one array.
        std::vector<std::pair<time_t, int32_t>> keyed(shown);
        for (int i = 0; i < shown; ++i) keyed[i] = {rows[i].time, i};
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
            return ascending ? a.first < b.first : b.first < a.first;
        });
        for (int i = 0; i < shown; ++i) positions[i] = keyed[i].second;
    } else {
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
