/*
 * Runs a table of states in which each event selects an action and a next state. States and
 * transitions are set up first; ProcessEvent then does one step under the lock, running exit,
 * transition and entry actions in that order and using the machine's defaults where a state or
 * transition has none.
 */
#include "foundation/StateMachineC.h"

#include <utility>

#include "foundation/Trace.h"

StateMachineC::StateMachineC(void* owner, const char* const* stateNames, int stateCount,
                             const char* const* eventNames, int eventCount)
    : owner_(owner) {
    for (int i = 0; i < stateCount; ++i) states_.emplace_back(i, stateNames ? stateNames[i] : nullptr, eventCount);
    for (int i = 0; i < eventCount; ++i) eventNames_.emplace_back(eventNames ? eventNames[i] : nullptr);
}

StateMachineC::~StateMachineC() = default;

MachineActionBaseC* StateMachineC::Adopt(std::unique_ptr<MachineActionBaseC> action) {
    // The vector holds pointers, so an action stays at its address when the vector grows and
    // transitions can keep the raw pointer.
    actions_.push_back(std::move(action));
    return actions_.back().get();
}

bool StateMachineC::SetTransition(int state, int event, MachineActionBaseC* action, int next) {
    // ProcessEvent uses next directly as an index into states_, so its range is checked here.
    if (state < 0 || state >= StateCount() || next < 0 || next >= StateCount()) return false;
    return states_[state].SetTransition(event, action, next);
}

void StateMachineC::SetTrace(int level, unsigned mask, const char* name) {
    traceLevel_ = level;
    traceMask_ = mask;
    name_ = name;
}

bool StateMachineC::SetState(int index) {
    if (index < 0 || index >= StateCount()) return false;
    CriticalSectionGuardC guard(lock_);
    current_ = index;
    return true;
}

int StateMachineC::State() const {
    CriticalSectionGuardC guard(lock_);
    return current_;
}

int StateMachineC::LastEvent() const {
    CriticalSectionGuardC guard(lock_);
    return lastEvent_;
}

MachineStateC* StateMachineC::StateAt(int index) {
    return (index >= 0 && index < StateCount()) ? &states_[index] : nullptr;
}

void StateMachineC::RunAction(MachineActionBaseC* action, MachineActionBaseC* fallback) {
    if (action == nullptr) action = fallback;
    if (action != nullptr) action->Run();
}

void StateMachineC::ProcessEvent(int event) {
    CriticalSectionGuardC guard(lock_);
    // Recorded before the range check, so LastEvent also reports an event that was ignored.
    lastEvent_ = event;
    if (event < 0 || event >= EventCount() || states_.empty()) return;

    const MachineStateC& from = states_[current_];
    const MachineStateC::TransitionC transition = from.Transition(event);
    DebugPrintLevelMask(traceLevel_, traceMask_, "%s%s : %s\n", name_.CStr(), from.Name().CStr(),
                        eventNames_[event].CStr());
    // A step from 1 to 1 runs only the transition action; a step from 0 to 2 also runs the exit
    // action of 0 and the entry action of 2. Exit and transition actions run before current_ is
    // updated.
    bool changes = transition.next != current_;
    if (changes) RunAction(from.ExitAction(), defaultExit_);
    RunAction(transition.action, defaultAction_);

    current_ = transition.next;
    const MachineStateC& to = states_[current_];
    DebugPrintLevelMask(traceLevel_, traceMask_, "%s%s\n", name_.CStr(), to.Name().CStr());
    if (changes) RunAction(to.EntryAction(), defaultEntry_);
}
