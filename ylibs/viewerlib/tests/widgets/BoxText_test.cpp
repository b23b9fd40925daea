#include "viewerlib/BoxText.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

const QString kEllipsis = QString(QChar(0x2026));

QString Numbered(int lines) {
    QStringList texts;
    for (int i = 1; i <= lines; ++i) texts << QString::number(i);
    return texts.join('\n');
}

TEST(BoxText, TextsAScreenCanShowStayAsTheyAre) {
    const QString line300 = QString(300, 'x');
    for (const QString& text : {QString(), QString("Error: \"/tmp/a b.log\"\r\n Do you want to continue?"), line300,
                                Numbered(40)}) {
        EXPECT_EQ(BoxText(text), text) << text.size();
    }
}

TEST(BoxText, ALongLineKeepsItsStartAndEnd) {
    const QString path = "/start" + QString(10 << 20, 'a') + "/end.log";
    const QStringList lines = BoxText("Source: " + path + ".\n Do you want to continue?").split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 300);
    EXPECT_TRUE(lines[0].startsWith("Source: /start"));
    EXPECT_EQ(lines[0].indexOf(kEllipsis), 200);
    EXPECT_TRUE(lines[0].endsWith("aaa/end.log."));
    EXPECT_EQ(lines[1], " Do you want to continue?");
}

TEST(BoxText, ManyLinesKeepTheFirstAndTheLast) {
    const QStringList lines = BoxText(Numbered(1'000'000)).split('\n');
    ASSERT_EQ(lines.size(), 40);
    EXPECT_EQ(lines.mid(0, 30), Numbered(30).split('\n'));
    EXPECT_EQ(lines[30], kEllipsis);
    EXPECT_EQ(lines[31], "999992");
    EXPECT_EQ(lines[39], "1000000");
}

// A cut never leaves half of a character outside the Basic Multilingual Plane.
TEST(BoxText, ACutKeepsSurrogatePairsWhole) {
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
    for (int shift : {0, 1}) {
        const QString cut = BoxText(QString(shift, 'x') + pair.repeated(400));
        EXPECT_TRUE(QString(cut).remove(kEllipsis).isValidUtf16()) << shift;
        EXPECT_FALSE(cut.contains(pair.left(1) + kEllipsis)) << shift;
        EXPECT_FALSE(cut.contains(kEllipsis + pair.right(1))) << shift;
    }
}

}  // namespace
