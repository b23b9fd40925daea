#include "foundation/ThreadClass.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <system_error>

#include "foundation/EventClass.h"
#include "foundation/Trace.h"

// What the running thread touches besides its object; outlives a released thread.
struct ThreadClass::State {
    EventClass exited;
    std::mutex lock;  // guards the fields below
    pid_t tid = 0;
    int baseNice = 0;
    int priority = PRIORITY_NORMAL;

    // Small steps, in the codes' order: under the Linux scheduler a thread of
    // a much lower nice value takes the processor at every wake-up, so a
    // time-critical socket watcher would keep preempting the very thread it
    // reports to.
    void Apply() {
        static const int kNiceOffset[] = {-2, 2, -4, 19, 4, 0, -5};
        const int offset = (priority >= 0 && priority <= 6) ? kNiceOffset[priority] : 0;
        setpriority(PRIO_PROCESS, tid, baseNice + offset);  // refusals are ignored
    }
};

ThreadClass::ThreadClass() = default;

ThreadClass::~ThreadClass() {
    if (thread_.joinable()) Stop();
}

void ThreadClass::Run() {
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void ThreadClass::Procedure(ThreadClass* self, std::shared_ptr<State> state) {
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->tid = gettid();
        state->baseNice = getpriority(PRIO_PROCESS, state->tid);
        state->Apply();
    }
    self->Run();
    state->exited.Post();
}

bool ThreadClass::Start() {
    if (thread_.joinable()) return false;
    try {
        auto state = std::make_shared<State>();
        state->priority = priority_;
        thread_ = std::thread(Procedure, this, state);
        state_ = std::move(state);
    } catch (const std::system_error& e) {
        DebugPrintLevel(1, "CreateThread failed: %d\n", e.code().value());
        return false;
    } catch (const std::bad_alloc&) {
        DebugPrintLevel(1, "CreateThread failed: %d\n", ENOMEM);
        return false;
    }
    DebugPrintLevel(7, "Create thread %x\n", static_cast<unsigned>(thread_.native_handle()));
    return true;
}

int ThreadClass::Stop() {
    if (!thread_.joinable()) {
        DebugPrintLevel(7, "Thread already stopped\n");
        return 1;
    }
    DebugPrintLevel(7, "Thread stopped %x\n", static_cast<unsigned>(thread_.native_handle()));
    thread_.detach();
    return 1;
}

void ThreadClass::SetPriority(int code) {
    priority_ = code;
    if (!state_) return;
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->priority = code;
    if (state_->tid) state_->Apply();
}

int ThreadClass::WaitForExit(int ms) {
    if (!thread_.joinable()) return 1;
    if (state_->exited.Wait(ms) != 3) return 0;
    thread_.join();  // Run has returned; only the thread's exit is left
    return 1;
}
