#pragma once

#include "foundation/SharedPtrC.h"
#include "foundation/StringC.h"

// An error returned by value, never thrown: where it happened and a detail
// text, both shared between copies, and an owned copy of its cause.
class ExceptionC {
public:
    // A null text leaves that part empty.
    ExceptionC(const char* where, const char* detail);
    ExceptionC(const ExceptionC& other);
    ExceptionC& operator=(const ExceptionC& other);
    virtual ~ExceptionC();

    // A heap copy of the same class; null when out of memory.
    virtual ExceptionC* Clone() const = 0;
    // The text that names the error.
    virtual const char* Message() const = 0;

    // Keeps a copy of e with its whole chain of causes; null clears.
    void SetCause(const ExceptionC* e);
    const ExceptionC* Cause() const { return cause_; }
    // "" when not given.
    const char* Where() const { return Text(where_); }
    const char* Detail() const { return Text(detail_); }
    // Message, "@where", "[detail]" (each part only when not empty), then
    // " -> " and the cause's full text. Kept in the exception until the next call.
    const char* FullText() const;

private:
    static SharedPtrC<StringC> NewText(const char* text);
    static const char* Text(const SharedPtrC<StringC>& text) { return text.Get() ? text.Get()->CStr() : ""; }

    SharedPtrC<StringC> where_;
    SharedPtrC<StringC> detail_;
    ExceptionC* cause_ = nullptr;
    mutable StringC fullText_;
};

// The full text of e; "" for a null e.
const char* ExceptionText(const ExceptionC* e);
