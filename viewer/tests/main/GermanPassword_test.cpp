// The German program asks for a password that cannot be read: the box, the
// field and its hint say one word, and the whole hint shows.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <filesystem>
#include <fstream>
#include <memory>

#include "MainWindow.h"
#include "ModalAnswerer.h"
#include "TelTestMain.h"
#include "app/TELApp.h"
#include "params/UniParamsDbC.h"
#include "storage/PasswordCipher.h"
#include "storage/SessionsDb.h"

namespace {

// The room a line edit gives its text, as it paints it.
class TextRoom : public QLineEdit {
public:
    // Width in pixels left for the text of a line edit, found the way the widget lays itself out:
    // the style's contents rectangle, less the edit's own text margins and the fixed gap on both
    // sides. Contents 200 wide with no text margins give 200 - 2 * 2 = 196.
    static int Of(const QLineEdit& edit) {
        // initStyleOption is protected in QLineEdit. Naming it through the derived class yields a
        // pointer to a QLineEdit member, which can then be called on an edit that is not a
        // TextRoom, without a cast.
        QStyleOptionFrame option;
        (edit.*(&TextRoom::initStyleOption))(&option);
        const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
        return contents.marginsRemoved(edit.textMargins()).width() - 2 * kTextMargin;
    }

private:
    static constexpr int kTextMargin = 2;  // Qt's own margin on each side of the text
};

TEST(GermanPassword, TheBoxTheFieldAndTheWholeHintSayKennwort) {
    teltest::App().init();
    ASSERT_TRUE(TELApp::settingsDatabase()->SetCurrentIntegerParameter("CHOOSE_LANGUAGE", 2));
    const std::string log = teltest::TestFolder() + "/night.log";
    std::ofstream(log) << "20160314,09:05:33,HOSTA,1,2,3,HSES     +,GUEST1\n";
    SessionData session;
    SessionData::append(session.fileSources, log.c_str());
    SessionData::append(session.odbcSources, "odbc://nowhere?user=reader&pass=old");
    ASSERT_TRUE(TELApp::sessionsDb()->addSession("night", session));
    // The session was stored while the key file was in place; removing the file afterwards is what
    // makes the stored password unreadable. The second init then runs with the key gone and the
    // language set to 2, before the window is built.
    std::filesystem::remove(PasswordCipher::defaultKeyFile().CStr());
    teltest::App().init();
    auto window = std::make_unique<MainWindow>(nullptr, "Main Window", Qt::Window, true);
    TELApp::setMainWidget(window.get());

    QString label, hint;
    int hintWidth = 0, room = 0;
    bool fieldInside = false;
    viewertest::ModalAnswerer answerer;
    // Both answers are queued before openSession, which returns after the message box and the
    // session dialog have closed. The dialog's values are copied out while it is open and compared
    // afterwards.
    answerer.Next().Press("OK");
    answerer.Next()
        .Do([&](QWidget* dialog) {
            auto* pass = dialog->findChild<QLineEdit*>("odbcPass");
            label = dialog->findChild<QLabel*>("textLabel2")->text();
            hint = pass->placeholderText();
            hintWidth = pass->fontMetrics().horizontalAdvance(hint);
            room = TextRoom::Of(*pass);
            fieldInside = dialog->rect().contains(QRect(pass->mapTo(dialog, QPoint(0, 0)), pass->size()));
        })
        .Press("exitBtn");
    window->openSession("night");
    ASSERT_EQ(answerer.Records().size(), 2u);
    EXPECT_EQ(answerer.Records()[0].title, "Kennwort");
    EXPECT_EQ(label, "Kennwort");
    EXPECT_EQ(hint, "Das gespeicherte Kennwort ist nicht lesbar");
    EXPECT_TRUE(answerer.Records()[0].text.startsWith("Das gespeicherte Kennwort der ODBC-Quelle nowhere"));
    EXPECT_LE(hintWidth, room);
    EXPECT_TRUE(fieldInside);
    // The language is kept in the settings database and outlasts this test, so it is put back to 1
    // once the window is gone.
    window.reset();
    ASSERT_TRUE(TELApp::settingsDatabase()->SetCurrentIntegerParameter("CHOOSE_LANGUAGE", 1));
}

}  // namespace
