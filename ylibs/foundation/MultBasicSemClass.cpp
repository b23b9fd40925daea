/*
 * Waits on several objects at once and remembers the key of the one that ended the wait.
 * WaitForAny copies the members into plain arrays under the shared membership lock, polls them
 * with that lock released, then looks the woken member up again by key, since it may have left in
 * between. Membership is recorded on two sides, in this set's tree and in the member's own list,
 * and both change under the exclusive lock.
 */
#include "foundation/MultBasicSemClass.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>

#include "foundation/Trace.h"

uintptr_t MultBasicSemClass::MemberTreeC::Key(const AVLElementC* element) const {
    return static_cast<const BasicSemClass*>(element)->GetKey();
}

// Signed order puts a key with all bits set, read as -1, before 0. Comparing avoids the overflow
// that a subtraction could cause.
int MultBasicSemClass::MemberTreeC::Compare(uintptr_t a, uintptr_t b) const {
    auto sa = static_cast<intptr_t>(a);
    auto sb = static_cast<intptr_t>(b);
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}

MultBasicSemClass::~MultBasicSemClass() {
    {
        // Each pass starts again from First(), because Unlink has just removed the current member
        // from the tree.
        std::lock_guard<std::shared_mutex> guard(BasicSemClass::MembershipLock());
        while (members_.First()) Unlink(static_cast<BasicSemClass*>(members_.Current()));
    }
    std::free(handles_);
    std::free(keys_);
}

void MultBasicSemClass::WarnDuringWait(const char* operation) const {
    if (inWait_) DebugPrintLevel(0, "MultBasicSemClass::%s Error: %s during Wait\n", operation, operation);
}

int MultBasicSemClass::Insert(BasicSemClass* obj) {
    if (!obj) return 1;
    WarnDuringWait("Insert");
    std::lock_guard<std::shared_mutex> guard(BasicSemClass::MembershipLock());
    // Looked up before the insertion: afterwards the key leads to obj, and the earlier member's
    // list could no longer be told to drop this set.
    auto* earlier = static_cast<BasicSemClass*>(members_.Find(obj->GetKey()));
    if (earlier == obj) return 0;
    if (!members_.Insert(obj)) return 1;
    if (earlier) earlier->sets_.Remove(earlier->sets_.Key(this));
    if (!obj->sets_.Insert(this)) {
        members_.Remove(obj->GetKey());
        return 1;
    }
    return 0;
}

int MultBasicSemClass::Delete(uintptr_t key) {
    WarnDuringWait("Delete");
    std::lock_guard<std::shared_mutex> guard(BasicSemClass::MembershipLock());
    auto* member = static_cast<BasicSemClass*>(members_.Find(key));
    if (!member) return 4;
    Unlink(member);
    return 0;
}

void MultBasicSemClass::DeleteMember(BasicSemClass* obj) {
    // A different object under the same key stays. No lock is taken here, as the caller holds it
    // and a second lock would deadlock.
    if (members_.Find(obj->GetKey()) != obj) return;
    WarnDuringWait("Delete");
    Unlink(obj);
}

// Removes the member from this set and this set from the member's list.
void MultBasicSemClass::Unlink(BasicSemClass* member) {
    members_.Remove(member->GetKey());
    member->sets_.Remove(member->sets_.Key(this));
}

// Fills the arrays, member i (in key order) at (rotation + i) mod n; n, or -1.
// *local: the lowest index of a member signalled by this thread itself, or -1.
int MultBasicSemClass::BuildArrays(int* local) {
    std::shared_lock<std::shared_mutex> guard(BasicSemClass::MembershipLock());
    const int n = members_.Count();
    if (n < 1) return -1;
    if (n > capacity_) {
        // A failed realloc leaves the old block valid, so each pointer is replaced only on
        // success. The capacity rises once both have grown; otherwise the next call tries again.
        auto* handles = static_cast<pollfd*>(std::realloc(handles_, n * sizeof(pollfd)));
        if (handles) handles_ = handles;
        auto* keys = static_cast<uintptr_t*>(std::realloc(keys_, n * sizeof(uintptr_t)));
        if (keys) keys_ = keys;
        if (!handles || !keys) return -1;
        capacity_ = n;
    }
    int i = 0;
    for (bool more = members_.First(); more; more = members_.Step(0), ++i) {
        auto* member = static_cast<BasicSemClass*>(members_.Current());
        // With three members and rotation_ at 1, members 0, 1 and 2 go to places 1, 2 and 0.
        const int at = static_cast<int>((rotation_ + i) % n);
        handles_[at] = pollfd{};
        handles_[at].fd = member->GetHandle();
        handles_[at].events = member->PollEvents();
        keys_[at] = member->GetKey();
        member->NoteWaiter();
        if (member->SignalledLocally() && (*local < 0 || at < *local)) *local = at;
    }
    ++rotation_;
    return n;
}

int MultBasicSemClass::WaitForAny(int ms) {
    inWait_ = true;
    lastIndex_ = -1;
    // Fixed once, so that further rounds of the loop use up the remaining time instead of starting
    // it anew. A negative ms is passed on as it is and ignores the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    int result = 1;
    for (;;) {
        int local = -1;
        const int n = BuildArrays(&local);
        if (n <= 0) {
            result = 1;
            break;
        }
        // A member its waiting thread set itself ends the wait without a poll.
        int index = local;
        result = local >= 0 ? 3 : PollWait(handles_, n, ms < 0 ? ms : MsUntil(deadline), &index);
        // A locally signalled member was not polled, so its revents entry holds no result and 0
        // stands in. When the member does not confirm the wake, the loop builds the arrays again
        // and waits on.
        if (result != 3 || Woken(index, index == local ? 0 : handles_[index].revents)) {
            if (result == 3) lastIndex_ = index;
            break;
        }
    }
    inWait_ = false;
    return result;
}

// Whether the member at index ended the wait; one that left the set meanwhile did.
bool MultBasicSemClass::Woken(int index, short revents) {
    std::shared_lock<std::shared_mutex> guard(BasicSemClass::MembershipLock());
    auto* member = static_cast<BasicSemClass*>(members_.Find(keys_[index]));
    if (member == nullptr) return true;
    member->MarkWoken();
    member->NoteReadiness(revents);
    return member->ConfirmWake();
}

uintptr_t MultBasicSemClass::GetSignaled() {
    if (lastIndex_ < 0) return 0;
    const uintptr_t key = keys_[lastIndex_];
    std::shared_lock<std::shared_mutex> guard(BasicSemClass::MembershipLock());
    return members_.Find(key) ? key : 0;
}
