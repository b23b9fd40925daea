#pragma once

// Destroys the object that a SharedPtrC shares once its last holder lets go.
class DeleterC {
public:
    virtual ~DeleterC() = default;
    virtual void Delete(void* object) = 0;
};

// Destroys and frees a heap StringC; null is ignored.
class StringDeleterC : public DeleterC {
public:
    void Delete(void* object) override;
};

// The one process-wide StringDeleterC. It is never destroyed, so shared texts
// released by other static objects at exit still find it.
DeleterC* GlobalStringDeleter();
