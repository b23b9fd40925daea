#pragma once

#include <memory>
#include <vector>

#include "foundation/CriticalSectionClass.h"
#include "foundation/MachineActionC.h"
#include "foundation/MachineStateC.h"
#include "foundation/StringC.h"

// Table-driven state machine: for every state and event an action and a
// next state. Each step traces "<name><state> : <event>" and "<name><new state>".
class StateMachineC {
public:
    // The owner is what NewAction's member functions are called on.
    StateMachineC(void* owner, const char* const* stateNames, int stateCount, const char* const* eventNames,
                  int eventCount);
    virtual ~StateMachineC();
    StateMachineC(const StateMachineC&) = delete;
    StateMachineC& operator=(const StateMachineC&) = delete;

    // One step, serialised with every other step by the machine's lock.
    virtual void ProcessEvent(int event);

    // Owner must be the type of the owner given to the constructor.
    template <class Owner>
    MachineActionBaseC* NewAction(void (Owner::*fn)());

    bool SetTransition(int state, int event, MachineActionBaseC* action, int next);
    void SetDefaultAction(MachineActionBaseC* action) { defaultAction_ = action; }
    void SetDefaultEntryAction(MachineActionBaseC* action) { defaultEntry_ = action; }
    void SetDefaultExitAction(MachineActionBaseC* action) { defaultExit_ = action; }
    void SetTrace(int level, unsigned mask, const char* name);

    // Puts the machine into a state without running any action.
    bool SetState(int index);
    int State() const;
    int LastEvent() const;
    MachineStateC* StateAt(int index);
    int StateCount() const { return static_cast<int>(states_.size()); }
    int EventCount() const { return static_cast<int>(eventNames_.size()); }

private:
    MachineActionBaseC* Adopt(std::unique_ptr<MachineActionBaseC> action);
    static void RunAction(MachineActionBaseC* action, MachineActionBaseC* fallback);

    mutable CriticalSectionClass lock_;
    void* owner_;
    int current_ = 0;
    std::vector<MachineStateC> states_;
    std::vector<std::unique_ptr<MachineActionBaseC>> actions_;
    MachineActionBaseC* defaultAction_ = nullptr;
    MachineActionBaseC* defaultEntry_ = nullptr;
    MachineActionBaseC* defaultExit_ = nullptr;
    int lastEvent_ = -1;
    int traceLevel_ = 1;
    unsigned traceMask_ = 1;
    StringC name_;
    std::vector<StringC> eventNames_;
};

template <class Owner>
MachineActionBaseC* StateMachineC::NewAction(void (Owner::*fn)()) {
    return Adopt(std::make_unique<MachineActionC<Owner>>(static_cast<Owner*>(owner_), fn));
}
