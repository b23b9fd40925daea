// The main window over a real TELApp: its Source and Window menus, its
// shortcuts and dialogs, and the log windows it opens.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "JobFibers.h"
#include "LogListModel.h"
#include "LogListView.h"
#include "LogMDI.h"
#include "MainWindow.h"
#include "ModalAnswerer.h"
#include "TelTestMain.h"
#include "app/TELApp.h"
#include "app/TelSettings.h"
#include "dbaccess/odbc/tests/OdbcTestSources.h"
#include "params/UniParamsDbC.h"
#include "sources/tests/TavoTestData.h"
#include "storage/SessionData.h"
#include "storage/PasswordCipher.h"
#include "storage/SessionsDb.h"

namespace {

using Texts = std::vector<QString>;

// Gives each test an empty session store, autoload switched off, a log folder and a fresh main
// window, while the application itself is set up once for the suite. Tests fill the store with
// AddSession, act through menus, shortcuts or openSession, and read the result from Frames() and
// from what a ModalAnswerer recorded.
class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { teltest::App().init(); }

    // Sessions and the autoload setting live in databases that outlast a test, so they are reset
    // before the window is built, not after the previous test, which may have stopped at an
    // ASSERT.
    void SetUp() override {
        ClearSessions();
        SetAutoload(false);
        std::filesystem::create_directories(LogFolder());
        window = std::make_unique<MainWindow>(nullptr, "Main Window", Qt::Window, true);
        TELApp::setMainWidget(window.get());
    }
    void TearDown() override {
        // The window goes first, and the log windows inside it, so that the files are deleted
        // after their readers.
        window.reset();
        std::filesystem::remove_all(LogFolder());
    }

    static std::string LogFolder() { return teltest::TestFolder() + "/logs"; }

    static void ClearSessions() {
        PagedArrayC<StringC> names;
        ASSERT_TRUE(TELApp::sessionsDb()->listSessions(names));
        // NextUsed(-1) gives the first used index and a negative result ends the walk. The names
        // were listed beforehand, so deleting sessions from the database does not disturb the
        // loop.
        for (int i = names.NextUsed(-1); i >= 0; i = names.NextUsed(i))
            ASSERT_TRUE(TELApp::sessionsDb()->deleteSession(*names.Get(i)));
    }

    // Writes the setting to the database and then has the settings object read it again; without
    // the second step the program would go on with the value it had loaded before.
    static void SetAutoload(bool on) {
        ASSERT_TRUE(TELApp::settingsDatabase()->SetCurrentIntegerParameter("AUTOLOAD_DEFAULT_SESSION", on ? 1 : 0));
        TELApp::settings()->readConfiguration();
    }

    // A session of one log file of one entry; an empty file name gives a missing file.
    static void AddSession(const char* name, const std::string& file, const char* host = "HOSTA") {
        SessionData session;
        const std::string path = LogFolder() + "/" + (file.empty() ? "missing.log" : file);
        // The temporary stream is closed at the end of this statement, so the line is on disk
        // before a session reads it. With an empty name nothing is written, yet the session is
        // still stored with the path of missing.log.
        if (!file.empty()) std::ofstream(path) << "20160314,09:05:33," << host << ",1,2,3,HSES     +,GUEST1\n";
        SessionData::append(session.fileSources, path.c_str());
        ASSERT_TRUE(TELApp::sessionsDb()->addSession(name, session));
    }

    // Menus are found by position, and positions shift: index 0 is Source, but index 3 is Window
    // while a log window exists and Help when none does, because Log Entries is inserted at 2.
    QMenu* BarMenu(int index) const { return window->menuBar()->actions().at(index)->menu(); }

    Texts BarTexts() const {
        Texts texts;
        for (QAction* action : window->menuBar()->actions()) texts.push_back(action->text());
        return texts;
    }

    // Opens the menu's contents as the menu bar would; separators read "-".
    static Texts Items(QMenu* menu) {
        // The signal makes the menu fill itself without popping up, which would block the test.
        // Some tests call Items for this effect alone.
        emit menu->aboutToShow();
        Texts texts;
        for (QAction* action : menu->actions()) texts.push_back(action->isSeparator() ? "-" : action->text());
        return texts;
    }

