// UniParamsDbC's reads and writes of single values by parameter name.

#include "foundation/Trace.h"
#include "params/UniParamsDbC.h"

// The load mode decides the source: with set values loaded the answer comes from the set's own
// tree, otherwise ReadParamValue asks the back end. out is written only on success, so a caller's
// default survives a failed read.
bool UniParamsDbC::GetParameter(const StringC& setName, const StringC& name, UniParamValueC& out) {
    UniParamSetC* set = FindSet(setName);
    if (set == nullptr) {
        DebugPrintLevel(0, "ERROR: UniParamsDbC::GetParameter(%s): Set is NULL\n", setName.CStr());
        return false;
    }
    if (loadMode_ & UNIPARAMS_LOAD_SET_VALUES) {
        const UniParamValueC* stored = set->Values().Find(name.CStr());
        if (stored == nullptr) {
            DebugPrintLevel(0, "ERROR: UniParamsDbC::GetParameter(%s): Values.Find failed\n", setName.CStr());
            return false;
        }
        // A deleted value fails without a trace line, unlike a name the tree does not hold.
        if (stored->IsDeleted()) return false;
        out = *stored;
        return true;
    }
    UniParamValueC value;
    if (!ReadParamValue(set, name, &value)) {
        DebugPrintLevel(1, "ERROR: UniParamsDbC::GetParameter(%s): ReadParamValue failed\n", setName.CStr());
        return false;
    }
    out = value;
    return true;
}

bool UniParamsDbC::GetCurrentParameter(const StringC& name, UniParamValueC& out) {
    return GetParameter(currentSetName_, name, out);
}

UniParamValueC UniParamsDbC::GetCurrentParameterValue(const StringC& name) {
    UniParamValueC value;
    // Success is tested first, so a failure yields a fresh value of kind none whatever the lookup
    // did.
    return GetCurrentParameter(name, value) ? value : UniParamValueC();
}

// Only a value the set holds can be replaced: the stored value gives the
// kind the back end reads the payload as, so another kind is refused here.
bool UniParamsDbC::SetParameterPayload(const StringC& setName, const StringC& name, int kind, const void* payload) {
    UniParamSetC* set = FindSet(setName);
    if (set == nullptr) return false;
    UniParamValueC* stored = set->Values().Find(name.CStr());
    // The kind has to match because payload is untyped: the back end would otherwise read, say, an
    // int32_t as a StringC.
    if (stored == nullptr || stored->IsDeleted() || stored->GetKind() != kind) return false;
    // stored is passed by reference and is the object inside the set, not a copy of it.
    return WriteParamValue(setName, *stored, payload);
}

bool UniParamsDbC::SetIntegerParameter(const StringC& setName, const StringC& name, int32_t value) {
    // The payload is the address of the argument, so it is valid only until this call returns. The
    // kind constant must name the type pointed to; the compiler cannot check that pair.
    return SetParameterPayload(setName, name, UNIPARAM_INTEGER, &value);
}

bool UniParamsDbC::SetStringParameter(const StringC& setName, const StringC& name, const StringC& value) {
    return SetParameterPayload(setName, name, UNIPARAM_STRING, &value);
}

bool UniParamsDbC::SetDateParameter(const StringC& setName, const StringC& name, const DateTimeC& value) {
    // This comes before the set is looked up, so lastError_ keeps the code it had.
    if (value.GetTime() == -1) return false;
    return SetParameterPayload(setName, name, UNIPARAM_DATETIME, &value);
}

bool UniParamsDbC::SetBinaryParameter(const StringC& setName, const StringC& name, const BinaryBufferC& value) {
    return SetParameterPayload(setName, name, UNIPARAM_BINARY, &value);
}

bool UniParamsDbC::SetCurrentIntegerParameter(const StringC& name, int32_t value) {
    // currentSetName_ is "GLOBAL" from construction on, so this works before another set is
    // chosen.
    return SetIntegerParameter(currentSetName_, name, value);
}

bool UniParamsDbC::SetCurrentStringParameter(const StringC& name, const StringC& value) {
    return SetStringParameter(currentSetName_, name, value);
}

bool UniParamsDbC::SetCurrentDateParameter(const StringC& name, const DateTimeC& value) {
    return SetDateParameter(currentSetName_, name, value);
}

bool UniParamsDbC::SetCurrentBinaryParameter(const StringC& name, const BinaryBufferC& value) {
    return SetBinaryParameter(currentSetName_, name, value);
}

StringC UniParamsDbC::GetGroupDisplayName(const StringC& groupCode) const {
    // The group tree is searched by code; a miss and a group with an empty display name give the
    // same result.
    const UniParamGroupC* group = groups_.Find(groupCode.CStr());
    return group != nullptr ? group->GetDisplayName() : StringC();
}
