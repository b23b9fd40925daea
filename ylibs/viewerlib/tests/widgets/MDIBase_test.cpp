/*
 * Tests a main window with an MDI workspace together with the children opened in it: the menu bar,
 * the context tool bars, the window list and the placing of frames. The fixture shows a real main
 * window, and its helpers turn the current state into lists of names that the tests compare after
 * each step. Much of this depends on which child is active, so the tests open or activate a child
 * first and look at menus and tool bars afterwards. The last two tests build main windows of their
 * own, for ownership and for the case without a workspace.
 */
#include "viewerlib/MDIBase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "viewerlib/MainWindowBase.h"

namespace {

using Names = std::vector<std::string>;

// A child whose context popup can be switched off, as subclasses do.
class Child : public MDIBase {
public:
    Child(MainWindowBase* main, const char* name) : MDIBase(main, name, {}, true) {}
    void setPopupEnabled(bool on) { popupEnabled = on; }
};

class MDITest : public ::testing::Test {
protected:
    MDITest() {
        main.resize(800, 600);
        main.show();
    }

    // Opens a child and makes it the active one, which the menu and tool bar tests rely on. The
    // main window frees the child if the test does not.
    Child* open(const char* name) {
        auto* child = new Child(&main, name);
        child->show();
        // The default list order is the order of creation, so back() is the frame just added.
        main.workspace()->setActiveSubWindow(main.workspace()->subWindowList().back());
        return child;
    }
    // Deleted windows leave at the next pass of the event loop.
    Names windows() {
        // No event loop runs during a test, so deferred deletions have to be delivered by hand
        // before the frames are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Names names;
        for (QMdiSubWindow* frame : main.workspace()->subWindowList()) {
            // A frame that outlives its child gets a name of its own here, so it fails the
            // comparison instead of crashing it.
            names.push_back(frame->widget() ? frame->widget()->objectName().toStdString() : "<empty frame>");
        }
        return names;
    }
    Names menuBar() {
        Names texts;
        for (QAction* entry : main.menuBar()->actions()) texts.push_back(entry->text().toStdString());
        return texts;
    }
    QMenu* popup(const char* name) {
        auto* menu = new QMenu(&main);
        menu->setObjectName(name);
        return menu;
    }
    // The visible context tool bars, main tool bar aside.
    Names shownToolBars() {
        Names names;
        for (QToolBar* bar : main.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
            if (bar->objectName() != "Main ToolBar" && bar->isVisible())
                names.push_back(bar->objectName().toStdString());
        }
        return names;
    }

    QMdiSubWindow* frame(Child* child) { return qobject_cast<QMdiSubWindow*>(child->parentWidget()); }
    QRect workspaceArea() { return main.workspace()->viewport()->rect(); }

