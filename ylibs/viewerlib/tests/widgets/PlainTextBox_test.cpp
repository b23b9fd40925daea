#include "viewerlib/PlainTextBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "WidestLine.h"
#include "viewerlib/BoxText.h"

namespace {

const QChar kEllipsis(0x2026);
const QChar kBreak(0x200B);

// The box as the user sees it: shown, so that it has sized itself.
struct ShownBox {
    explicit ShownBox(const QString& text) : box(QMessageBox::Critical, "Error", text, QMessageBox::Ok) {
        box.show();
        QApplication::processEvents();
    }
    const QLabel& label() const { return viewertest::BoxLabel(box); }
    PlainTextBox box;
};

// Qt wraps only where a line may break: a long name without blanks would run
// past the box's edge, and its cut with it.
TEST(PlainTextBox, ALongRunWithoutBlanksWrapsInsideTheBoxWithItsCut) {
    const QString accented = QString::fromUtf8("e\xCC\x81");  // "e" and a combining acute accent
    for (const QString& text : {"Error: " + QString(1000, 'x') + "\nDo you want to continue?",
                                "Error: " + QString(290, 'W'), accented.repeated(400)}) {
        const ShownBox shown(text);
        const QLabel& label = shown.label();
        EXPECT_LE(viewertest::WidestLine(label), label.contentsRect().width()) << text.size();
        EXPECT_EQ(QString(label.text()).remove(kBreak), BoxText(text)) << text.size();
        // A place to wrap never parts a letter from its accent.
        EXPECT_FALSE(label.text().contains(QString(kBreak) + accented.right(1))) << text.size();
    }
    EXPECT_TRUE(ShownBox("Error: " + QString(1000, 'x')).label().text().contains(kEllipsis));
}

// Text that wraps where it stands is shown as it is.
TEST(PlainTextBox, TextThatWrapsByItselfIsLeftAsItIs) {
    QString path;
    for (int i = 0; i < 8; ++i) path += "/folder-" + QString::number(i) + "-of-a-long-path";
    for (const QString& text : {QString("Error: \"/tmp/a b.log\"\r\n Do you want to continue?"),
                                "Error opening file: \"" + path + "\". No such file or directory",
                                QString(40, 'x')}) {
        const ShownBox shown(text);
        EXPECT_EQ(shown.box.text().toStdString(), text.toStdString());
        EXPECT_LE(viewertest::WidestLine(shown.label()), shown.label().contentsRect().width());
    }
}

}  // namespace
