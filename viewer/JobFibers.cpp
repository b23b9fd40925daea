#include "JobFibers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <list>
#include <memory>

#include "sources/JobFiber.h"

namespace {

// How often the boxes are answered once the wait for the jobs is over.
constexpr std::chrono::milliseconds kBoxEndStep{20};
// What a job held past the deadline has left to end once the hold is over.
constexpr std::chrono::milliseconds kAfterHold{1000};

// Answers the innermost modal box or dialog as Escape would.
void EndModalBox() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else if (modal != nullptr) {
        modal->close();
    }
}

// The GUI thread's event loop as the fibers' loop. A fiber is resumed by a
// timer of its own: one of 0 ms fires once the events pending have been
// taken, as a job that took them itself would go on.
class EventLoopFibers : public JobFiber::Loop {
public:
    static EventLoopFibers& Instance() {
        static EventLoopFibers fibers;
        return fibers;
    }

    void Start(std::function<void()> job) {
        JobFiber::SetLoop(this);
        auto& held = running.emplace_back(std::make_unique<JobFiber>(std::move(job)), std::make_unique<QTimer>());
        JobFiber& fiber = *held.fiber;
        held.resume->setSingleShot(true);
        held.resume->setTimerType(Qt::PreciseTimer);
        QObject::connect(held.resume.get(), &QTimer::timeout, [this, &fiber] { Resume(fiber); });
        Resume(fiber);
    }

    int Running() const { return static_cast<int>(running.size()); }

    int Depth() const override { return QThread::currentThread()->loopLevel(); }

    void ResumeAfter(JobFiber& fiber, std::chrono::milliseconds delay) override { find(fiber)->resume->start(delay); }

private:
    struct Held {
        Held(std::unique_ptr<JobFiber> fiber, std::unique_ptr<QTimer> resume)
            : fiber(std::move(fiber)), resume(std::move(resume)) {}
        std::unique_ptr<JobFiber> fiber;
        std::unique_ptr<QTimer> resume;
    };

    std::list<Held>::iterator find(const JobFiber& fiber) {
        return std::find_if(running.begin(), running.end(), [&fiber](const Held& held) { return held.fiber.get() == &fiber; });
    }

    // A paused fiber's timer runs, so a fiber goes only once it has ended;
    // its timer may be the caller.
    void Resume(JobFiber& fiber) {
        fiber.Resume();
        if (!fiber.Ended()) return;
        const auto held = find(fiber);
        held->resume.release()->deleteLater();
        running.erase(held);
    }

    std::list<Held> running;
};

}  // namespace

// Outside every event loop nothing would resume the job: it runs to its end.
void JobFibers::Start(std::function<void()> job) {
    if (QThread::currentThread()->loopLevel() == 0) {
        Run(job);
        return;
    }
    EventLoopFibers::Instance().Start(std::move(job));
}

void JobFibers::Run(const std::function<void()>& job) {
    if (JobFiber::Current() != nullptr) {
        job();
        return;
    }
    auto ended = std::make_shared<bool>(false);
    EventLoopFibers::Instance().Start([&job, ended] {
        job();
        *ended = true;
    });
    while (!*ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int JobFibers::Running() { return EventLoopFibers::Instance().Running(); }

// A job that shows a box runs the box's event loop on its own stack, beneath
// this wait: from the deadline on, the boxes are answered until the job
// gives the thread back, but for as long as the hold lasts. A job that was
// held past the deadline has a moment more to end once the hold is over.
bool JobFibers::FinishAll(std::chrono::milliseconds most, const std::function<bool()>& holds) {
    QDeadlineTimer deadline(most);
    QTimer wake;  // ends the last wait for events at the deadline, then the boxes
    QObject::connect(&wake, &QTimer::timeout, [&wake, &holds] {
        wake.setInterval(kBoxEndStep);
        if (!holds || !holds()) EndModalBox();
    });
    wake.start(std::max<qint64>(deadline.remainingTime(), 0));
    bool held = false;
    while (Running() > 0) {
        if (holds && holds()) {
            held = true;
        } else if (held) {
            held = false;
            if (deadline.remainingTimeAsDuration() < kAfterHold) deadline.setRemainingTime(kAfterHold);
        } else if (deadline.hasExpired()) {
            break;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return Running() == 0;
}
