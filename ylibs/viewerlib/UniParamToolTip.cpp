#include "viewerlib/UniParamToolTip.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>

#include "viewerlib/UPListViewItem.h"

UniParamToolTip::UniParamToolTip(QTreeWidget* list) : QObject(list), list_(list), viewport_(list->viewport()) {
    viewport_->installEventFilter(this);
}

// The viewport's last events come while the list is half destroyed, so the
// list itself is asked nothing here but for a tool tip.
bool UniParamToolTip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || watched != viewport_) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    maybeTip(help->pos(), help->globalPos());
    return true;
}

void UniParamToolTip::maybeTip(const QPoint& position, const QPoint& globalPosition) {
    auto* row = dynamic_cast<UPListViewItem*>(list_->itemAt(position));
    if (row == nullptr || row->tip().isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(globalPosition, Qt::convertFromPlainText(row->tip()), list_->viewport(),
                       list_->visualItemRect(row));
}
