#include "foundation/CriticalSectionClass.h"

#include <cstring>

#include "foundation/Trace.h"

CriticalSectionClass::CriticalSectionClass(const char* name) {
    if (name && std::strlen(name) <= kMaxName) std::strcpy(name_, name);
}

void CriticalSectionClass::Enter() {
    if (name_[0]) DebugPrintLevelMask(3, 0, "%s:E\n", name_);
    mutex_.lock();
}

void CriticalSectionClass::Leave() {
    mutex_.unlock();
    if (name_[0]) DebugPrintLevelMask(3, 0, "%s:L\n", name_);
}
