#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/AVLTreeC.h"
#include "foundation/PollWait.h"
#include "foundation/SemBaseClass.h"

class MultBasicSemClass;

// A waitable object: a descriptor that stays readable while the object is
// signalled, and the key that a wait set reports when the object ends a wait.
// Derived classes that own a descriptor call LeaveAllSets() before closing it.
class BasicSemClass : public SemBaseClass {
public:
    // The key is the object's own address.
    BasicSemClass();
    explicit BasicSemClass(uintptr_t key);
    ~BasicSemClass() override;

    // The descriptor a wait set polls; -1 when there is none.
    virtual int GetHandle() const;
    uintptr_t GetKey() const { return key_; }

protected:
    void LeaveAllSets();
    // Held while a thread makes the descriptor readable; a woken waiter passes
    // through it (MarkWoken), so all the signalling thread did before, the
    // write included, is ordered before what the waiter does next. The kernel
    // orders this already; the lock makes it visible to race checkers.
    std::mutex& SignalLock() const { return signalLock_; }
    void MarkWoken() const { std::lock_guard<std::mutex> passed(signalLock_); }

private:
    friend class MultBasicSemClass;
    // Guards every membership list: sets_ of objects and members of sets.
    static std::mutex& MembershipLock();

    AVLTreeC sets_;  // the MultBasicSemClass objects that hold this one
    uintptr_t key_;
    mutable std::mutex signalLock_;
};
