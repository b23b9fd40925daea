/*
 * Opens log windows on real files written to the fixture's folder and checks what they show:
 * caption, columns, row order, texts, icons and error boxes. A test writes its files, changes
 * settings with Set, then calls Open, which fills the list and returns null when the session did
 * not start. Settings go first because the window is built with the values in force at that
 * moment. Answers for modal boxes are queued before the call that shows them, since that call does
 * not return until the box is closed. A window that opened belongs to the test, which deletes it;
 * the fixture then puts the column and storage settings back.
 */
#include "LogMDI.h"

#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "LogMdiFixture.h"
#include "ModalAnswerer.h"
#include "foundation/Trace.h"
#include "sources/TavoLogFile.h"

namespace {

using logmditest::LogMdiTest;
using logmditest::Texts;

// One entry, so a window on n such files has n rows and a row count tells how many files were
// read.
const char kLine[] = "20240105,10:00:00,HOSTA,1,2,3,HCON+\n";

// Every category, every application type and an unknown code.
const char kFixture[] =
    "20240105,10:00:00,HOSTA,1,2,3,HCON+\n"
    "20240105,10:01:00,HOSTA,1,2,3,HSES+,GUEST1\n"
    "20240105,10:02:00,HOSTB,1,2,3,*ACTFILE+,report.txt\n"
    "20240105,10:03:00,HOSTB,1,2,3,*SECPW!,admin\n"
    "20240105,10:04:00,HOSTC,1,2,3,HCFGOMULG*,on\n"
    "20240105,10:05:00,HOSTC,1,2,3,*SECGWPW!,gw\n"
    "20240105,10:06:00,HOSTD,1,2,3,GCONCALL,host-9\n"
    "20240105,10:07:00,HOSTD,1,2,3,ZZUNKNOWN,x\n";

// Reads the file directly, outside a window, so the expected box text follows the source's own
// wording. When Init fails, Read is skipped and the error that Init left is returned.
std::string ReadError(const std::string& path) {
    TavoLogFile file(path.c_str(), 1);
    if (file.Init()) file.Read();
    return file.lastError().CStr();
}

TEST_F(LogMdiTest, TheCaptionNamesUpToThreeSourcesAndCountsMore) {
    const std::string a = Write("a.log", kLine), b = Write("b.log", kLine), c = Write("c.log", kLine),
                      d = Write("d.log", kLine);
    // Components under the file system's name limit that add up to a long path.
    std::string deep = folder;
    // Each round adds a slash and 100 equal letters, so three rounds add 303 characters: the path
    // passes 256 before the file name is even appended.
    for (int i = 0; i < 3; ++i) deep += "/" + std::string(100, 'a' + i);
    std::filesystem::create_directories(deep);
    const std::string longPath = deep + "/long.log";
    std::ofstream(longPath) << kLine;
    struct Case {
        std::vector<std::string> files;
        std::string caption;
    };
    // Three sources are still named one by one; a fourth switches the caption to a count. The last
    // caption is cut at 256 characters: "Log Entries ; " takes 14 of them, which leaves 242 for
    // the path.
    const Case cases[] = {
        {{}, "Log Entries"},
        {{a, b, c}, "Log Entries ; " + a + " ; " + b + " ; " + c},
        {{a, b, c, d}, "Log Entries Read 4 sources."},
        {{longPath}, ("Log Entries ; " + longPath).substr(0, 256)},
    };
    for (const Case& c : cases) {
        LogMDI* window = Open(Files(c.files));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(window->logList()->rows()->rowCount(), static_cast<int>(c.files.size()));
        delete window;
    }
    // Guards the long case: with a short folder path substr would cut nothing and the case would
    // prove nothing about the limit.
    EXPECT_GT(longPath.size(), 256u);
}

TEST_F(LogMdiTest, ANoToAFailingFileStopsTheStartAndYesSkipsIt) {
    const std::string first = Write("first.log", kLine), third = Write("third.log", kLine);
    const std::string second = folder + "/missing.log";
    // The text is built before the window opens, from a read of the same missing file, so both
    // reads meet the same error.
    const QString text = QString::fromStdString("There was an errors during reading Tavo log source: " + second +
                                                ".\r\n Error: " + ReadError(second) + "\r\n Do you want to continue?");
    SessionData session = Files({first, second, third});
    // The event log is a further source behind the files. A No at the second file has to end the
    // start before the third file and before this one.
    SessionData::append(session.eventLogSources, "localhost");
    {
        // The block ends this answerer before the next one is made below, so the two do not
        // overlap.
        viewertest::ModalAnswerer answerer;
        answerer.Next().Press(QMessageBox::No);
        EXPECT_EQ(Open(session), nullptr);
        ASSERT_EQ(answerer.Records().size(), 1u);  // the journal was not tried either
        EXPECT_EQ(answerer.Records()[0].title, "ERROR");
        EXPECT_EQ(answerer.Records()[0].text, text);
        // Open has already deleted the failed window. Frames delivers pending deferred deletes
        // before it counts, so a frame still waiting for its deletion is not counted.
        EXPECT_EQ(Frames(), 0);
        EXPECT_EQ(ContextToolBars(), 0);
    }
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press(QMessageBox::Yes);
    LogMDI* window = Open(Files({first, second, third}));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(answerer.Records().size(), 1u);
    // Column 7 is the log file with all columns shown. The first and the third file gave one row
    // each, the missing one none.
    EXPECT_EQ(Column(window, 7), (Texts{first, third}));
    EXPECT_EQ(Frames(), 1);
    delete window;
    EXPECT_EQ(Frames(), 0);
    EXPECT_EQ(ContextToolBars(), 0);
}

TEST_F(LogMdiTest, TheSettingsChooseTheColumns) {
    const std::string file = Write("a.log", kFixture);
    LogMDI* window = Open(Files({file}));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Headers(window),
              (Texts{"Number", "Partner", "Timestamp", "Source", "Event", "Log Source", "Class", "Log File"}));
    delete window;

