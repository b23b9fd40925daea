#pragma once

#include <cstdint>
#include <new>

#include "foundation/CriticalSectionClass.h"
#include "foundation/DeleterC.h"

// Reference-counted pointer whose count is guarded by its own lock, so copies
// may be made and dropped on different threads. The deleter destroys the
// object with the last holder.
template <typename T>
class SharedPtrC {
public:
    SharedPtrC() = default;
    // Takes the object with count 1; when no count or lock can be had the
    // object is deleted at once and the pointer stays empty.
    explicit SharedPtrC(T* object, DeleterC* deleter = GlobalStringDeleter());
    SharedPtrC(const SharedPtrC& other) { Share(other); }
    SharedPtrC& operator=(const SharedPtrC& other);
    ~SharedPtrC() { Release(); }

    void Release();
    T* Get() const { return object_; }

private:
    void Share(const SharedPtrC& other);

    T* object_ = nullptr;
    int32_t* count_ = nullptr;
    CriticalSectionClass* lock_ = nullptr;
    DeleterC* deleter_ = GlobalStringDeleter();
};

template <typename T>
SharedPtrC<T>::SharedPtrC(T* object, DeleterC* deleter) : deleter_(deleter) {
    if (object == nullptr) return;
    count_ = new (std::nothrow) int32_t(1);
    lock_ = count_ ? new (std::nothrow) CriticalSectionClass() : nullptr;
    if (lock_ == nullptr) {
        delete count_;
        count_ = nullptr;
        deleter_->Delete(object);
        return;
    }
    object_ = object;
}

template <typename T>
void SharedPtrC<T>::Share(const SharedPtrC& other) {
    deleter_ = other.deleter_;
    if (other.count_ == nullptr) return;
    CriticalSectionGuardC guard(*other.lock_);
    ++*other.count_;
    object_ = other.object_;
    count_ = other.count_;
    lock_ = other.lock_;
}

template <typename T>
SharedPtrC<T>& SharedPtrC<T>::operator=(const SharedPtrC& other) {
    if (count_ != other.count_ || count_ == nullptr) {  // sharing already (or self): nothing to do
        Release();
        Share(other);
    }
    return *this;
}

template <typename T>
void SharedPtrC<T>::Release() {
    if (count_ != nullptr) {
        lock_->Enter();
        if (--*count_ > 0) {
            lock_->Leave();
        } else {
            delete count_;
            deleter_->Delete(object_);
            lock_->Leave();
            delete lock_;
        }
    }
    object_ = nullptr;
    count_ = nullptr;
    lock_ = nullptr;
}