    // Compares the raw text, ampersands included, so "E&xit" and "E&&xit" are different items. The
    // first match wins; nullptr means there is none.
    static QAction* Item(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        return nullptr;
    }

    // subWindowList() without an argument follows the order of creation, so Frames()[0] is the log
    // window opened first, whichever is active or on top.
    QList<QMdiSubWindow*> Frames() const { return window->workspace()->subWindowList(); }

    void ShowActive() {
        // The qualified call goes straight to Qt's show() and passes by MainWindow's own, which
        // the autoload tests call instead.
        window->QMainWindow::show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, SourceMenuWithoutSessionsHasTwoSeparatorsBeforeExit) {
    // The two separators enclose the sessions; with none stored they stand side by side.
    EXPECT_EQ(Items(BarMenu(0)), (Texts{"&New source...", "-", "-", "E&xit"}));
}

TEST_F(MainWindowTest, SourceMenuListsSessionsByNameWithTheirAmpersandsAndMarksTheDefault) {
    AddSession("b", "b.log");
    AddSession("a&c", "ac.log");
    AddSession("E&xit", "exit.log");
    ASSERT_TRUE(TELApp::sessionsDb()->setDefaultSession("b"));
    QMenu* menu = BarMenu(0);
    // The sessions were added as b, a&c, E&xit, so the order shown comes from sorting, with the
    // capital E before the small a. Each ampersand is doubled because Qt takes a single one as a
    // shortcut mark; this also keeps the session "E&&xit" apart from the Exit item.
    EXPECT_EQ(Items(menu), (Texts{"&New source...", "-", "E&&xit", "a&&c", "b", "-", "E&xit"}));

    const QImage normal(TELApp::resourcePath() + "session_norm.png");
    const QImage marked(TELApp::resourcePath() + "session_def.png");
    ASSERT_FALSE(marked.isNull());
    for (const char* text : {"E&&xit", "a&&c", "b"}) {
        // Both sides are brought to the size and format of the marked picture, so that the
        // comparison is of pixels and not of how each image is stored.
        const QImage shown = Item(menu, text)->icon().pixmap(marked.size()).toImage().convertToFormat(marked.format());
        EXPECT_EQ(shown, QString(text) == "b" ? marked : normal.convertToFormat(marked.format())) << text;
    }
}

TEST_F(MainWindowTest, SessionItemOpensItsSessionEvenWhenNamedLikeExit) {
    AddSession("E&xit", "exit.log");
    QMenu* menu = BarMenu(0);
    // Called for its effect: the session items are put into the menu when it is about to show, and
    // Item finds nothing before that.
    Items(menu);
    Item(menu, "E&&xit")->trigger();
    ASSERT_EQ(Frames().size(), 1);
    EXPECT_TRUE(Frames()[0]->windowTitle().contains("exit.log"));
}

TEST_F(MainWindowTest, LogWindowThatFailsToStartLeavesNoFrame) {
    AddSession("gone", "");
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press(QMessageBox::No);
    window->openSession("gone");
    EXPECT_TRUE(Frames().isEmpty());
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].title, "ERROR");
}

TEST_F(MainWindowTest, NewSourceCancelledLeavesNoWindow) {
    AddSession("plain", "plain.log");
    // With a default session in store, an empty frame list also shows that cancelling does not
    // fall back to it.
    ASSERT_TRUE(TELApp::sessionsDb()->setDefaultSession("plain"));
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press("exitBtn");
    Item(BarMenu(0), "&New source...")->trigger();
    EXPECT_TRUE(Frames().isEmpty());
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].className, "ConnectDlg");
}

TEST_F(MainWindowTest, ASessionThatCannotBeReadIsShownAndOpensNothing) {
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press("OK");
    window->openSession("nobody");
    EXPECT_TRUE(Frames().isEmpty());
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].title, "ERROR");
    EXPECT_EQ(answerer.Records()[0].text, "Session 'nobody' does not exists.");
}

