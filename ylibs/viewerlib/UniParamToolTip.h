#pragma once

#include <QObject>

class QPoint;
class QTreeWidget;

// Shows a parameter row's tool-tip text over that row. The text comes from
// the database and is shown as plain text.
class UniParamToolTip : public QObject {
public:
    // Watches the list's viewport for tool-tip requests.
    explicit UniParamToolTip(QTreeWidget* list);

    void maybeTip(const QPoint& position, const QPoint& globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* list_;
    QObject* viewport_;
};
