#include "foundation/BasicSemClass.h"

#include "foundation/MultBasicSemClass.h"

BasicSemClass::BasicSemClass() : key_(reinterpret_cast<uintptr_t>(this)) {}

BasicSemClass::BasicSemClass(uintptr_t key) : key_(key) {}

BasicSemClass::~BasicSemClass() { LeaveAllSets(); }

int BasicSemClass::GetHandle() const { return -1; }

std::mutex& BasicSemClass::MembershipLock() {
    static std::mutex lock;
    return lock;
}

void BasicSemClass::LeaveAllSets() {
    std::lock_guard<std::mutex> guard(MembershipLock());
    while (sets_.First()) {
        auto* set = static_cast<MultBasicSemClass*>(sets_.Current());
        set->DeleteMember(this);
        sets_.Remove(sets_.Key(set));
    }
}