TEST_F(MainWindowTest, SourceMenuShowsWhyItCannotListTheSessions) {
    sqlite3* db = nullptr;
    // A second connection renames the table behind the program's back, so that listing the
    // sessions fails with SQLite's own message.
    ASSERT_EQ(sqlite3_open(TELApp::sessionsDbPath().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE tel_sessions RENAME TO gone", nullptr, nullptr, nullptr), SQLITE_OK);
    const Texts items = Items(BarMenu(0));
    // The table gets its name back before the first ASSERT on the items: an ASSERT that fails
    // leaves the test at once, and later tests would find no session table. For the same reason
    // this line is an EXPECT, so the connection is closed either way.
    EXPECT_EQ(sqlite3_exec(db, "ALTER TABLE gone RENAME TO tel_sessions", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(items.size(), 5u);
    // Index 2 is where the first session would stand, between the separators: New source,
    // separator, message, separator, Exit make the five items.
    EXPECT_EQ(items[2], "Sessions cannot be listed: no such table: tel_sessions");
    EXPECT_FALSE(BarMenu(0)->actions()[2]->isEnabled());
}

// The key file lost: the session's file opens, the user is told and asked for
// the ODBC password in the session dialog; what he types is stored anew and
// the data source read, while leaving the dialog opens the file alone.
TEST_F(MainWindowTest, APasswordThatCannotBeReadIsAskedForAndStoredAgain) {
    const OdbcTestSource& source = OdbcTestSources::Get().Source("sqlite");
    ODBC_REQUIRE_SOURCE(source);
    tavotest::FillEventTable(OdbcTestSources::Get().Folder() + "/test.db");
    AddSession("night", "night.log");
    SessionData session;
    ASSERT_TRUE(TELApp::sessionsDb()->getSession("night", session));
    SessionData::append(session.odbcSources, ("odbc://" + source.dsn + "?user=reader&pass=old").c_str());
    ASSERT_TRUE(TELApp::sessionsDb()->updateSession("night", session));
    // The order matters: the password is stored while the key exists, then the key file is
    // removed, then init runs again without it.
    std::filesystem::remove(PasswordCipher::defaultKeyFile().CStr());
    teltest::App().init();

    struct Case {
        const char* typed;
        int rows;
    };
    // Leaving the dialog comes first because it stores nothing, so the password is still
    // unreadable when the second round asks again. Typing one first would leave the other round
    // without a question. The row counts are the file's single entry, and that entry plus three
    // from the event table.
    for (const Case& c : {Case{"", 1}, Case{"typed", 4}}) {
        SCOPED_TRACE(c.typed);
        viewertest::ModalAnswerer answerer;
        answerer.Next().Press("OK");
        answerer.Next()
            .Do([&](QWidget* dialog) {
                auto* pass = dialog->findChild<QLineEdit*>("odbcPass");
                EXPECT_EQ(dialog->findChild<QComboBox*>("sessionList")->currentText(), "night");
                EXPECT_EQ(pass->text(), "");
                // An empty string types nothing; that round leaves through exitBtn, the other
                // confirms with okBtn.
                QTest::keyClicks(pass, c.typed);
            })
            .Press(*c.typed ? "okBtn" : "exitBtn");
        window->openSession("night");
        ASSERT_EQ(answerer.Records().size(), 2u);
        EXPECT_EQ(answerer.Records()[0].title, "Password");
        EXPECT_EQ(answerer.Records()[0].text, QString::fromStdString("The stored password of the ODBC source " +
                                                                     source.dsn + " cannot be read: The password key "
                                                                                  "file is missing.\nPlease enter "
                                                                                  "it again."));
        ASSERT_EQ(Frames().size(), 1);
        auto* log = qobject_cast<LogMDI*>(Frames()[0]->widget());
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(log->logList()->rows()->rowCount(), c.rows);
        window->closeAllWindows();
        // Objects given to deleteLater() are not destroyed while no event loop runs, so their
        // deletion is sent by hand. The next round again expects exactly one frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Read afresh from the database, so the checks see what was stored and not what a window
    // holds. Only the password differs from before: "old" has become "typed", while source and
    // user are kept.
    SessionData stored;
    ASSERT_TRUE(TELApp::sessionsDb()->getSession("night", stored));
    EXPECT_FALSE(stored.hasUnreadablePassword());
    EXPECT_EQ(std::string(stored.odbcSources.Get(0)->CStr()), "odbc://" + source.dsn + "?user=reader&pass=typed");
}

TEST_F(MainWindowTest, AutoloadWithoutDefaultSessionShowsAnEmptyWindowAndNoBox) {
    AddSession("plain", "plain.log");
    SetAutoload(true);
    viewertest::ModalAnswerer answerer;
    window->show();
    // Gives a delayed autoload its chance to run; without this the empty frame list would prove
    // nothing.
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Frames().isEmpty());
}

// Read from the event loop, where Exit and closing the window are heard.
TEST_F(MainWindowTest, AutoloadOpensTheDefaultSessionOnceTheEventLoopRuns) {
    AddSession("daily", "daily.log");
    ASSERT_TRUE(TELApp::sessionsDb()->setDefaultSession("daily"));
    SetAutoload(true);
    window->show();
    // Checked on both sides of processEvents: none before and one after shows that the opening is
    // left to the event loop and is not done inside show().
    EXPECT_TRUE(Frames().isEmpty());
    QApplication::processEvents();
    ASSERT_EQ(Frames().size(), 1);
    EXPECT_TRUE(Frames()[0]->windowTitle().contains("daily.log"));
}

// Exit and closing the main window stop the read of a log window: the
// session's second file is never started (the caption would name it), the
// window goes and the event loop ends.
TEST_F(MainWindowTest, ExitAndClosingStopTheReadOfALogWindow) {
    std::string lines;
    // 3 * 4096 = 12288 lines keep the read going long enough for the timer below to step in while
    // the first file is still being read.
    for (int i = 0; i < 3 * 4096; ++i) lines += "20240105,10:00:00,HOSTA,1,2,3,HCON+,x\n";
    std::ofstream(LogFolder() + "/big.log") << lines;
    std::ofstream(LogFolder() + "/second.log") << lines;
    SessionData session;
    for (const char* file : {"/big.log", "/second.log"})
        SessionData::append(session.fileSources, (LogFolder() + file).c_str());
    ASSERT_TRUE(TELApp::sessionsDb()->addSession("big", session));
    QAction* exit = Item(BarMenu(0), "E&xit");
    ASSERT_NE(exit, nullptr);

    for (const bool byExit : {false, true}) {
        SCOPED_TRACE(byExit ? "Exit" : "closing the main window");
        viewertest::ModalAnswerer answerer;
        window->QMainWindow::show();
        // A QPointer turns null when its object is destroyed. The timer can therefore test it
        // without touching a dead window, and the check after the loop can tell that the log
        // window is really gone.
        QPointer<LogMDI> reading;
        QString lastCaption;
        QTimer tick;
        // Acts once per round: the first tick that finds a log window remembers it and triggers
        // Exit or closes the main window. Later ticks only note the caption for as long as the log
        // window lives, so lastCaption ends up as the last one seen.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (reading) lastCaption = reading->windowTitle();
            if (reading || window->findChildren<LogMDI*>().isEmpty()) return;
            reading = window->findChildren<LogMDI*>().first();
            lastCaption = reading->windowTitle();
            if (byExit)
                exit->trigger();
            else
                window->close();
        });
        tick.start(0);
        // The session is opened from inside the loop, since a quit asked for before exec() runs
        // has no effect and exec() would then not return.
        QTimer::singleShot(0, window.get(), [this] { window->openSession("big"); });
        QApplication::exec();
        ASSERT_TRUE(JobFibers::FinishAll(std::chrono::minutes(3)));  // as the program does after its loop
        tick.stop();
        EXPECT_TRUE(lastCaption.endsWith("big.log")) << lastCaption.toStdString();
        EXPECT_TRUE(answerer.Records().empty());
        // The loop has ended, so pending deletions must be sent by hand before the pointer can be
        // expected to be null.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(reading.isNull());
        EXPECT_TRUE(Frames().isEmpty());
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(MainWindowTest, WindowMenuChecksTheActiveWindowAndActivatesTheChosenOne) {
    // QMdiArea reports an active window only while the window around it is active itself, and the
    // check marks depend on that.
    ShowActive();
    AddSession("one", "one&x.log");
    AddSession("two", "two.log", "HOSTB");
    window->openSession("one");
    window->openSession("two");
    ASSERT_EQ(Frames().size(), 2);
    QMdiSubWindow* first = Frames()[0];
    QMdiSubWindow* second = Frames()[1];
    window->workspace()->setActiveSubWindow(second);

    QMenu* menu = BarMenu(3);
    const Texts items = Items(menu);
    // Five fixed entries, the separator among them, and one for each of the two log windows: index
    // 5 is the first, index 6 the second.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ((Texts{items.begin(), items.begin() + 5}),
              (Texts{"&Cascade", "&Tile", "Cl&ose Window", "Close A&ll Windows", "-"}));
    const QList<QAction*> actions = menu->actions();
    // The file is named one&x.log, so its caption must appear in the menu with the ampersand
    // doubled.
    EXPECT_EQ(actions[5]->text(), QString(first->windowTitle()).replace("&", "&&"));
    EXPECT_FALSE(actions[5]->isChecked());
    EXPECT_TRUE(actions[6]->isChecked());

    // Minimised beforehand, so that choosing the entry has to restore the window as well as make
    // it current.
    first->showMinimized();
    actions[5]->trigger();
    EXPECT_EQ(window->workspace()->currentSubWindow(), first);
    EXPECT_FALSE(first->isMinimized());
}

TEST_F(MainWindowTest, LogEntriesMenuShowsOnlyWhileALogWindowExists) {
    ShowActive();
    EXPECT_EQ(BarTexts(), (Texts{"&Source", "&Tools", "&Window", "&Help"}));
    AddSession("one", "one.log");
    window->openSession("one");
    EXPECT_EQ(BarTexts(), (Texts{"&Source", "&Tools", "&Log Entries", "&Window", "&Help"}));
    window->closeAllWindows();
    QApplication::processEvents();
    EXPECT_TRUE(Frames().isEmpty());
    EXPECT_EQ(BarTexts(), (Texts{"&Source", "&Tools", "&Window", "&Help"}));
}

TEST_F(MainWindowTest, NewLogWindowsLieInsideTheWorkspaceAndCascadeKeepsTheirSizes) {
    window->resize(1200, 800);
    ShowActive();
    const char* names[] = {"one", "two", "three"};
    for (const char* name : names) AddSession(name, std::string(name) + ".log");
    // Taken after the window is shown, when the layout has settled. Log windows are children of
    // this viewport, so their geometry and this rectangle share the same coordinates.
    const QRect area = window->workspace()->viewport()->rect();
    std::vector<QSize> sizes;
    for (const char* name : names) {
        window->openSession(name);
        // sizes still holds the earlier windows only, so the first round expects 1 frame, the
        // second 2 and the third 3.
        ASSERT_EQ(Frames().size(), static_cast<qsizetype>(sizes.size() + 1)) << name;
        const QRect placed = Frames().back()->geometry();
        EXPECT_TRUE(area.contains(placed)) << name << " at " << placed.x() << "," << placed.y();
        sizes.push_back(placed.size());
    }

    Item(BarMenu(3), "&Cascade")->trigger();
    // Starts left of the area so that a first frame at x = 0 passes. Stacking order runs from the
    // bottom window to the top one, so each frame must lie further right than the one beneath it.
    QPoint last(-1, -1);
    for (QMdiSubWindow* frame : window->workspace()->subWindowList(QMdiArea::StackingOrder)) {
        EXPECT_TRUE(area.contains(frame->geometry()));
        EXPECT_GT(frame->x(), last.x());
        last = frame->pos();
    }
    // Back to creation order, the order in which sizes was filled; stacking order could pair a
    // frame with another one's size.
    for (qsizetype i = 0; i < Frames().size(); ++i) {
        // Each keeps its width; a window reaching past the bottom is made only as short as it must be.
        EXPECT_EQ(Frames()[i]->width(), sizes[i].width());
        // In an area 700 high, a window 500 high placed at y = 250 is cut to 700 - 250 = 450,
        // while at y = 60 it keeps its 500.
        EXPECT_EQ(Frames()[i]->height(), std::min(sizes[i].height(), area.height() - Frames()[i]->y()));
    }
}

// One shortcut, the class name of the dialog it must open and, where there is one, the button to
// look at in that dialog.
struct ShortcutCase {
    QKeySequence key;
    const char* dialogClass;
    const char* closeButton;  // renamed "&Close" while its OK button is hidden; "" for none
};

TEST_F(MainWindowTest, ShortcutsOpenTheirDialogs) {
    AddSession("plain", "plain.log");
    ASSERT_TRUE(TELApp::sessionsDb()->setDefaultSession("plain"));
    // F4 and Ctrl+O both open ConnectDlg, but the button is checked for F4 alone, where the dialog
    // has no OK button to show.
    const ShortcutCase cases[] = {
        {QKeySequence(Qt::Key_F1), "AboutUI", ""},
        {QKeySequence(Qt::Key_F3), "LogFilterDlg", "cancelBtn"},
        {QKeySequence(Qt::Key_F4), "ConnectDlg", "exitBtn"},
        {QKeySequence(Qt::Key_F11), "TelSettingsDlg", ""},
        {QKeySequence(Qt::CTRL | Qt::Key_O), "ConnectDlg", ""},
    };
    for (const ShortcutCase& shortcut : cases) {
        // Repeated for each shortcut, because a window's shortcuts are matched while that window
        // is active and the previous dialog had taken the focus.
        ShowActive();
        viewertest::ModalAnswerer answerer;
        answerer.Next()
            .Do([&](QWidget* dialog) {
                if (*shortcut.closeButton == '\0') return;
                auto* close = dialog->findChild<QPushButton*>(shortcut.closeButton);
                ASSERT_NE(close, nullptr);
                EXPECT_EQ(close->text(), "&Close");
                // Has to be asked while the dialog is open: once it is closed, isVisible() is
                // false for every child and the check would pass by itself.
                EXPECT_FALSE(dialog->findChild<QPushButton*>("okBtn")->isVisible());
            })
            .Reject();
        // The dialog runs inside this call, so its answer has to be queued beforehand.
        QTest::keySequence(window.get(), shortcut.key);
        ASSERT_EQ(answerer.Records().size(), 1u) << shortcut.dialogClass;
        EXPECT_EQ(answerer.Records()[0].className, shortcut.dialogClass);
    }
}

// Beside the program, where the class pictures make the rows as tall as in use.
TEST_F(MainWindowTest, TheFilterEditorShowsEveryClassWithoutScrolling) {
    viewertest::ModalAnswerer answerer;
    answerer.Next()
        .Do([](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>("eventsList");
            // Fixes the number of classes first; with an empty list the loop below would pass
            // without checking anything.
            ASSERT_EQ(list->count(), 6);
            const QRect shown = list->viewport()->rect();
            for (int row = 0; row < list->count(); ++row) {
                QListWidgetItem* item = list->item(row);
                EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
                // visualItemRect is in viewport coordinates, and contains() wants the whole row
                // inside, so a last row that is partly cut off fails too.
                EXPECT_TRUE(shown.contains(list->visualItemRect(item))) << item->text().toStdString();
            }
        })
        .Reject();
    window->openFiltersDlg();
    ASSERT_EQ(answerer.Records().size(), 1u);
}

TEST_F(MainWindowTest, AboutShowsVersionAndCopyright) {
    viewertest::ModalAnswerer answerer;
    answerer.Next()
        .Do([](QWidget* dialog) {
            // An exact comparison, trailing space included.
            EXPECT_EQ(dialog->findChild<QLabel*>("versionLabel")->text(), "Version: 3.0.0.2 ");
            EXPECT_TRUE(dialog->findChild<QLabel*>("copyrightLabel")->text().startsWith("Copyright"));
            EXPECT_GE(dialog->width(), 318);
        })
        .Press("&OK");
    window->openAboutDlg();
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].title, "About Sorvi");
}

}  // namespace
