/*
 * Steps a StateMachineC through a table of two states and three events and checks which actions
 * run, in what order, and what gets traced. Owner's member functions serve as the machine's
 * actions and append a word to log, so one string shows the order within a step. TraceCapture
 * turns the process-wide trace writer, level and mask to its own use for the length of a scope, so
 * two captures must not overlap.
 */
#include "foundation/StateMachineC.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/Trace.h"

namespace {

// The last enumerator counts the states, so kStates (2) also serves as the first index out of
// range; kEvents (3) does the same below.
enum { IDLE, BUSY, kStates };
enum { START, STOP, POKE, kEvents };
const char* const kStateNames[] = {"IDLE", "BUSY"};
const char* const kEventNames[] = {"START", "STOP", "POKE"};

// Records what the machine runs, in order.
struct Owner {
    Owner() : machine(this, kStateNames, kStates, kEventNames, kEvents) {}
    void Start() { log += "start "; }
    void Poke() { log += "poke "; }
    void Default() { log += "default "; }
    void EnterBusy() { log += "enter-busy "; }
    void LeaveIdle() { log += "leave-idle "; }
    void DefaultEntry() { log += "default-entry "; }
    void DefaultExit() { log += "default-exit "; }

    std::string log;
    StateMachineC machine;
};

class TraceCapture {
public:
    // The final clear drops whatever the set-up calls wrote, so lines holds just what is traced
    // after construction.
    explicit TraceCapture(int level, unsigned mask) {
        SetTraceWriter([this](std::string_view line) { lines.emplace_back(line); });
        DebugStreamC::Enable(1);
        SetDebugLevelMask(level, mask);
        lines.clear();
    }
    // The writer captured this object, so it has to be gone before lines is destroyed, which
    // happens right after this body.
    ~TraceCapture() {
        DebugStreamC::Enable(0);
        SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
        SetTraceWriter(nullptr);
    }
    std::vector<std::string> lines;
};

}  // namespace

TEST(StateMachineC, ChangeRunsExitActionEntryInOrder) {
    Owner o;
    StateMachineC& m = o.machine;
    ASSERT_TRUE(m.SetTransition(IDLE, START, m.NewAction(&Owner::Start), BUSY));
    ASSERT_TRUE(m.SetTransition(BUSY, STOP, nullptr, IDLE));
    m.StateAt(IDLE)->SetExitAction(m.NewAction(&Owner::LeaveIdle));
    m.StateAt(BUSY)->SetEntryAction(m.NewAction(&Owner::EnterBusy));
    m.SetDefaultAction(m.NewAction(&Owner::Default));
    m.SetDefaultEntryAction(m.NewAction(&Owner::DefaultEntry));
    m.SetDefaultExitAction(m.NewAction(&Owner::DefaultExit));

    // IDLE's exit, the START transition and BUSY's entry have actions of their own, so none of the
    // three defaults shows up in the log.
    m.ProcessEvent(START);
    EXPECT_EQ(o.log, "leave-idle start enter-busy ");
    EXPECT_EQ(m.State(), BUSY);
    o.log.clear();
    m.ProcessEvent(STOP);  // no action and no entry or exit of its own: the defaults
    EXPECT_EQ(o.log, "default-exit default default-entry ");
    EXPECT_EQ(m.State(), IDLE);
}

TEST(StateMachineC, SameStateRunsNoEntryOrExit) {
    Owner o;
    StateMachineC& m = o.machine;
    // Leads from IDLE back to IDLE. The exit action and the default entry set below would appear
    // in the log if the step counted as a change.
    m.SetTransition(IDLE, POKE, m.NewAction(&Owner::Poke), IDLE);
    m.StateAt(IDLE)->SetExitAction(m.NewAction(&Owner::LeaveIdle));
    m.SetDefaultEntryAction(m.NewAction(&Owner::DefaultEntry));
    m.SetDefaultAction(m.NewAction(&Owner::Default));
    m.ProcessEvent(POKE);
    EXPECT_EQ(o.log, "poke ");
    o.log.clear();
    m.ProcessEvent(STOP);  // never set: state kept, default action
    EXPECT_EQ(o.log, "default ");
    EXPECT_EQ(m.State(), IDLE);
}

