/*
 * Builds, copies and prints errors that form a chain through their causes. Copies share the two
 * texts but clone the cause, so a destructor deletes only its own chain, and FullText walks that
 * chain recursively.
 */
#include "foundation/ExceptionC.h"

#include <new>
#include <utility>

SharedPtrC<StringC> ExceptionC::NewText(const char* text) {
    if (text == nullptr) return SharedPtrC<StringC>();
    // Out of memory gives a null pointer, which later reads as "", just like a text not given.
    return SharedPtrC<StringC>(new (std::nothrow) StringC(text));
}

ExceptionC::ExceptionC(const char* where, const char* detail) : where_(NewText(where)), detail_(NewText(detail)) {}

ExceptionC::ExceptionC(const ExceptionC& other)
    : where_(other.where_), detail_(other.detail_), cause_(other.cause_ ? other.cause_->Clone() : nullptr) {}

ExceptionC& ExceptionC::operator=(const ExceptionC& other) {
    if (this == &other) return *this;
    where_ = other.where_;
    detail_ = other.detail_;
    // Comes last: other may lie in this object's own cause chain, which SetCause deletes.
    SetCause(other.cause_);
    return *this;
}

ExceptionC::~ExceptionC() { delete cause_; }

// The copy is made before the old cause goes: e may be that cause or lie in its chain.
void ExceptionC::SetCause(const ExceptionC* e) {
    ExceptionC* copy = e ? e->Clone() : nullptr;
    delete cause_;
    cause_ = copy;
}

const char* ExceptionC::FullText() const {
    StringC text(Message());
    if (*Where() != '\0') {
        text += "@";
        text += Where();
    }
    if (*Detail() != '\0') {
        text += "[";
        text += Detail();
        text += "]";
    }
    if (cause_ != nullptr) {
        text += " -> ";
        text += cause_->FullText();
    }
    fullText_ = std::move(text);
    return fullText_.CStr();
}

const char* ExceptionText(const ExceptionC* e) { return e ? e->FullText() : ""; }
