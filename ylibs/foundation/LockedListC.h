#pragma once

#include "foundation/CriticalSectionClass.h"
#include "foundation/LinkedListC.h"

// A LinkedListC shared between threads: users hold Lock() around every use.
template <typename T>
class LockedListC : public LinkedListC<T> {
public:
    void Enter() { lock_.Enter(); }
    void Leave() { lock_.Leave(); }
    CriticalSectionClass& Lock() { return lock_; }

private:
    CriticalSectionClass lock_;
};
