/*
 * Builds list rows that carry a kind, a set name and a parameter name, and orders them by kind
 * first and text second.
 */
#include "viewerlib/UPListViewItem.h"

#include <QHeaderView>
#include <QTreeWidget>

// Qt keeps item types below UserType for itself, so the kind is added to it.
UPListViewItem::UPListViewItem(QTreeWidget* list, int kind) : QTreeWidgetItem(list, UserType + kind), kind_(kind) {}

UPListViewItem::UPListViewItem(QTreeWidgetItem* parent, int kind)
    : QTreeWidgetItem(parent, UserType + kind), kind_(kind) {}

void UPListViewItem::setParamSet(const QString& set) {
    // An empty text that is not null does replace the old one.
    if (!set.isNull()) set_ = set;
}

void UPListViewItem::setParamName(const QString& name) {
    if (!name.isNull()) name_ = name;
}

// A descending sort asks other < this, so the kinds compare the other way
// round there to keep their order.
bool UPListViewItem::operator<(const QTreeWidgetItem& other) const {
    const QTreeWidget* list = treeWidget();
    const int column = list ? list->sortColumn() : 0;
    const auto* row = dynamic_cast<const UPListViewItem*>(&other);
    if (row != nullptr && row->kind_ != kind_) {
        const bool ascending = list == nullptr || list->header()->sortIndicatorOrder() == Qt::AscendingOrder;
        // Ascending, a set (2) is less than a parameter (0) because 2 > 0, which puts it first.
        return ascending ? kind_ > row->kind_ : kind_ < row->kind_;
    }
    return text(column) < other.text(column);
}
