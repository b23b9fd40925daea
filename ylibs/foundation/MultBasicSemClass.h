#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/AVLTreeC.h"
#include "foundation/BasicSemClass.h"
#include "foundation/SemBaseClass.h"

struct pollfd;

// A set of waitable objects waited on together. Each wait starts the scan one
// member further on, so a member that stays signalled cannot starve the rest.
// Results: 0 success, 1 empty set or no memory, 2 time-out, 3 signalled,
// 4 key not in the set, 6 the wait failed.
class MultBasicSemClass : public SemBaseClass {
public:
    MultBasicSemClass() = default;
    ~MultBasicSemClass() override;
    MultBasicSemClass(const MultBasicSemClass&) = delete;
    MultBasicSemClass& operator=(const MultBasicSemClass&) = delete;

    int Add(BasicSemClass* obj) { return Insert(obj); }
    // An object under a key already present takes the earlier member's place.
    int Insert(BasicSemClass* obj);
    int Delete(uintptr_t key);
    int Remove(BasicSemClass* obj) { return obj ? Delete(obj->GetKey()) : 4; }
    int Wait(int ms) { return WaitForAny(ms); }
    int WaitForAny(int ms);
    // Key of the member that ended the last wait; 0 after a time-out or failure,
    // or when that member has left the set since.
    uintptr_t GetSignaled();

private:
    friend class BasicSemClass;

    // Members ordered by key, compared as signed values.
    class MemberTreeC : public AVLTreeC {
    public:
        uintptr_t Key(const AVLElementC* element) const override;
        int Compare(uintptr_t a, uintptr_t b) const override;
    };

    void WarnDuringWait(const char* operation) const;
    // With the membership lock held: drops the member under its key when it is obj.
    void DeleteMember(BasicSemClass* obj);
    void Unlink(BasicSemClass* member);
    int BuildArrays(int* local);
    bool Woken(int index, short revents);

    MemberTreeC members_;
    pollfd* handles_ = nullptr;
    uintptr_t* keys_ = nullptr;
    int capacity_ = 0;
    int lastIndex_ = -1;  // array index that ended the last wait
    std::atomic<bool> inWait_{false};
    unsigned rotation_ = 0;
};
