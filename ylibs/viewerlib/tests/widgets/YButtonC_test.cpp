#include "viewerlib/YButtonC.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "TestEnvironment.h"

namespace {

TEST(YButtonCTest, ObjectNameCarriesTheStylePrefix) {
    EXPECT_EQ(YButtonC(nullptr, "okBtn").objectName(), "YStyleokBtn");
    EXPECT_EQ(YButtonC(nullptr, nullptr).objectName(), "YStyle");
}

TEST(YButtonCTest, SizeIsFixedWhateverTheLabel) {
    YButtonC button(nullptr, "b");
    button.setText("A");
    const QSize size = button.size();
    EXPECT_EQ(button.minimumSize(), button.maximumSize());
    button.setText("A MUCH LONGER LABEL THAN EVER FITS");
    button.setFont(QFont("Serif", 40));
    EXPECT_EQ(button.size(), size);
    EXPECT_EQ(button.maximumSize(), size);
}

TEST(YButtonCTest, LabelIsUpperCasedWithLineBreaksAndFallsBackToThePictureName) {
    struct Case {
        const char* picture;  // set first, null for none
        const char* text;
        bool standardSize;
        const char* label;
    };
    const Case cases[] = {
        {nullptr, "two\\nlines", true, "TWO\nLINES"},
        {"&cancel", "", true, "&CANCEL"},
        {"&ok", nullptr, true, "&OK"},  // a button without text shows its picture's name
        {nullptr, "ignored", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        YButtonC button(nullptr, "b");
        button.setProperty("standard_size", c.standardSize);
        if (c.picture) button.setProperty("picture_name", c.picture);
        if (c.text) button.setText(c.text);
        EXPECT_EQ(button.text(), c.label);
    }
}

TEST(YButtonCTest, PicturesComeFromTheBitmapFolderAndTheOffPictureStandsInForNa) {
    const QString folder = QString::fromStdString(viewertest::TestFolder()) + "/pictures";
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage(4, 4, QImage::Format_RGB32).save(folder + "/save_on.bmp");
    QImage(6, 6, QImage::Format_RGB32).save(folder + "/save_off.bmp");
    QImage(8, 8, QImage::Format_RGB32).save(folder + "/quit_off.bmp");
    QImage(9, 9, QImage::Format_RGB32).save(folder + "/quit_na.bmp");
    YButtonBitmapFolder = folder;

    YButtonC save(nullptr, "save");
    save.setPictureName("save");
    EXPECT_EQ(save.property("pix_on").value<QPixmap>().size(), QSize(4, 4));
    EXPECT_EQ(save.property("pix_na").value<QPixmap>().size(), QSize(6, 6));
    EXPECT_TRUE(save.property("pix_mask").value<QPixmap>().isNull());

    YButtonC quit(nullptr, "quit");
    quit.setPictureName("quit");
    EXPECT_TRUE(quit.pixOn().isNull());
    EXPECT_EQ(quit.pixNa().size(), QSize(9, 9));
    quit.setPictureName("");
    EXPECT_EQ(quit.pictureName(), "quit");

    YButtonBitmapFolder.clear();
}

}  // namespace
