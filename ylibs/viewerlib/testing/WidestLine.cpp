#include "WidestLine.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace viewertest {

double WidestLine(const QLabel& label) {
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    double widest = 0;
    for (const QString& paragraph : label.text().split('\n')) {
        QTextLayout layout(paragraph, label.font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label.contentsRect().width());
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
    }
    return widest;
}

const QLabel& BoxLabel(const QMessageBox& box) { return *box.findChild<QLabel*>("qt_msgbox_label"); }

}  // namespace viewertest
