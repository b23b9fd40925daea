#pragma once

#include <cstdint>

#include "foundation/ExceptionC.h"

enum RegexResultCode {
    yr_Success = 0,
    yr_IllegalParameter = 1,
    yr_InternalError = 2,
    yr_NotInitialized = 3,
    yr_CompilationError = 4,
    yr_DoesNotMatch = 5,
};

// Name of a yr_ code; "yr_ILLEGAL_ERROR_CODE" for any other value.
const char* RegexCodeName(int code);

// The result of every YRegex call: a yr_ code with where and detail texts.
class RegexResultC : public ExceptionC {
public:
    explicit RegexResultC(int code, const char* where = nullptr, const char* detail = nullptr)
        : ExceptionC(where, detail), code_(code) {}

    ExceptionC* Clone() const override;
    const char* Message() const override { return RegexCodeName(code_); }
    int Code() const { return code_; }

private:
    int32_t code_;
};
