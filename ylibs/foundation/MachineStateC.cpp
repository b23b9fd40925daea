/*
 * Fills a state's row with self-transitions and replaces single entries; an event outside the row
 * is refused and changes nothing.
 */
#include "foundation/MachineStateC.h"

MachineStateC::MachineStateC(int index, const char* name, int eventCount)
    : index_(index), name_(name), row_(eventCount > 0 ? eventCount : 0, TransitionC{nullptr, index}) {}

bool MachineStateC::SetTransition(int event, MachineActionBaseC* action, int nextIndex) {
    if (event < 0 || event >= EventCount()) return false;
    row_[event] = TransitionC{action, nextIndex};
    return true;
}
