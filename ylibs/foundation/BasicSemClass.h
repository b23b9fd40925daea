#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "foundation/AVLTreeC.h"
#include "foundation/PollWait.h"
#include "foundation/SemBaseClass.h"

class MultBasicSemClass;

// A mutex that spins a moment before it sleeps. An event's lock is held for
// a few instructions (and a drain of its descriptor), often just as a woken
// waiter takes it: spinning lets that waiter through without a second sleep
// and wake-up.
class AdaptiveMutexC {
public:
    AdaptiveMutexC();
    ~AdaptiveMutexC() { pthread_mutex_destroy(&mutex_); }
    AdaptiveMutexC(const AdaptiveMutexC&) = delete;
    AdaptiveMutexC& operator=(const AdaptiveMutexC&) = delete;
    void lock() { pthread_mutex_lock(&mutex_); }
    void unlock() { pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_;
};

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
    // The poll events that signal the object on that descriptor: readable.
    virtual short PollEvents() const;
    uintptr_t GetKey() const { return key_; }

protected:
    void LeaveAllSets();
    // Held while a thread makes the descriptor readable or drains it.
    AdaptiveMutexC& SignalLock() const { return signalLock_; }
    // A signalling thread counts its signal before it makes the descriptor
    // readable, and a woken waiter reads the count (MarkWoken), so all the
    // signalling thread did before is ordered before what the waiter does
    // next. The kernel orders this already; the counter makes it visible to
    // race checkers without the waiter queueing on the signaller's lock.
    void MarkSignalled() { signals_.fetch_add(1, std::memory_order_release); }
    void MarkWoken() const { (void)signals_.load(std::memory_order_acquire); }
    // After a wait found the descriptor ready: false when the object is not
    // signalled after all (the readiness was left over), and the wait goes on.
    virtual bool ConfirmWake() { return true; }
    // What the wait's poll saw on the descriptor (0 when it did not poll).
    virtual void NoteReadiness(short) {}
    // The thread about to wait on the object; whether the object was
    // signalled by that thread itself without making its descriptor readable.
    virtual void NoteWaiter() {}
    virtual bool SignalledLocally() const { return false; }

private:
    friend class MultBasicSemClass;
    // Guards every membership list: sets_ of objects and members of sets.
    // Changes take it exclusively; a waiter reads its own set shared.
    static std::shared_mutex& MembershipLock();

    AVLTreeC sets_;  // the MultBasicSemClass objects that hold this one
    uintptr_t key_;
    mutable AdaptiveMutexC signalLock_;
    std::atomic<uint64_t> signals_{0};
};
