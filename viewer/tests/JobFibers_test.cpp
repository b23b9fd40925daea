// Jobs on fibers of the GUI thread: inside the event loop each runs until it
// waits, and the loop takes turns among them; outside it a job runs through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "JobFibers.h"
#include "sources/JobFiber.h"
#include "sources/WorkAside.h"

namespace {

using namespace std::chrono_literals;

// A job that waits twice on work aside, as a read waits for its query.
std::function<void()> Waiting(std::vector<std::string>& steps, const std::string& name) {
    return [&steps, name] {
        for (int wait = 0; wait < 2; ++wait) {
            WorkAside aside([] { std::this_thread::sleep_for(30ms); }, {});
            aside.Start();
            while (!aside.WaitBack(1000ms)) {
            }
            steps.push_back(name + " waited");
        }
    };
}

TEST(JobFibersTest, InsideTheEventLoopJobsThatWaitTakeTurns) {
    std::vector<std::string> steps;
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        JobFibers::Start(Waiting(steps, "first"));
        steps.push_back("started the first");
        JobFibers::Start(Waiting(steps, "second"));
        steps.push_back("started the second");
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(JobFibers::FinishAll(std::chrono::minutes(1)));
            loop.quit();
        });
    });
    loop.exec();
    // Each Start came back at its job's first wait; the loop ran both to their ends.
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0], "started the first");
    EXPECT_EQ(steps[1], "started the second");
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "second waited"), 2);
    EXPECT_EQ(JobFibers::Running(), 0);
}

// A box's event loop runs on the stack of the job that shows it, beneath
// the wait for the jobs: at the deadline the box ends, and so does the wait.
TEST(JobFibersTest, TheWaitForTheJobsEndsAtItsDeadlineAlsoWhileAJobShowsABox) {
    bool boxEnded = false;
    double waited = -1;
    // Only where the wait does not end by itself: no test hangs.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        JobFibers::Start([&] {
            JobFiber::Pause(0ms);
            QMessageBox box(QMessageBox::Question, "Question", "Go on?", QMessageBox::Yes | QMessageBox::No);
            box.exec();
            boxEnded = true;
        });
        rescue.start(60s);
        const auto asked = std::chrono::steady_clock::now();
        JobFibers::FinishAll(300ms);
        waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(boxEnded);
    EXPECT_LT(waited, 30.0);
    EXPECT_EQ(JobFibers::Running(), 0);
}

// A hold keeps the wait going past its deadline (a copy that writes over a
// file): the job that held it ends then, and the wait with it.
TEST(JobFibersTest, TheWaitForTheJobsGoesOnPastItsDeadlineWhileHeld) {
    using Clock = std::chrono::steady_clock;
    bool ended = false;
    bool finished = false;
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        const Clock::time_point started = Clock::now();
        // Busy for a second, five times the deadline, taking turns meanwhile.
        const auto holding = [started] { return Clock::now() - started < 1s; };
        JobFibers::Start([&] {
            while (holding()) JobFiber::Pause(20ms);
            ended = true;
        });
        finished = JobFibers::FinishAll(200ms, holding);
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(finished);
    EXPECT_EQ(JobFibers::Running(), 0);
}

// A box that holds the wait (one that tells of a file left broken) is not
// answered for the user at the deadline: it waits for its answer.
TEST(JobFibersTest, ABoxIsNotAnsweredForTheUserWhileItHoldsTheWait) {
    int answer = -1;
    bool shown = false;
    QTimer user;  // answers a second after the deadline
    user.setSingleShot(true);
    QObject::connect(&user, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        JobFibers::Start([&] {
            JobFiber::Pause(0ms);
            QMessageBox box(QMessageBox::Warning, "Broken", "Kept aside", QMessageBox::Yes | QMessageBox::No);
            shown = true;
            answer = box.exec();
            shown = false;
        });
        user.start(1200ms);
        JobFibers::FinishAll(200ms, [&] { return shown; });
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(answer, QMessageBox::Yes);
    EXPECT_EQ(JobFibers::Running(), 0);
}

TEST(JobFibersTest, OutsideTheEventLoopAJobRunsThrough) {
    std::vector<std::string> steps;
    JobFibers::Start(Waiting(steps, "job"));
    steps.push_back("after Start");
    EXPECT_EQ(steps, (std::vector<std::string>{"job waited", "job waited", "after Start"}));
    EXPECT_EQ(JobFibers::Running(), 0);
}

}  // namespace