    // The final true asks for a workspace; with false, workspace() is null.
    MainWindowBase main{nullptr, "main", {}, true};
};

TEST_F(MDITest, MenuBarShowsRegisteredPopupsAndTheActiveChildsPopupByPosition) {
    // Registered out of order on purpose: the bar follows the positions, not the order of the
    // calls.
    main.setMenu(5, popup("&Window"));
    main.setMenu(0, popup("&File"));
    // Position 3 is a placeholder for the active child's popup. It adds nothing while no child is
    // open, hence only File and Window at first.
    main.setMenu(3, MainWindowBase::ActiveChildMenu);
    // Positions 16 and -1 lie outside the range the bar shows, so neither popup may appear below.
    main.setMenu(16, popup("&Beyond"));
    main.setMenu(-1, popup("&Before"));
    main.constructMenuBar();
    EXPECT_EQ(menuBar(), (Names{"&File", "&Window"}));

    Child* child = open("&Source");  // activation rebuilds the bar
    EXPECT_EQ(menuBar(), (Names{"&File", "&Source", "&Window"}));
    // A second build replaces the entries; it must not add them again.
    main.constructMenuBar();
    EXPECT_EQ(menuBar(), (Names{"&File", "&Source", "&Window"}));

    // This only sets the flag. The bar changes when it is built the next time.
    child->setPopupEnabled(false);
    main.constructMenuBar();
    EXPECT_EQ(menuBar(), (Names{"&File", "&Window"}));

    child->setPopupEnabled(true);
    main.constructMenuBar();
    // The popup is back in the bar at this point, so its entry has to leave with the child,
    // without another constructMenuBar().
    delete child;
    EXPECT_EQ(menuBar(), (Names{"&File", "&Window"}));
}

TEST_F(MDITest, OnlyTheActiveChildsToolBarIsShown) {
    Child* first = open("first");
    open("second");
    EXPECT_EQ(shownToolBars(), Names{"second_context_toolbar"});
    EXPECT_TRUE(main.findChild<QToolBar*>("Main ToolBar")->isVisible());

    // A tool bar outside the dock areas is left alone.
    auto* loose = new QToolBar(&main);
    loose->setObjectName("loose");
    loose->show();
    // The index counts windows in the order they were opened, so 0 is "first".
    main.activateWindow(0);
    EXPECT_EQ(main.activeMdiChild(), first);
    EXPECT_EQ(shownToolBars(), (Names{"first_context_toolbar", "loose"}));

    first->setContextToolBarEnabled(false);
    EXPECT_EQ(shownToolBars(), Names{"loose"});
    // Neither call may bring back a tool bar that has been switched off.
    main.manageToolBar();
    first->showToolBar();
    EXPECT_EQ(shownToolBars(), Names{"loose"});
    EXPECT_EQ(first->contextToolBar(), nullptr);
}

TEST_F(MDITest, ToolBarToggles) {
    Child* child = open("child");
    QToolBar* bar = child->contextToolBar();
    ASSERT_TRUE(bar->isVisible());
    // The argument is not the wanted state: with true or false, each call flips the visibility.
    // The four calls give hidden, visible, hidden, visible.
    child->toogleToolBar(true);
    EXPECT_FALSE(bar->isVisible());
    child->toogleToolBar(true);
    EXPECT_TRUE(bar->isVisible());
    child->toogleToolBar(false);
    EXPECT_FALSE(bar->isVisible());
    child->toogleToolBar();
    EXPECT_TRUE(bar->isVisible());
    // Once the bar is switched off, toggling no longer shows it. The pointer is still read below,
    // so the bar has to outlive this call.
    child->setContextToolBarEnabled(false);
    child->toogleToolBar();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(MDITest, WindowListFollowsOpenCloseAndDelete) {
    Child* a = open("a");
    Child* b = open("b");
    Child* c = open("c");
    open("d");
    open("e");
    EXPECT_EQ(windows(), (Names{"a", "b", "c", "d", "e"}));

    a->close();
    EXPECT_EQ(windows(), (Names{"b", "c", "d", "e"}));
    delete b;
    EXPECT_EQ(windows(), (Names{"c", "d", "e"}));
    c->parentWidget()->close();  // the frame's close button
    EXPECT_EQ(windows(), (Names{"d", "e"}));

    // Two windows are left, with indexes 0 and 1. Index 2 must be ignored; index 0 then activates
    // "d", which is the one closed next.
    main.activateWindow(2);  // past the end
    main.activateWindow(0);
    main.closeActiveWindow();
    EXPECT_EQ(windows(), Names{"e"});
    // Each child's tool bar went with it.
    EXPECT_EQ(main.findChildren<QToolBar*>().size(), 2);

    main.closeAllWindows();
    EXPECT_EQ(windows(), Names{});
    // Closing everything again with no window left must do no harm.
    main.closeAllWindows();
    EXPECT_EQ(main.findChildren<QToolBar*>().size(), 1);
    EXPECT_EQ(main.activeMdiChild(), nullptr);
}

TEST_F(MDITest, FrameShowsTheChildsIcon) {
    Child* child = open("child");
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    child->setWindowIcon(QPixmap::fromImage(picture));
    const QImage shown = frame(child)->windowIcon().pixmap(16, 16).toImage().convertToFormat(picture.format());
    EXPECT_EQ(shown, picture);
}

// One starting geometry and what may change: moves stands for a new top left corner, shrinks for a
// new size.
struct PlacementCase {
    const char* what;
    QRect before;  // the frame's geometry; the workspace is about 800 x 550
    bool moves;
    bool shrinks;
};

TEST_F(MDITest, KeepInsideWorkspaceMovesAndShrinksOnlyWhatReachesPastTheEdge) {
    const PlacementCase cases[] = {
        {"inside", QRect(10, 20, 300, 200), false, false},
        {"past the right edge", QRect(700, 20, 400, 200), true, false},
        {"past the bottom edge", QRect(10, 500, 300, 200), true, false},
        {"above and left", QRect(-50, -30, 300, 200), true, false},
        {"wider and taller", QRect(100, 100, 2000, 1500), true, true},
    };
    Child* child = open("child");
    const QRect area = workspaceArea();
    for (const PlacementCase& c : cases) {
        frame(child)->setGeometry(c.before);
        child->keepInsideWorkspace();
        const QRect after = frame(child)->geometry();
        EXPECT_TRUE(area.contains(after)) << c.what;
        EXPECT_EQ(after.topLeft() != c.before.topLeft(), c.moves) << c.what;
        EXPECT_EQ(after.size() != c.before.size(), c.shrinks) << c.what;
        if (c.shrinks) {
            // A frame larger than the workspace both ways ends up filling it exactly, which also
            // moves it from (100, 100) to the origin.
            EXPECT_EQ(after, area) << c.what;
        }
    }
}

TEST_F(MDITest, CascadeKeepsSizesAndTheFrontWindowInFront) {
    Child* big = open("big");
    Child* small = open("small");
    Child* front = open("front");
    Child* minimized = open("minimized");
    const QRect area = workspaceArea();
    // Taller than the workspace, so this is the one frame the cascade has to shrink.
    frame(big)->setGeometry(300, 300, 600, 900);
    frame(small)->setGeometry(5, 5, 300, 200);
    frame(front)->setGeometry(0, 0, 500, 300);
    frame(minimized)->showMinimized();
    const QRect minimizedPlace = frame(minimized)->geometry();
    // "minimized" was opened last; activating "front" makes it the window that must still be on
    // top after the cascade.
    main.workspace()->setActiveSubWindow(frame(front));

    main.cascadeWindows();
    EXPECT_EQ(frame(minimized)->geometry(), minimizedPlace);
    const QList<QMdiSubWindow*> stacking = main.workspace()->subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(stacking.back(), frame(front));
    // Starts below zero so that the first frame may sit at (0, 0) and still pass the strict
    // comparison. Each later frame must lie further right and further down.
    QPoint last(-1, -1);
    for (Child* child : {big, small, front}) {
        const QRect placed = frame(child)->geometry();
        EXPECT_TRUE(area.contains(placed)) << child->objectName().toStdString();
        EXPECT_GT(placed.x(), last.x());
        EXPECT_GT(placed.y(), last.y());
        last = placed.topLeft();
    }
    EXPECT_EQ(frame(small)->size(), QSize(300, 200));
    EXPECT_EQ(frame(front)->size(), QSize(500, 300));
    // Only as much smaller as the workspace demands.
    EXPECT_EQ(frame(big)->width(), 600);
    // The bottom edge meets the workspace's: the height is what remains below the frame's y, while
    // the width of 600 fits and stays.
    EXPECT_EQ(frame(big)->height(), area.height() - frame(big)->y());
}

TEST_F(MDITest, ChildrenGoWithTheMainWindow) {
    auto* other = new MainWindowBase(nullptr, "other", {}, true);
    // QPointer turns null when its object is destroyed, so the test can look at both after the
    // delete.
    QPointer<Child> child = new Child(other, "child");
    QPointer<QToolBar> bar = child->contextToolBar();
    delete other;
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(bar.isNull());
}

TEST_F(MDITest, WithoutWorkspaceChildrenLiveInTheCentralBox) {
    MainWindowBase plain(nullptr, "plain", {}, false);
    EXPECT_EQ(plain.workspace(), nullptr);
    auto* child = new MDIBase(&plain, "boxed", {}, true);
    EXPECT_EQ(child->parentWidget(), plain.centralBox());
    // These calls have no windows to work on here and must simply return.
    plain.closeAllWindows();
    plain.activateWindow(0);
    EXPECT_EQ(plain.activeMdiChild(), nullptr);
}

}  // namespace
