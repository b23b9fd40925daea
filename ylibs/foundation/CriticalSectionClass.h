#pragma once

#include <mutex>

// Re-entrant lock; a named one traces every enter and leave at level 3.
class CriticalSectionClass {
public:
    static constexpr int kMaxName = 31;

    explicit CriticalSectionClass(const char* name = nullptr);
    CriticalSectionClass(const CriticalSectionClass&) = delete;
    CriticalSectionClass& operator=(const CriticalSectionClass&) = delete;

    void Enter();
    // Enters only when no other thread holds the section; false otherwise.
    bool TryEnter();
    void Leave();
    // Empty when no name, or a longer one than kMaxName, was given.
    const char* Name() const { return name_; }

private:
    std::recursive_mutex mutex_;
    char name_[kMaxName + 1] = {};
};

// Holds a critical section for one scope.
class CriticalSectionGuardC {
public:
    explicit CriticalSectionGuardC(CriticalSectionClass& lock) : lock_(lock) { lock_.Enter(); }
    ~CriticalSectionGuardC() { lock_.Leave(); }
    CriticalSectionGuardC(const CriticalSectionGuardC&) = delete;
    CriticalSectionGuardC& operator=(const CriticalSectionGuardC&) = delete;

private:
    CriticalSectionClass& lock_;
};
