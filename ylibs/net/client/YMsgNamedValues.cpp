/*
 * Makes, edits, searches and prints self-describing values. A named list is held encoded inside
 * its value, so SetNamedValue and GetNamedValue decode it into an array and look the name up with
 * FindIndex, and a change is encoded back whole. Printing recurses: DumpDynValue hands lists to
 * DumpList, which calls it for each entry.
 */
#include "net/client/YMsgNamedValues.h"

#include <cstring>

#include "foundation/YMsgArrayClass.h"
#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgUInt32Class.h"

namespace {

bool Store(YMsgDynValueC& out, const YMsgClass& inner, uint8_t kind) { return out.SetValue(inner, kind); }

bool IsNamedList(const YMsgDynValueC& value) {
    return value.Flag() == YMSG_KIND_NAMED_LIST && value.ValueType() == 1;
}

// Lists nested deeper than this are shown as "{...}": a peer's answer can nest thousands deep.
constexpr int kMaxDumpDepth = 8;

StringC DumpList(const YMsgDynValueC& value, const StringC& prefix, const StringC& indent) {
    // Each level indents by three blanks, so the indent measures the depth: starting from an empty
    // one, 24 blanks mean eight levels are already open.
    if (indent.Length() >= 3 * kMaxDumpDepth) return prefix + "{...}\n";
    YMsgNamedValueArrayC list;
    if (!value.GetValue(list)) return StringC();
    const StringC inner = indent + "   ";
    StringC text = prefix + "{\n";
    for (int i = list.NextUsed(-1); i >= 0; i = list.NextUsed(i)) {
        const YMsgNamedValueC* entry = list.At(i);
        // The name already begins the line, so the entry gets an empty prefix and only its inner
        // lines use the indent.
        text += inner + entry->GetName() + ": " + DumpDynValue(entry->GetValue(), "", inner);
    }
    return text + indent + "}\n";
}

}  // namespace

YMsgDynValueC MakeDynValue(uint8_t kind) {
    YMsgDynValueC value;
    switch (kind) {
    case YMSG_KIND_INTEGER: Store(value, YMsgUInt32Class(), kind); break;
    case YMSG_KIND_STRING: Store(value, YMsgStringClass(), kind); break;
    case YMSG_KIND_NAMED_LIST: Store(value, YMsgNamedValueArrayC(), kind); break;
    case YMSG_KIND_VALUE_LIST: Store(value, YMsgValueArrayC(), kind); break;
    // A kind without a case of its own gets an empty array carrying that kind.
    default: Store(value, YMsgArrayClass(), kind); break;
    }
    return value;
}

YMsgDynValueC MakeDynInteger(uint32_t number) {
    YMsgDynValueC value;
    value.SetInteger(number, YMSG_KIND_INTEGER);
    return value;
}

int FindIndex(const YMsgNamedValueArrayC& list, const StringC& name) {
    for (int i = list.NextUsed(-1); i >= 0; i = list.NextUsed(i)) {
        const StringC& entry = list.At(i)->GetName();
        // Comparing lengths first and then bytes makes the match exact, with case and inner NULs
        // counting.
        if (entry.Length() == name.Length() && memcmp(entry.CStr(), name.CStr(), name.Length()) == 0) return i;
    }
    return -1;
}

bool SetNamedValue(YMsgDynValueC& listValue, const StringC& name, const YMsgDynValueC& value) {
    YMsgNamedValueArrayC list;
    if (!IsNamedList(listValue) || !listValue.GetValue(list)) return false;
    int index = FindIndex(list, name);
    // A new name goes behind the last used slot: with 0, 1 and 2 in use it gets 3. A known name
    // keeps its slot and has its value replaced.
    if (index < 0) index = list.HighestUsed() + 1;
    YMsgNamedValueC* entry = list.At(index, true);
    if (entry == nullptr) return false;
    entry->SetName(name);
    entry->SetValue(value);
    // The array is a decoded copy, so listValue changes only here and the earlier failures leave
    // it as it was.
    return listValue.SetValue(list, YMSG_KIND_NAMED_LIST);
}

bool GetNamedValue(const YMsgDynValueC& listValue, const StringC& name, YMsgDynValueC& out) {
    YMsgNamedValueArrayC list;
    if (!IsNamedList(listValue) || !listValue.GetValue(list)) return false;
    const int index = FindIndex(list, name);
    if (index < 0) return false;
    out = list.At(index)->GetValue();
    return true;
}

// Sets out only on success, so a caller's starting value survives a failure.
bool GetIntegerValue(const YMsgDynValueC& value, uint32_t& out) {
    YMsgUInt32Class integer;
    if (value.Flag() != YMSG_KIND_INTEGER || !value.GetValue(integer)) return false;
    out = integer.Get();
    return true;
}

StringC DumpDynValue(const YMsgDynValueC& value, const StringC& prefix, const StringC& indent) {
    switch (value.Flag()) {
    case YMSG_KIND_INTEGER: {
        uint32_t number = 0;
        GetIntegerValue(value, number);
        // Shown as signed: 0xFFFFFFFF prints as -1.
        return prefix + StringC::Format("integer: %d\n", static_cast<int>(number));
    }
    case YMSG_KIND_STRING: return prefix + "string: '" + value.GetString() + "'\n";
    // Octets carry parameter values: their length only.
    case YMSG_KIND_OCTETS: return prefix + StringC::Format("octetstring: %u bytes\n", value.ToBuffer().Length());
    case YMSG_KIND_NAMED_LIST: return DumpList(value, prefix, indent);
    // Other kinds, value lists among them, give an empty text.
    default: return StringC();
    }
}
