#pragma once

#include "foundation/BinaryBufferC.h"
#include "foundation/StringC.h"
#include "net/rpc/YRPCCodes.h"

class YMsgClass;

// One result of a call: a record, an error report or the end mark.
class YRPCResultItemC {
public:
    // Null when no memory could be had.
    static YRPCResultItemC* NewRecord(const void* bytes, unsigned length);
    static YRPCResultItemC* NewError(int code, const StringC& text);
    static YRPCResultItemC* NewFin();

    virtual ~YRPCResultItemC();
    YRPCResultItemC(const YRPCResultItemC&) = delete;
    YRPCResultItemC& operator=(const YRPCResultItemC&) = delete;

    unsigned GetKind() const { return kind_; }
    // RES_Record: the bytes of the record.
    const BinaryBufferC& GetRecord() const { return record_; }
    // RES_Error: the callee's code (a signed 16-bit value) and text.
    int GetErrorCode() const { return errorCode_; }
    const StringC& GetErrorText() const { return errorText_; }

    // RES_Record: the record becomes a copy of the bytes; false when no
    // memory could be had, and for other kinds.
    bool AssignRecord(const void* bytes, unsigned length);
    // RES_Record: decodes the record into value; true when it decoded whole.
    bool DecodeInto(YMsgClass& value) const;

private:
    explicit YRPCResultItemC(unsigned kind) : kind_(kind) {}

    unsigned kind_;
    BinaryBufferC record_;
    int errorCode_ = 0;
    StringC errorText_;
};
