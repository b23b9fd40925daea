/*
 * Makes and refills the results of a call. The kind is fixed at construction and decides which
 * fields count, so the record operations check it first. The factories return items that the
 * receiver must free.
 */
#include "net/rpc/YRPCResultItemC.h"

#include <new>

#include "foundation/YMsgClass.h"

YRPCResultItemC* YRPCResultItemC::NewRecord(const void* bytes, unsigned length) {
    auto* item = new (std::nothrow) YRPCResultItemC(RES_Record);
    // An empty record is valid and skips the copy; a failed copy yields null, not a half-made
    // item.
    if (item != nullptr && length > 0 && !item->record_.Assign(bytes, length)) {
        delete item;
        return nullptr;
    }
    return item;
}

bool YRPCResultItemC::AssignRecord(const void* bytes, unsigned length) {
    return kind_ == RES_Record && record_.Assign(bytes, length);
}

YRPCResultItemC* YRPCResultItemC::NewError(int code, const StringC& text) {
    auto* item = new (std::nothrow) YRPCResultItemC(RES_Error);
    if (item != nullptr) {
        item->errorCode_ = code;
        item->errorText_ = text;
    }
    return item;
}

YRPCResultItemC* YRPCResultItemC::NewFin() { return new (std::nothrow) YRPCResultItemC(RES_Fin); }

YRPCResultItemC::~YRPCResultItemC() = default;

bool YRPCResultItemC::DecodeInto(YMsgClass& value) const {
    // For another kind, value is left untouched.
    return kind_ == RES_Record && value.Decode(record_.Data(), static_cast<int>(record_.Length()));
}