    // Changed between two windows: the second is built with two columns fewer, which moves the
    // time from position 2 to position 0.
    Set("SHOW_NO_COLUMN", 0);
    Set("SHOW_PARTNER_COLUMN", 0);
    window = Open(Files({file}));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Headers(window), (Texts{"Timestamp", "Source", "Event", "Log Source", "Class", "Log File"}));
    // The time column sorts as times in position 0.
    EXPECT_EQ(Column(window, 0).front(), " 5-01-2024 10:00.00");
    // The fixture runs from 10:00 to 10:07, so the first row changes from the earliest entry to
    // the latest.
    window->logList()->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(Column(window, 0).front(), " 5-01-2024 10:07.00");
    delete window;
}

// Rows come numbered in the order of the fill, which is time order while no
// time goes back: a list to be shown in that order is not sorted again.
TEST_F(LogMdiTest, OnlyAFillOutOfTheShownOrderIsSorted) {
    const std::string inOrder = Write("in-order.log", kFixture);
    // The second line goes back in time, from 10:05 to 10:01. By number the rows stay A, B, C; by
    // time they become B (10:01), C (10:03), A (10:05).
    const std::string late = Write("late.log",
                                   "20240105,10:05:00,HOSTA,1,2,3,HCON+\n"
                                   "20240105,10:01:00,HOSTB,1,2,3,HCON+\n"
                                   "20240105,10:03:00,HOSTC,1,2,3,HCON+\n");
    struct Case {
        std::string file;
        bool timeFirst;  // else the number, by which the list sorts
        int sorts;
        Texts sources;
    };
    // Just one of the four cases sorts: the late file with the time in front. By number, even the
    // late file is already in order, because the numbers follow the fill.
    const Case cases[] = {
        {inOrder, false, 0, {"HOSTA", "HOSTA", "HOSTB", "HOSTB", "HOSTC", "HOSTC", "HOSTD", "HOSTD"}},
        {late, false, 0, {"HOSTA", "HOSTB", "HOSTC"}},
        {inOrder, true, 0, {"HOSTA", "HOSTA", "HOSTB", "HOSTB", "HOSTC", "HOSTC", "HOSTD", "HOSTD"}},
        {late, true, 1, {"HOSTB", "HOSTC", "HOSTA"}},
    };
    for (const Case& c : cases) {
        // Number and partner are switched together. Without them the time is the first column and
        // the list is ordered by it; with them the number is.
        Set("SHOW_NO_COLUMN", !c.timeFirst);
        Set("SHOW_PARTNER_COLUMN", !c.timeFirst);
        // Built by hand and not through Open, because the listener below has to be connected
        // before setSession fills the list.
        auto* window = new LogMDI(&main, "log", {}, true);
        int sorts = 0;
        // A model emits layoutChanged after it has rearranged its rows, so counting the signal
        // counts the sorts.
        QObject::connect(window->logList()->rows(), &QAbstractItemModel::layoutChanged, [&sorts] { ++sorts; });
        const SessionData session = Files({c.file});
        ASSERT_TRUE(window->setSession(&session));
        EXPECT_EQ(sorts, c.sorts) << c.file << " time first " << c.timeFirst;
        // The last five columns are the same in both layouts, so Source is found from the end: 8 -
        // 5 = 3 with number and partner, 6 - 5 = 1 without.
        const int source = static_cast<int>(Headers(window).size()) - 5;  // Source, Event, Log Source, Class, Log File
        EXPECT_EQ(Column(window, source), c.sources) << c.file << " time first " << c.timeFirst;
        // Skipping the sort must not cost the user the header: its sections still take clicks.
        EXPECT_TRUE(window->logList()->header()->sectionsClickable());
        delete window;
    }
}