TEST(StateMachineC, EventOutOfRangeDoesNothing) {
    // With all mask bits on, a trace line for a refused event would be caught here.
    TraceCapture trace(7, 0xFFFFFFFF);
    Owner o;
    o.machine.SetDefaultAction(o.machine.NewAction(&Owner::Default));
    // One past the last event and one below the first. LastEvent still reports them although no
    // step runs.
    for (int event : {static_cast<int>(kEvents), -1}) {
        o.machine.ProcessEvent(event);
        EXPECT_EQ(o.machine.LastEvent(), event);
    }
    EXPECT_EQ(o.log, "");
    EXPECT_TRUE(trace.lines.empty());
}

TEST(StateMachineC, SetTransitionChecksItsIndexes) {
    Owner o;
    StateMachineC& m = o.machine;
    // State, event and next state are each tried one past their end: 2, 3 and 2.
    EXPECT_FALSE(m.SetTransition(kStates, START, nullptr, IDLE));
    EXPECT_FALSE(m.SetTransition(IDLE, kEvents, nullptr, IDLE));
    EXPECT_FALSE(m.SetTransition(IDLE, START, nullptr, kStates));
    EXPECT_FALSE(m.SetTransition(-1, START, nullptr, IDLE));
    EXPECT_FALSE(m.StateAt(IDLE)->SetTransition(-1, nullptr, IDLE));
    EXPECT_EQ(m.StateAt(kStates), nullptr);
    EXPECT_FALSE(m.SetState(kStates));
    EXPECT_TRUE(m.SetState(BUSY));
    EXPECT_EQ(m.State(), BUSY);
}

TEST(StateMachineC, TracesBeforeAndAfterEachStep) {
    Owner o;
    StateMachineC& m = o.machine;
    m.SetTransition(IDLE, START, nullptr, BUSY);
    {
        TraceCapture trace(1, 1);  // the machine's own level and mask after construction
        m.ProcessEvent(START);
        // One line before the step names the old state and the event, one after it names the state
        // reached.
        EXPECT_EQ(trace.lines, (std::vector<std::string>{"IDLE : START\n", "BUSY\n"}));
    }
    m.SetTrace(4, 0x40, "M ");
    // The first capture ended with the block above; its destructor clears the one global writer,
    // so it must run before this one installs its own.
    TraceCapture trace(4, 0x40);
    // BUSY has no POKE transition: the state stays, yet both lines are still written.
    m.ProcessEvent(POKE);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"M BUSY : POKE\n", "M BUSY\n"}));
    // Level 3 is below the machine's 4 while the mask still matches, so the level alone silences
    // it.
    SetDebugLevelMask(3, 0x40);
    trace.lines.clear();
    m.ProcessEvent(POKE);
    EXPECT_TRUE(trace.lines.empty());
}

TEST(StateMachineC, NullNamesTraceAsEmpty) {
    struct Bare {
        Bare() : machine(this, nullptr, 1, nullptr, 1) {}
        StateMachineC machine;
    } bare;
    TraceCapture trace(1, 1);
    bare.machine.ProcessEvent(0);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{" : \n", "\n"}));
}

// Steps from several threads are serialised by the machine's lock.
TEST(StateMachineC, StepsFromThreadsDoNotOverlap) {
    struct Counter {
        Counter() : machine(this, kStateNames, kStates, kEventNames, kEvents) {
            machine.SetTransition(IDLE, POKE, machine.NewAction(&Counter::Count), IDLE);
        }
        // A plain increment loses counts if two actions run at once, so 4 threads of 1000 steps
        // reach 4000 only when the steps are serialised.
        void Count() { ++count; }
        int count = 0;
        StateMachineC machine;
    } counter;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) counter.machine.ProcessEvent(POKE);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter.count, 4000);
}
