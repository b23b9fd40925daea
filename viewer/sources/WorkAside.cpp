#include "sources/WorkAside.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "sources/JobFiber.h"

namespace {

std::atomic<int> running{0};

// How often a paused fiber looks whether the work is back.
constexpr std::chrono::milliseconds kPauseStep{10};

// Runs body on a detached thread that counts as running until body and all
// it holds are gone; false when no thread could be had.
bool StartDetached(std::function<void()> body) {
    ++running;
    try {
        std::thread([body = std::move(body)]() mutable {
            body();
            body = nullptr;
            --running;
        }).detach();
        return true;
    } catch (const std::system_error&) {
        --running;
        return false;
    }
}

}  // namespace

struct WorkAside::Shared {
    std::function<void()> work;
    std::function<void()> cancel;
    std::mutex cancelLock;
    std::condition_variable backChanged;
    bool back = false;  // under cancelLock
    std::promise<void> backSignal;

    void RunWork() {
        work();
        work = nullptr;
        {
            const std::lock_guard<std::mutex> guard(cancelLock);
            back = true;
        }
        backChanged.notify_all();
        backSignal.set_value();
    }

    // The lock is not held over a cancel: one that never returns must not
    // keep the work from counting as back.
    void CancelUntilBack(std::chrono::milliseconds interval) {
        std::unique_lock<std::mutex> lock(cancelLock);
        while (!back) {
            lock.unlock();
            cancel();
            lock.lock();
            backChanged.wait_for(lock, interval, [this] { return back; });
        }
    }
};

WorkAside::WorkAside(std::function<void()> work, std::function<void()> cancel)
    : shared(std::make_shared<Shared>()) {
    shared->work = std::move(work);
    shared->cancel = std::move(cancel);
    backFuture = shared->backSignal.get_future();
}

bool WorkAside::Start() {
    if (StartDetached([held = shared] { held->RunWork(); })) return true;
    shared->RunWork();
    return false;
}

// In a job's fiber the thread runs its event loop meanwhile, looking again
// at each step; elsewhere it waits here.
bool WorkAside::WaitBack(std::chrono::milliseconds most) {
    const auto until = std::chrono::steady_clock::now() + most;
    while (backFuture.wait_for(std::chrono::milliseconds::zero()) != std::future_status::ready) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) return false;
        if (!JobFiber::Pause(std::min(left, kPauseStep))) return backFuture.wait_for(left) == std::future_status::ready;
    }
    return true;
}

void WorkAside::CancelUntilBack(std::chrono::milliseconds interval) {
    if (cancelling || !shared->cancel) return;
    cancelling = true;
    // Without a thread of its own the cancel runs here, once.
    if (!StartDetached([held = shared, interval] { held->CancelUntilBack(interval); })) shared->cancel();
}

int WorkAside::Running() { return running; }