TEST_F(LogMdiTest, WithoutColumnsTheBoxComesBeforeAnySource) {
    for (const char* key : logmditest::kColumnKeys) Set(key, 0);
    viewertest::ModalAnswerer answerer;
    // One answer is enough if the columns are checked first. The missing file would bring a box of
    // its own, so a single record with the text about columns shows that no source was read before
    // it.
    answerer.Next().Press("Ok");
    EXPECT_EQ(Open(Files({folder + "/missing.log"})), nullptr);
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].title, "ERROR");
    EXPECT_EQ(answerer.Records()[0].text, "There are no columns visible. Change your configuration.");
    EXPECT_EQ(Frames(), 0);
    EXPECT_EQ(ContextToolBars(), 0);
}

TEST_F(LogMdiTest, EachCategoryAndApplicationTypeShowsItsTextAndIcon) {
    const std::string file = Write("fixture.log", kFixture);
    LogMDI* window = Open(Files({file}));
    ASSERT_NE(window, nullptr);
    struct Expected {
        const char* partner;
        const char* source;
        const char* event;
        const char* logSource;
        bool appIcon;
        const char* category;
        bool classIcon;
    };
    // One line for each line of kFixture, in its order. The argument becomes the partner for a
    // guest, a user or a host; a file name, an option value or the gateway's argument shows in the
    // event text alone. The unknown code is shown as it is, without its argument and without
    // icons.
    const Expected expected[] = {
        {"", "HOSTA", "Host started.", "Tavo Host", true, "Connection", true},
        {"GUEST1", "HOSTA", "Session started. Guest: GUEST1.", "Tavo Host", true, "Session", true},
        {"", "HOSTB", "File received: report.txt.", "Tavo", true, "Action", true},
        {"admin", "HOSTB", "Password rejected: admin.", "Tavo", true, "Security", true},
        {"", "HOSTC", "Option change: Allow multiple simultaneous Guest sessions  on", "Tavo Host", true,
         "Configuration", true},
        {"", "HOSTC", "Gateway password rejected: gw.", "Tavo", true, "Gateway", true},
        {"host-9", "HOSTD", "Call Host: host-9", "Tavo Guest", true, "Connection", true},
        {"", "HOSTD", "ZZUNKNOWN", "Unknown", false, "Unknown", false},
    };
    LogListModel* rows = window->logList()->rows();
    // Fatal on purpose: the loop reads eight rows and would index past the end of a shorter list.
    ASSERT_EQ(rows->rowCount(), 8);
    // The fixture's minutes equal the row index while the numbers start at 1: row 3 shows number
    // "4" and time " 5-01-2024 10:03.00".
    for (int row = 0; row < 8; ++row) {
        const Expected& e = expected[row];
        EXPECT_EQ(rows->text(row, 0).toStdString(), std::to_string(row + 1));
        EXPECT_EQ(rows->text(row, 1).toStdString(), e.partner) << row;
        EXPECT_EQ(rows->text(row, 2).toStdString(), " 5-01-2024 10:0" + std::to_string(row) + ".00");
        EXPECT_EQ(rows->text(row, 3).toStdString(), e.source) << row;
        EXPECT_EQ(rows->text(row, 4).toStdString(), e.event) << row;
        EXPECT_EQ(rows->text(row, 5).toStdString(), e.logSource) << row;
        // An invalid variant for the decoration role means that the cell has no icon.
        EXPECT_EQ(rows->data(rows->index(row, 5), Qt::DecorationRole).isValid(), e.appIcon) << row;
        EXPECT_EQ(rows->text(row, 6).toStdString(), e.category) << row;
        EXPECT_EQ(rows->data(rows->index(row, 6), Qt::DecorationRole).isValid(), e.classIcon) << row;
        EXPECT_EQ(rows->text(row, 7).toStdString(), file);
    }
    delete window;
}

