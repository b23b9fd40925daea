#pragma once

#include <cstdint>

#include "foundation/StringC.h"
#include "foundation/YMsgDynValueC.h"
#include "net/client/YMsgNamedValueC.h"

// Kinds of the self-describing values of this system, carried in the value's
// flag byte.
enum YMsgValueKind : uint8_t {
    YMSG_KIND_INTEGER = 1,      // code-11 integer
    YMSG_KIND_STRING = 2,       // code-9 string
    YMSG_KIND_OCTETS = 3,       // code-6 byte array
    YMSG_KIND_NAMED_LIST = 4,   // named-value array
    YMSG_KIND_VALUE_LIST = 5,   // value array
};

// The named-value operations on a self-describing value.

// An empty value of a kind; an unknown kind holds an empty byte array.
YMsgDynValueC MakeDynValue(uint8_t kind);
// An integer of kind 1.
YMsgDynValueC MakeDynInteger(uint32_t value);

// The index of the first entry named name (bytes compared, case matters), -1 when none.
int FindIndex(const YMsgNamedValueArrayC& list, const StringC& name);
// Kind 4 only: replaces the entry named name, or appends one after the
// highest index; false when the stored list does not decode or store.
bool SetNamedValue(YMsgDynValueC& list, const StringC& name, const YMsgDynValueC& value);
// Kind 4 only: a copy of the entry's value when the name exists.
bool GetNamedValue(const YMsgDynValueC& list, const StringC& name, YMsgDynValueC& out);
// Kind 1 holding a code-11 integer only.
bool GetIntegerValue(const YMsgDynValueC& value, uint32_t& out);

// The dump of a value for trace lines; kinds 1 to 4 only, "" for others.
StringC DumpDynValue(const YMsgDynValueC& value, const StringC& prefix, const StringC& indent);
inline StringC DynValueToString(const YMsgDynValueC& value) { return DumpDynValue(value, "", ""); }
