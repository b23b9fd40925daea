/*
 * Checks how BoxText shortens text: up to 300 characters a line and 40 lines come back unchanged,
 * a longer line loses its middle, a longer text loses the lines before its last nine, and an
 * ellipsis marks the gap. The tests build their oversized input at run time, then split or search
 * the result around the ellipsis.
 */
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
    // 200 characters, the ellipsis and the last 99 make up the 300.
    EXPECT_EQ(lines[0].indexOf(kEllipsis), 200);
    EXPECT_TRUE(lines[0].endsWith("aaa/end.log."));
    EXPECT_EQ(lines[1], " Do you want to continue?");
}

TEST(BoxText, ManyLinesKeepTheFirstAndTheLast) {
    const QStringList lines = BoxText(Numbered(1'000'000)).split('\n');
    ASSERT_EQ(lines.size(), 40);
    EXPECT_EQ(lines.mid(0, 30), Numbered(30).split('\n'));
    EXPECT_EQ(lines[30], kEllipsis);
    // 30 first lines, the ellipsis and 9 last lines fill the 40, so the tail starts at 1000000 - 8
    // = 999992.
    EXPECT_EQ(lines[31], "999992");
    EXPECT_EQ(lines[39], "1000000");
}

// A cut falls between graphemes: no half of a surrogate pair and no accent
// without its letter stands next to the "…".
TEST(BoxText, ACutKeepsGraphemesWhole) {
    const QString graphemes[] = {
        QString::fromUtf8("\xF0\x9F\x98\x80"),           // one character, two UTF-16 units
        QString::fromUtf8("e\xCC\x81"),                   // "e" and a combining acute accent
        QString::fromUtf8("a\xCC\x8A\xCC\xB1"),           // "a" and two combining marks
    };
    for (const QString& grapheme : graphemes) {
        // The leading x's shift the graphemes against a cut at 200: two-unit graphemes have a
        // boundary there at shifts 0 and 2 but not at 1, three-unit ones only at shift 2.
        for (int shift : {0, 1, 2}) {
            const QString cut = BoxText(QString(shift, 'x') + grapheme.repeated(400));
            const qsizetype ellipsis = cut.indexOf(kEllipsis);
            ASSERT_GT(ellipsis, 0);
            EXPECT_TRUE(cut.left(ellipsis).endsWith(grapheme)) << cut.toStdString();
            EXPECT_TRUE(cut.mid(ellipsis + 1).startsWith(grapheme)) << cut.toStdString();
            EXPECT_LE(cut.size(), 300);
        }
    }
}

}  // namespace
