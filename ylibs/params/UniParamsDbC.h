#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "foundation/BinaryBufferC.h"
#include "foundation/DateTimeC.h"
#include "foundation/StringC.h"
#include "params/ParamDefinitionsC.h"
#include "params/ParamNameTreeC.h"
#include "params/UniParamC.h"
#include "params/UniParamEnumC.h"
#include "params/UniParamGroupC.h"
#include "params/UniParamRowC.h"
#include "params/UniParamSetC.h"
#include "params/UniParamValueC.h"
#include "params/UniParamsError.h"

class CipherC;

// Load mode bits.
enum UniParamsLoadModeE {
    UNIPARAMS_LOAD_ALL_SETS = 1,    // keep every set in the set tree
    UNIPARAMS_LOAD_SET_VALUES = 2,  // read a set's values when it is registered
};

// In-memory model of one parameter database and the interface of its storage
// back ends. Failures return false and leave a UERR_ code (and for back-end
// failures the library's message) in LastError() / GetErrorText().
class UniParamsDbC {
public:
    struct NameList;   // set names, newest first
    struct ValueList;  // values of one set, in listing order

    UniParamsDbC();
    UniParamsDbC(const UniParamsDbC&) = delete;
    UniParamsDbC& operator=(const UniParamsDbC&) = delete;

    // Storage operations, in this order.
    virtual ~UniParamsDbC();
    virtual void SetConnectionInfo(StringC database, StringC user, StringC password);
    virtual bool Load(int mode);
    virtual bool BeginUpdate() = 0;
    virtual bool EndUpdate() = 0;
    virtual bool AddSet(StringC name);
    virtual bool DeleteParamValue(StringC setName, StringC codeName);
    virtual bool DeleteSet(StringC name);
    // `payload` points to the new payload in the stored value's kind.
    virtual bool WriteParamValue(StringC setName, UniParamValueC& stored, const void* payload);
    virtual void Close();
    virtual bool ReadGroups();
    virtual bool ReadSetValues(UniParamSetC* set);
    virtual bool ReadParamValue(UniParamSetC* set, StringC codeName, UniParamValueC* value);
    virtual bool ReadSingleSet(StringC name);
    virtual bool ReadRange(std::string_view codeName, int32_t paramId, StringC* minimum, StringC* maximum);
    // A new[] array of entries (the caller frees it), or null; *count entries filled.
    virtual UniParamEnumC* ReadEnums(std::string_view codeName, int kind, int32_t paramId, int* count);
    virtual void OpenForWrite(StringC* message);
    virtual void OpenForRead(StringC* message);
    virtual void Release();
    virtual bool GetSetId(StringC name, int32_t* id);
    virtual bool InsertParamValue(int32_t setId, UniParamValueC* value, StringC text);
    virtual bool BeginTransaction();
    virtual bool CommitTransaction();
    virtual bool ReadSets(NameList* list);
    // BeginRead .. EndRead: the reads between see one state of the database
    // (one read transaction), so that a concurrent update shows wholly or
    // not at all. False with a code when the transaction cannot begin.
    virtual bool BeginRead();
    virtual bool EndRead();

    // For callers.
    StringC GetCurrentSetName() const { return currentSetName_; }
    StringC GetErrorText() const { return errorText_; }
    int LastError() const { return lastError_; }
    bool FindParam(const StringC& codeName, UniParamC& out) const;
    // The set, or null: with UERR_SET_NOT_FOUND when there is no such set,
    // else with the failure's code. In the default mode the returned set
    // stays valid until another set is read or added.
    UniParamSetC* FindSet(const StringC& name);
    // Clears the last error first: false with UERR_SET_NOT_FOUND when there
    // is no such set, else with the failure's code.
    bool HasSet(const StringC& name);
    // Values of a set (empty name: the current set) whose parameter is
    // defined; none for a set that does not exist. Null when the set could
    // not be read, with the failure's code.
    ValueList* GetSetValues(const StringC& name);
    static UniParamValueC* NextValue(ValueList* list);
    // As NextValue, also giving the value's definition.
    static UniParamValueC* NextValue(ValueList* list, const UniParamC** param);
    static void FreeValueList(ValueList* list);
    // Each value of a set, handed to visit as the back end reads it, with its
    // definition (null when it has none), without keeping the set: the values
    // come in the back end's order, which may differ from the listing order.
    // A set the model holds already is walked in listing order instead. False
    // when the set could not be read; a set that does not exist has no values.
    using ValueVisitor =
        std::function<void(const StringC& codeName, const UniParamValueC& value, const UniParamC* param)>;
    bool StreamSetValues(const StringC& name, const ValueVisitor& visit);
    // Names of the sets other than the current one; null when they cannot be read.
    NameList* GetSetNames();
    // The next name, "" at the end or for a null list.
    static StringC NextSetName(NameList* list);
    static void FreeNameList(NameList* list);
    bool SetParamValue(const StringC& setName, const StringC& codeName, const StringC& text);
    bool AddParamValue(const StringC& setName, const StringC& codeName, const StringC& text);
    // Range and enumeration check of a value against its definition.
    bool CheckValue(const StringC& codeName, const UniParamValueC& value) const;

