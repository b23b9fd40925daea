/*
 * Ties a waitable object to the wait sets that hold it, so that destroying the object takes it out
 * of each of them. One process-wide lock guards the membership lists on both sides.
 */
#include "foundation/BasicSemClass.h"

#include <poll.h>

#include "foundation/MultBasicSemClass.h"

AdaptiveMutexC::AdaptiveMutexC() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

BasicSemClass::BasicSemClass() : key_(reinterpret_cast<uintptr_t>(this)) {}

BasicSemClass::BasicSemClass(uintptr_t key) : key_(key) {}

BasicSemClass::~BasicSemClass() { LeaveAllSets(); }

int BasicSemClass::GetHandle() const { return -1; }

short BasicSemClass::PollEvents() const { return POLLIN; }

std::shared_mutex& BasicSemClass::MembershipLock() {
    static std::shared_mutex lock;
    return lock;
}

void BasicSemClass::LeaveAllSets() {
    std::lock_guard<std::shared_mutex> guard(MembershipLock());
    // Removing a set changes the tree and moves its cursor, so each pass starts again from the
    // first set.
    while (sets_.First()) {
        auto* set = static_cast<MultBasicSemClass*>(sets_.Current());
        set->DeleteMember(this);
        sets_.Remove(sets_.Key(set));
    }
}
