#pragma once

#include <vector>

#include "foundation/MachineActionC.h"
#include "foundation/StringC.h"

// One state of a StateMachineC: its row of transitions, one per event.
class MachineStateC {
public:
    struct TransitionC {
        MachineActionBaseC* action;  // null: the machine's default action
        int next;                    // index of the next state
    };

    // Every entry starts without action and leads back to this state.
    MachineStateC(int index, const char* name, int eventCount);

    bool SetTransition(int event, MachineActionBaseC* action, int nextIndex);
    const TransitionC& Transition(int event) const { return row_[event]; }

    int Index() const { return index_; }
    const StringC& Name() const { return name_; }
    int EventCount() const { return static_cast<int>(row_.size()); }

    MachineActionBaseC* EntryAction() const { return entry_; }
    MachineActionBaseC* ExitAction() const { return exit_; }
    void SetEntryAction(MachineActionBaseC* action) { entry_ = action; }
    void SetExitAction(MachineActionBaseC* action) { exit_ = action; }

private:
    int index_;
    StringC name_;
    std::vector<TransitionC> row_;
    MachineActionBaseC* entry_ = nullptr;
    MachineActionBaseC* exit_ = nullptr;
};
