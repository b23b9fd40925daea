/*
 * Wraps a recursive mutex and, for a named section, traces each entry and exit.
 */
#include "foundation/CriticalSectionClass.h"

#include <cstring>

#include "foundation/Trace.h"

CriticalSectionClass::CriticalSectionClass(const char* name) {
    if (name && std::strlen(name) <= kMaxName) std::strcpy(name_, name);
}

void CriticalSectionClass::Enter() {
    // Traced before locking, so the line appears even while the thread still waits.
    if (name_[0]) DebugPrintLevelMask(3, 0, "%s:E\n", name_);
    mutex_.lock();
}

bool CriticalSectionClass::TryEnter() {
    if (!mutex_.try_lock()) return false;
    // Traced after locking, so a failed try leaves no line.
    if (name_[0]) DebugPrintLevelMask(3, 0, "%s:E\n", name_);
    return true;
}

// Traced before unlocking: once unlocked, another thread may destroy the section.
void CriticalSectionClass::Leave() {
    if (name_[0]) DebugPrintLevelMask(3, 0, "%s:L\n", name_);
    mutex_.unlock();
}