    static uint32_t ValueChecksum(const StringC& text);

    // Single values by parameter name, in a named set or in the current set.
    // A read copies the value into `out`; a stored value marked deleted counts
    // as missing.
    bool GetParameter(const StringC& setName, const StringC& name, UniParamValueC& out);
    bool GetCurrentParameter(const StringC& name, UniParamValueC& out);
    // The empty value (kind none) when there is none.
    UniParamValueC GetCurrentParameterValue(const StringC& name);
    // A write replaces a value the set already holds in memory, and only with
    // a value of the stored kind; the back end's result is the result.
    bool SetIntegerParameter(const StringC& setName, const StringC& name, int32_t value);
    bool SetStringParameter(const StringC& setName, const StringC& name, const StringC& value);
    // An unset time (-1) is refused at once; the back end refuses a date it
    // could not read back (see UniParamValueC's date years) with UERR_BAD_FORMAT.
    bool SetDateParameter(const StringC& setName, const StringC& name, const DateTimeC& value);
    bool SetBinaryParameter(const StringC& setName, const StringC& name, const BinaryBufferC& value);
    bool SetCurrentIntegerParameter(const StringC& name, int32_t value);
    bool SetCurrentStringParameter(const StringC& name, const StringC& value);
    bool SetCurrentDateParameter(const StringC& name, const DateTimeC& value);
    bool SetCurrentBinaryParameter(const StringC& name, const BinaryBufferC& value);
    // Empty when there is no such group.
    StringC GetGroupDisplayName(const StringC& groupCode) const;

protected:
    // Support for back ends.
    bool RegisterSet(NameList* list, int32_t id, const StringC& name);
    bool AddParam(const UniParamRowC& row);
    bool AddSetValue(UniParamSetC* set, const char* codeName, int typeId, const char* text);
    UniParamValueC MakeValue(const StringC& codeName, int typeId, StringC text);
    // Plain text <-> stored form of an encrypted parameter; the kind, or 255 on failure.
    int EncodeStoredValue(const StringC& codeName, StringC* text, int kind, bool* encrypted);
    int DecodeStoredValue(const StringC& codeName, StringC* text, int kind);

    // A code with the library's message, or without one (the text is cleared).
    void SetError(int code, const StringC& text);
    void SetError(int code);
    bool IsEncrypted(const char* codeName) const;
    // Makes `set` the single-set cache (null drops it).
    void ReplaceSingleSet(UniParamSetC* set);
    // Whether the set being read goes to StreamSetValues's visitor, which
    // keeps none of its values.
    bool IsStreaming() const { return streaming_ != nullptr; }
    // FindSet with the last error cleared first: false when the set could
    // not be read (the code says why), else true with *set null for a set
    // that does not exist.
    bool FindReadableSet(const StringC& name, UniParamSetC** set);

    StringC currentSetName_;
    StringC database_;
    StringC user_;
    StringC password_;
    int32_t lastError_ = UERR_NONE;
    StringC errorText_;
    uint8_t keepOpen_ = 0;
    int32_t loadMode_ = 0;
    ParamNameTreeC<UniParamGroupC> groups_;
    ParamNameTreeC<UniParamSetC> sets_;
    std::unique_ptr<UniParamSetC> singleSet_;
    ParamDefinitionsC params_;  // filled through AddParam only
    int32_t writeMode_ = 0;
    CipherC* cipher_ = nullptr;
    uint8_t loaded_ = 0;

private:
    // After a lookup that gave no set: whether it found that there is none
    // (UERR_SET_NOT_FOUND, cleared again, since that is no failure). Any
    // other code, none included, is a lookup that failed.
    bool IsMissingSet();
    // UERR_DB_PARAM_READ_ERROR for a stored value that does not parse; false.
    bool UnreadableValue(const UniParamSetC& set, const char* codeName);
    // The four setters: `payload` points to a value of `kind`.
    bool SetParameterPayload(const StringC& setName, const StringC& name, int kind, const void* payload);

    // While StreamSetValues reads a set: where the values go instead of the
    // set, and one value per kind that each row refills.
    struct StreamC {
        const ValueVisitor& visit;
        UniParamValueC values[UNIPARAM_BINARY + 1];
        size_t nextParam = 0;  // the definition the next value likely has
    };
    // A value of the set being streamed: handed to the visitor, not kept.
    bool StreamValue(const UniParamSetC& set, const char* codeName, int kind, const char* text);

    StreamC* streaming_ = nullptr;
    // Whether AddParam ever stored an encrypted definition: without one no
    // value needs the lookup of its definition while a set is read.
    bool anyEncrypted_ = false;
};