TEST_F(LogMdiTest, RefreshShowsAppendedLinesNumberedAfreshAndKeepsTheWidths) {
    const std::string file = Write("grow.log", kFixture);
    LogMDI* window = Open(Files({file}));
    ASSERT_NE(window, nullptr);
    window->logList()->header()->resizeSection(4, 333);
    // Sorted before the refresh, so the refill has to keep the descending order as well as the
    // width set above.
    window->logList()->sortByColumn(0, Qt::DescendingOrder);
    Write("grow.log", "20240105,11:00:00,HOSTZ,1,2,3,HCON+\n", true);
    window->onRefresh();
    EXPECT_EQ(window->logList()->rows()->rowCount(), 9);
    EXPECT_EQ(Column(window, 0), (Texts{"9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    // The appended line was read last and got number 9, so it leads the descending list.
    EXPECT_EQ(Column(window, 3).front(), "HOSTZ");
    EXPECT_EQ(window->logList()->header()->sectionSize(4), 333);
    delete window;
}

TEST_F(LogMdiTest, F5RefreshesOnlyTheFocusedWindow) {
    const std::string a = Write("a.log", kLine), b = Write("b.log", kLine);
    LogMDI* first = Open(Files({a}));
    LogMDI* second = Open(Files({b}));
    ASSERT_TRUE(first && second);
    // A key press reaches the list's shortcut through the active window and the focus, so both are
    // settled before F5 is sent.
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The second window was opened last, so the first one's frame is activated explicitly.
    main.workspace()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
    first->logList()->setFocus();
    Write("a.log", kLine, true);
    // The second file grows too: a refresh that reached the wrong window would show there as two
    // rows.
    Write("b.log", kLine, true);
    QTest::keyClick(first->logList(), Qt::Key_F5);
    EXPECT_EQ(first->logList()->rows()->rowCount(), 2);
    EXPECT_EQ(second->logList()->rows()->rowCount(), 1);
    delete first;
    delete second;
}

TEST_F(LogMdiTest, AStorageThatCannotBeMadeIsShownAndTheWindowOpensEmpty) {
    const std::string file = Write("a.log", kFixture);
    Set("USE_SQLITE_STORAGE", 1);
    // Kept as a copy, since a later setenv may overwrite the text that getenv points to.
    const std::string tmp = getenv("TMPDIR");
    setenv("TMPDIR", (folder + "/missing").c_str(), 1);
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press(QMessageBox::Ok);
    LogMDI* window = Open(Files({file}));
    // Put back before the assertions, because a failed ASSERT leaves the test at once and later
    // tests would inherit the missing folder.
    setenv("TMPDIR", tmp.c_str(), 1);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].text, "Internal Application Error.");
    // The failure does not count as a failed start: Open returned a window, and its list is empty.
    EXPECT_EQ(window->logList()->rows()->rowCount(), 0);
    delete window;
}

TEST_F(LogMdiTest, TheFrameShowsTheProgramsIcon) {
    LogMDI* window = Open(Files({Write("a.log", kLine)}));
    ASSERT_NE(window, nullptr);
    const QImage logo(TELApp::resourcePath() + "tel_logo_16b.png");
    ASSERT_FALSE(logo.isNull());
    const QIcon shown = window->parentWidget()->windowIcon();
    // QImage compares formats as well as pixels, so the icon is drawn at the logo's size and
    // converted to its format first.
    EXPECT_EQ(shown.pixmap(logo.size()).toImage().convertToFormat(logo.format()), logo);
    delete window;
}

TEST_F(LogMdiTest, TheStorageChoiceIsTracedOnALineOfItsOwn) {
    const struct {
        int useSQLite;
        std::string line;
    } cases[] = {{0, "Using memory storage\n"}, {1, "Using slite storage\n"}};
    const std::string file = Write("a.log", kLine);
    int level = 0;
    unsigned mask = 0;
    // Level, mask and switch are shared by the whole process; they are saved here and put back
    // after the loop.
    GetDebugLevelMask(&level, &mask);
    const bool enabled = IsDebugEnabled();
    DebugStreamC::Enable(1);
    SetDebugLevelMask(1, TRACE_MASK_DEFAULT);
    for (const auto& c : cases) {
        Set("USE_SQLITE_STORAGE", c.useSQLite);
        std::vector<std::string> lines;
        SetTraceWriter([&](std::string_view line) { lines.emplace_back(line); });
        LogMDI* window = Open(Files({file}));
        // The writer holds a reference to lines, which lives for one round, so it is removed
        // before anything can leave the round.
        SetTraceWriter({});
        ASSERT_NE(window, nullptr);
        // Compares whole elements including the line end, so a message joined to other text would
        // not be found.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
        delete window;
    }
    SetDebugLevelMask(level, mask);
    DebugStreamC::Enable(enabled);
}

TEST_F(LogMdiTest, TheCommandsAreInThePopupAndTheToolBar) {
    LogMDI* window = Open(Files({}));
    ASSERT_NE(window, nullptr);
    Texts menu;
    for (QAction* action : window->contextPopupMenu()->actions())
        menu.push_back((action->text() + " " + action->shortcut().toString()).toStdString());
    // The popup starts with the filter and the tool bar below with the refresh, so each order is
    // checked by itself.
    EXPECT_EQ(menu, (Texts{"&Filter F6", "&Refresh F5", "&Create Report F7", "&Print F8"}));
    Texts buttons;
    for (QToolButton* button : window->contextToolBar()->findChildren<QToolButton*>()) {
        // Qt gives a tool bar this extension button for actions that do not fit; it is not one of
        // the commands.
        if (button->objectName() != "qt_toolbar_ext_button") buttons.push_back(button->toolTip().toStdString());
    }
    EXPECT_EQ(buttons, (Texts{"Refresh", "Filter", "Create Report", "Print"}));
    EXPECT_NE(window->contextToolBar()->findChild<QToolButton*>("refresh_btn"), nullptr);
    EXPECT_NE(window->contextToolBar()->findChild<QToolButton*>("filter_btn"), nullptr);
    delete window;
}

}  // namespace
