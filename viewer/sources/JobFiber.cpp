#include "sources/JobFiber.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define JOB_FIBER_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define JOB_FIBER_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JOB_FIBER_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define JOB_FIBER_TSAN 1
#endif
#endif
#ifdef JOB_FIBER_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef JOB_FIBER_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// As much as a thread's own stack: the jobs run the toolkit's dialogs too.
// Pages are only taken as they are touched.
constexpr size_t kStackBytes = size_t{8} << 20;

thread_local JobFiber* current = nullptr;
thread_local JobFiber* entering = nullptr;
thread_local JobFiber::Loop* loop = nullptr;

// Apart, so that no variable of the caller lives across a call that may
// return twice: the context saved is only ever a start for makecontext.
[[gnu::noinline]] int SaveContext(ucontext_t* context) { return getcontext(context); }

size_t PageBytes() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// The sanitizers follow the thread from stack to stack only when told.
void BeforeSwitch([[maybe_unused]] void** fakeStackSave, [[maybe_unused]] const void* bottom,
                  [[maybe_unused]] size_t bytes, [[maybe_unused]] void* tsanTarget) {
#ifdef JOB_FIBER_ASAN
    __sanitizer_start_switch_fiber(fakeStackSave, bottom, bytes);
#endif
#ifdef JOB_FIBER_TSAN
    __tsan_switch_to_fiber(tsanTarget, 0);
#endif
}

void AfterSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] const void** oldBottom,
                 [[maybe_unused]] size_t* oldBytes) {
#ifdef JOB_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, oldBottom, oldBytes);
#endif
}

}  // namespace

struct JobFiber::State {
    std::function<void()> job;
    char* mapping = nullptr;  // a guard page, then the stack
    ucontext_t own{};
    ucontext_t* resumer = nullptr;
    JobFiber* outer = nullptr;  // the fiber of the resumer, if any
    int depthAtResume = 0;
    bool started = false;
    bool ended = false;
    bool inPlace = false;  // no stack could be had: the job ran inside Resume()
    // Where the resumer's stack lies, for the sanitizers.
    const void* resumerStack = nullptr;
    size_t resumerStackBytes = 0;
    void* tsanFiber = nullptr;
    void* tsanResumer = nullptr;

    char* stack() const { return mapping + PageBytes(); }
    size_t stackBytes() const { return kStackBytes - PageBytes(); }
};

JobFiber::JobFiber(std::function<void()> job) : state(std::make_unique<State>()) {
    state->job = std::move(job);
#ifdef JOB_FIBER_TSAN
    state->tsanFiber = __tsan_create_fiber(0);
#endif
}

JobFiber::~JobFiber() {
#ifdef JOB_FIBER_TSAN
    __tsan_destroy_fiber(state->tsanFiber);
#endif
    if (state->mapping == nullptr) return;
#ifdef JOB_FIBER_ASAN
    // The stack's frames may be left poisoned; the pages may come back as other memory.
    ASAN_UNPOISON_MEMORY_REGION(state->stack(), state->stackBytes());
#endif
    munmap(state->mapping, kStackBytes);
}

bool JobFiber::Ended() const { return state->ended; }

JobFiber* JobFiber::Current() { return current; }

void JobFiber::SetLoop(Loop* given) { loop = given; }

void JobFiber::Resume() {
    State& s = *state;
    if (s.ended) return;
    if (!s.started) {
        s.started = true;
        void* mapping = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED || SaveContext(&s.own) != 0) {
            if (mapping != MAP_FAILED) munmap(mapping, kStackBytes);
            // Without a stack of its own the job runs here, to its end.
            s.inPlace = true;
            JobFiber* outer = std::exchange(current, this);
            s.job();
            s.job = nullptr;
            s.ended = true;
            current = outer;
            return;
        }
        s.mapping = static_cast<char*>(mapping);
        mprotect(s.mapping, PageBytes(), PROT_NONE);  // an overflow faults rather than writes past the stack
        s.own.uc_stack.ss_sp = s.stack();
        s.own.uc_stack.ss_size = s.stackBytes();
        s.own.uc_link = nullptr;
        makecontext(&s.own, &JobFiber::Enter, 0);
        entering = this;
    }
    ucontext_t back;
    s.resumer = &back;
    s.outer = std::exchange(current, this);
    s.depthAtResume = loop != nullptr ? loop->Depth() : 0;
#ifdef JOB_FIBER_TSAN
    s.tsanResumer = __tsan_get_current_fiber();
#endif
    void* fakeStack = nullptr;
    BeforeSwitch(&fakeStack, s.stack(), s.stackBytes(), s.tsanFiber);
    swapcontext(&back, &s.own);
    AfterSwitch(fakeStack, nullptr, nullptr);
    current = s.outer;
}

void JobFiber::Enter() {
    JobFiber* self = entering;
    State& s = *self->state;
    AfterSwitch(nullptr, &s.resumerStack, &s.resumerStackBytes);
    s.job();
    s.job = nullptr;  // what the job held goes on its own stack
    s.ended = true;
    self->SwitchOut(true);
}

void JobFiber::SwitchOut(bool ending) {
    State& s = *state;
    if (ending) {
        // No fake stack kept: this stack is done with.
        BeforeSwitch(nullptr, s.resumerStack, s.resumerStackBytes, s.tsanResumer);
        setcontext(s.resumer);
    }
    void* fakeStack = nullptr;
    BeforeSwitch(&fakeStack, s.resumerStack, s.resumerStackBytes, s.tsanResumer);
    swapcontext(&s.own, s.resumer);
    // Resumed, perhaps from another stack than the last time.
    AfterSwitch(fakeStack, &s.resumerStack, &s.resumerStackBytes);
}

bool JobFiber::Pause(std::chrono::milliseconds delay) {
    JobFiber* self = current;
    if (self == nullptr || loop == nullptr || self->state->inPlace) return false;
    if (loop->Depth() != self->state->depthAtResume) return false;
    loop->ResumeAfter(*self, delay);
    self->SwitchOut(false);
    return true;
}
