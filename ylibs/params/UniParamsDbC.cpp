/*
 * Keeps definitions, groups and value sets in memory and turns stored text into typed values and
 * back. A back end overrides the storage methods, which here are stubs, and feeds its rows in
 * through AddParam, RegisterSet and AddSetValue. Callers reach a set through FindSet, which looks
 * in the tree of all sets or has one set read into singleSet_, depending on loadMode_. Definitions
 * have to be loaded before values, because decryption, checks and listings look them up by name.
 * While streaming_ is set, values being read go to a visitor instead of into the set.
 */
#include "params/UniParamsDbC.h"

#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "foundation/Crc32C.h"
#include "foundation/HexCoding.h"
#include "foundation/LinkedListC.h"
#include "foundation/Trace.h"
#include "params/CipherC.h"
#include "params/UniParamCryptMsgC.h"

// next is the position of the coming name. It only moves forward, so a list can be walked once.
struct UniParamsDbC::NameList {
    LinkedListC<StringC> names;
    int next = 0;
};

// The entries point into a set and into the definitions and own neither, so a list is usable only
// while that set stays loaded. Freeing the list leaves the values alone.
struct UniParamsDbC::ValueList {
    struct Entry {
        UniParamValueC* value;
        const UniParamC* param;
    };
    std::deque<Entry> values;  // grows without moving (and freeing) large arrays
    size_t next = 0;
};

namespace {

// Only the kind of a is examined, so b must have the same kind. Two values of kind none count as
// different.
bool SameValue(const UniParamValueC& a, const UniParamValueC& b) {
    switch (a.GetKind()) {
    case UNIPARAM_INTEGER:
        return a.GetInt() == b.GetInt();
    case UNIPARAM_STRING:
        return strcmp(a.GetText().CStr(), b.GetText().CStr()) == 0;
    case UNIPARAM_DATETIME:
        return a.GetDateTime().GetTime() == b.GetDateTime().GetTime();
    case UNIPARAM_BINARY:
        return a.GetBinary() == b.GetBinary();
    default:
        return false;
    }
}

// Both ends belong to the range, and a definition without both bounds accepts any value. A string
// is measured by its length: with bounds 3 and 8, "abc" passes and "ab" does not.
bool InRange(const UniParamC& param, const UniParamValueC& value) {
    UniParamValueC minimum = param.GetMinValue();
    UniParamValueC maximum = param.GetMaxValue();
    if (minimum.GetKind() == UNIPARAM_NONE || maximum.GetKind() == UNIPARAM_NONE) return true;
    switch (param.GetKind()) {
    case UNIPARAM_INTEGER:
        return minimum.GetInt() <= value.GetInt() && value.GetInt() <= maximum.GetInt();
    case UNIPARAM_DATETIME: {
        time_t t = value.GetDateTime().GetTime();
        return minimum.GetDateTime().GetTime() <= t && t <= maximum.GetDateTime().GetTime();
    }
    case UNIPARAM_STRING: {
        int length = value.GetText().Length();
        return minimum.GetInt() <= length && length <= maximum.GetInt();
    }
    default:
        return true;
    }
}

// Any non-zero column sets its bit, so a flag stored as -1 counts like 1.
uint32_t AttributesOf(const UniParamRowC& row) {
    const struct {
        int32_t flag;
        uint32_t bit;
    } flags[] = {
        {row.isArray, UNIPARAM_IS_ARRAY},         {row.isReadOnly, UNIPARAM_IS_READ_ONLY},
        {row.isAdvanced, UNIPARAM_IS_ADVANCED},   {row.isHidden, UNIPARAM_IS_HIDDEN},
        {row.isPassword, UNIPARAM_IS_PASSWORD},   {row.isPath, UNIPARAM_IS_PATH},
        {row.isEncrypted, UNIPARAM_IS_ENCRYPTED}, {row.isWriteOnly, UNIPARAM_IS_WRITE_ONLY},
        {row.isMultiline, UNIPARAM_IS_MULTILINE},
    };
    uint32_t bits = 0;
    for (const auto& f : flags) {
        if (f.flag != 0) bits |= f.bit;
    }
    return bits;
}

// Relies on the value kinds being numbered without a gap from integer to binary. It also guards
// StreamC::values, which StreamValue indexes by kind.
bool IsValueKind(int typeId) { return typeId >= UNIPARAM_INTEGER && typeId <= UNIPARAM_BINARY; }

}  // namespace

UniParamsDbC::UniParamsDbC() : currentSetName_("GLOBAL") {}

UniParamsDbC::~UniParamsDbC() = default;

void UniParamsDbC::SetConnectionInfo(StringC database, StringC user, StringC password) {
    database_ = database;
    user_ = user;
    password_ = password;
}

bool UniParamsDbC::Load(int mode) {
    // The mode is recorded even though there is nothing to load here, since FindSet, GetSetNames
    // and RegisterSet choose their path by it.
    loadMode_ = mode;
    return false;
}

// These defaults fail without setting a code, so lastError_ keeps its earlier value.
bool UniParamsDbC::AddSet(StringC) { return false; }
bool UniParamsDbC::DeleteParamValue(StringC, StringC) { return false; }
bool UniParamsDbC::DeleteSet(StringC) { return false; }
bool UniParamsDbC::WriteParamValue(StringC, UniParamValueC&, const void*) { return false; }
void UniParamsDbC::Close() {}
bool UniParamsDbC::ReadGroups() { return false; }
bool UniParamsDbC::ReadSetValues(UniParamSetC*) { return false; }
bool UniParamsDbC::ReadParamValue(UniParamSetC*, StringC, UniParamValueC*) { return false; }
bool UniParamsDbC::ReadSingleSet(StringC) { return false; }
bool UniParamsDbC::ReadRange(std::string_view, int32_t, StringC*, StringC*) { return false; }

UniParamEnumC* UniParamsDbC::ReadEnums(std::string_view, int, int32_t, int* count) {
    // count may be null here, and a null array always goes with a count of 0.
    if (count != nullptr) *count = 0;
    return nullptr;
}

void UniParamsDbC::OpenForWrite(StringC*) {}
void UniParamsDbC::OpenForRead(StringC*) {}
void UniParamsDbC::Release() {}
bool UniParamsDbC::GetSetId(StringC, int32_t*) { return false; }
bool UniParamsDbC::InsertParamValue(int32_t, UniParamValueC*, StringC) { return false; }
bool UniParamsDbC::BeginTransaction() { return false; }
bool UniParamsDbC::CommitTransaction() { return false; }
bool UniParamsDbC::ReadSets(NameList*) { return false; }
// These two succeed by default, so a back end without read transactions need not override them.
bool UniParamsDbC::BeginRead() { return true; }
bool UniParamsDbC::EndRead() { return true; }

bool UniParamsDbC::FindParam(const StringC& codeName, UniParamC& out) const {
    const UniParamC* param = params_.Find(codeName.CStr());
    if (param == nullptr) return false;
    out = *param;
    return true;
}

UniParamSetC* UniParamsDbC::FindSet(const StringC& name) {
    // Without the all-sets bit one set is held at a time: its own name is answered from memory,
    // another name is read and takes its place. An empty name skips this branch and ends as
    // UERR_SET_NOT_FOUND in either mode.
    if (name.Length() > 0 && !(loadMode_ & UNIPARAMS_LOAD_ALL_SETS)) {
        if (singleSet_ && !singleSet_->IsDeleted() && singleSet_->GetName() == name) return singleSet_.get();
        return ReadSingleSet(name) ? singleSet_.get() : nullptr;
    }
    UniParamSetC* set = name.Length() > 0 ? sets_.Find(name.CStr()) : nullptr;
    if (set != nullptr && !set->IsDeleted()) return set;
    SetError(UERR_SET_NOT_FOUND);  // as a back end's lookup that finds no set
    return nullptr;
}

bool UniParamsDbC::HasSet(const StringC& name) {
    SetError(UERR_NONE);
    int32_t id = 0;
    return GetSetId(name, &id);
}

bool UniParamsDbC::FindReadableSet(const StringC& name, UniParamSetC** set) {
    // Without this, a UERR_SET_NOT_FOUND left by an earlier call could make a failed read look
    // like a set that does not exist.
    SetError(UERR_NONE);
    *set = FindSet(name);
    return *set != nullptr || IsMissingSet();
}

bool UniParamsDbC::IsMissingSet() {
    if (lastError_ != UERR_SET_NOT_FOUND) return false;
    SetError(UERR_NONE);
    return true;
}

UniParamsDbC::ValueList* UniParamsDbC::GetSetValues(const StringC& name) {
    UniParamSetC* set = nullptr;
    if (!FindReadableSet(name.Length() > 0 ? name : currentSetName_, &set)) return nullptr;
    auto* list = new (std::nothrow) ValueList;
    if (list == nullptr) {
        SetError(UERR_DB_ERROR, "out of memory");
        return nullptr;
    }
    // A set that does not exist gives an empty list, since null is reserved for failure.
    if (set == nullptr) return list;
    set->Values().ForEach([&](const char* key, UniParamValueC* value) {
        if (const UniParamC* param = params_.Find(key)) list->values.push_back({value, param});
    });
    return list;
}

UniParamValueC* UniParamsDbC::NextValue(ValueList* list) {
    const UniParamC* param = nullptr;
    return NextValue(list, &param);
}

UniParamValueC* UniParamsDbC::NextValue(ValueList* list, const UniParamC** param) {
    if (list == nullptr || list->next >= list->values.size()) return nullptr;
    // The cursor moves before the entry is returned, so each call gives the next one; the bound
    // was checked above.
    const ValueList::Entry& entry = list->values[list->next++];
    *param = entry.param;
    return entry.value;
}

void UniParamsDbC::FreeValueList(ValueList* list) { delete list; }

bool UniParamsDbC::StreamSetValues(const StringC& name, const ValueVisitor& visit) {
    const StringC setName = name.Length() > 0 ? name : currentSetName_;
    const bool held = (loadMode_ & UNIPARAMS_LOAD_ALL_SETS) ||
                      (singleSet_ && !singleSet_->IsDeleted() && singleSet_->GetName() == setName);
    if (held) {
        ValueList* values = GetSetValues(setName);
        if (values == nullptr) return false;
        const UniParamC* param = nullptr;
        while (const UniParamValueC* value = NextValue(values, &param)) visit(value->GetName(), *value, param);
        FreeValueList(values);
        return true;
    }
    SetError(UERR_NONE);
    // stream lives in this call's frame. streaming_ has to point to it before ReadSingleSet, so
    // that AddSetValue finds the visitor, and has to be null again before the frame is left.
    StreamC stream{visit, {}};
    streaming_ = &stream;
    const bool read = ReadSingleSet(setName);
    streaming_ = nullptr;
    // If it stayed, FindSet would take it for a set already read and its parameters would seem to
    // be missing.
    ReplaceSingleSet(nullptr);  // the set read holds none of its values
    return read || IsMissingSet();
}

UniParamsDbC::NameList* UniParamsDbC::GetSetNames() {
    auto* list = new (std::nothrow) NameList;
    if (list == nullptr) {
        SetError(UERR_DB_ERROR, "out of memory");
        return nullptr;
    }
    if (loadMode_ & UNIPARAMS_LOAD_ALL_SETS) {
        // The names are collected first because they must be added in reverse. With A, B, C in the
        // tree they are added as C, B, A, and the list then gives A, B, C.
        std::vector<StringC> names;
        sets_.ForEach([&](const char* key, UniParamSetC* set) {
            if (!set->IsDeleted() && strcmp(key, "GLOBAL") != 0) names.emplace_back(key);
        });
        // The list gives the newest name first.
        for (auto it = names.rbegin(); it != names.rend(); ++it) list->names.Add(*it);
        return list;
    }
    if (!ReadSets(list)) {
        // A list filled in part is dropped, so the caller has nothing to free after a failure.
        delete list;
        return nullptr;
    }
    return list;
}

StringC UniParamsDbC::NextSetName(NameList* list) {
    if (list == nullptr) return StringC();
    auto* node = list->names.NodeAt(list->next++);
    return node ? node->value : StringC();
}

void UniParamsDbC::FreeNameList(NameList* list) { delete list; }

bool UniParamsDbC::SetParamValue(const StringC& setName, const StringC& codeName, const StringC& text) {
    UniParamSetC* set = nullptr;
    if (!FindReadableSet(setName, &set)) return false;
    if (set == nullptr) {
        SetError(UERR_SET_NOT_FOUND);
        return false;
    }
    UniParamValueC* stored = set->Values().Find(codeName.CStr());
    if (stored == nullptr || stored->IsDeleted()) {
        SetError(UERR_PARAM_DOES_NOT_EXIST);
        return false;
    }
    // Parsing goes into a copy, which brings the stored kind with it. Text that does not parse
    // therefore leaves the value in the set unchanged.
    UniParamValueC parsed(*stored);
    if (!parsed.Parse(text.CStr())) {
        SetError(UERR_BAD_FORMAT);
        return false;
    }
    // The payload pointer leads into parsed, which has to live until the back end has returned.
    return WriteParamValue(setName, *stored, parsed.GetPayload());
}

bool UniParamsDbC::AddParamValue(const StringC& setName, const StringC& codeName, const StringC& text) {
    const UniParamC* param = params_.Find(codeName.CStr());
    if (param == nullptr) {
        SetError(UERR_PARAM_DOES_NOT_EXIST);
        return false;
    }
    UniParamSetC* set = nullptr;
    if (!FindReadableSet(setName, &set)) return false;
    if (set == nullptr) {
        SetError(UERR_SET_NOT_FOUND);
        return false;
    }
    bool parsed = false;
    // This method owns the value until the set's tree takes it, so the failure paths in between
    // delete it.
    auto* value = new (std::nothrow) UniParamValueC(codeName, param->GetKind(), text.CStr(), nullptr, &parsed);
    if (value == nullptr || !parsed) {
        delete value;
        SetError(UERR_BAD_FORMAT);
        return false;
    }
    // The check comes before the insert, so a value outside its range or enumeration never reaches
    // the database.
    if (!CheckValue(codeName, *value)) {
        delete value;
        SetError(UERR_OUT_OF_RANGE);
        return false;
    }
    // Memory follows the database only once the row is stored.
    if (!InsertParamValue(set->GetId(), value, text)) {
        delete value;
        return false;
    }
    set->Values().Insert(codeName.CStr(), value);
    return true;
}

// Both tests must pass. With a range of 1 to 10 and the enumeration 2 and 4, the value 3 lies in
// the range but is refused. A name without a definition is refused too.
bool UniParamsDbC::CheckValue(const StringC& codeName, const UniParamValueC& value) const {
    const UniParamC* param = params_.Find(codeName.CStr());
    if (param == nullptr) return false;
    if (!InRange(*param, value)) return false;
    const UniParamEnumC* enums = nullptr;
    int count = param->GetEnums(&enums);
    // Without enumeration entries the range alone decides.
    if (count == 0) return true;
    for (int i = 0; i < count; ++i) {
        if (SameValue(value, enums[i].value)) return true;
    }
    return false;
}

// EncodeStoredValue seals this checksum with the text and DecodeStoredValue computes it again, so
// a change here would make encrypted values already stored unreadable.
uint32_t UniParamsDbC::ValueChecksum(const StringC& text) {
    Crc32C crc(0);
    // The cast keeps bytes above 127 positive: 0xE9 goes in as 233, where a signed char would give
    // -23.
    for (const char* p = text.CStr(); *p != '\0'; ++p) crc.Update(static_cast<unsigned char>(*p));
    return crc.Value();
}

// Serves two kinds of read. With a list it only gathers names, leaving out the current set;
// without one it creates the set in the tree, if all sets are to be kept.
bool UniParamsDbC::RegisterSet(NameList* list, int32_t id, const StringC& name) {
    if (list != nullptr) {
        if (!(name == currentSetName_)) list->names.Add(name);
        return true;
    }
    // A name already in the tree is skipped with success, so the first row of a name wins and its
    // values are not read twice.
    if (!(loadMode_ & UNIPARAMS_LOAD_ALL_SETS) || sets_.Find(name.CStr()) != nullptr) return true;
    auto* set = new (std::nothrow) UniParamSetC(name, id);
    if (set == nullptr || !sets_.Insert(name.CStr(), set)) return false;
    return (loadMode_ & UNIPARAMS_LOAD_SET_VALUES) ? ReadSetValues(set) : true;
}

// Turns one definition row into a UniParamC: the row is checked, its range and enumeration are
// read, and the result goes into params_. False is returned with UERR_DB_PARAM_READ_ERROR when the
// row is refused or cannot be kept.
bool UniParamsDbC::AddParam(const UniParamRowC& row) {
    uint32_t attributes = AttributesOf(row);
    int kind = row.typeId;
    // No file or lookup can name such a parameter, and its values would go unseen.
    if (row.codeName.empty()) {
        SetError(UERR_DB_PARAM_READ_ERROR, StringC::Format("parameter %d has an empty code name", row.id));
        return false;
    }
    if (!IsValueKind(kind)) {
        SetError(UERR_DB_PARAM_READ_ERROR,
                 StringC::Format("parameter %s has the unknown type %d", StringC(row.codeName).CStr(), row.typeId));
        return false;
    }
    StringC minText;
    StringC maxText;
    // A binary value has no range, so none is asked for. A false result from ReadRange means an
    // unbounded parameter here and does not stop the load.
    const bool ranged = kind != UNIPARAM_BINARY && ReadRange(row.codeName, row.id, &minText, &maxText);
    const StringC codeName = ranged ? StringC(row.codeName) : StringC();
    // A string's range bounds its length.
    const int rangeKind = kind == UNIPARAM_STRING ? UNIPARAM_INTEGER : kind;
    bool minOk = false;
    bool maxOk = false;
    UniParamValueC low = ranged ? UniParamValueC(codeName, rangeKind, minText.CStr(), nullptr, &minOk)
                                : UniParamValueC();
    UniParamValueC high = ranged ? UniParamValueC(codeName, rangeKind, maxText.CStr(), nullptr, &maxOk)
                                 : UniParamValueC();
    // Only a range whose two ends both parse is kept.
    const bool bounded = minOk && maxOk;
    int count = 0;
    UniParamEnumC* enums = ReadEnums(row.codeName, kind, row.id, &count);
    UniParamC param(row.codeName, row.groupCodeName, kind, row.displayName, row.description, attributes,
                    bounded ? std::move(low) : UniParamValueC(), bounded ? std::move(high) : UniParamValueC(), count,
                    enums);
    // ReadEnums hands the array over to its caller, so it is freed here; for null this does
    // nothing.
    delete[] enums;
    // IsEncrypted answers false while this flag is unset. A definition added by another way would
    // have its encrypted values taken for clear text.
    if (attributes & UNIPARAM_IS_ENCRYPTED) anyEncrypted_ = true;
    if (params_.Insert(std::move(param))) return true;
    SetError(UERR_DB_PARAM_READ_ERROR, StringC::Format("parameter %d cannot be kept: out of memory", row.id));
    return false;
}

// The result tells the back end whether to go on: false ends the read of the set, true goes with a
// value that was stored, streamed or left out.
bool UniParamsDbC::AddSetValue(UniParamSetC* set, const char* codeName, int typeId, const char* text) {
    if (!IsValueKind(typeId)) {
        SetError(UERR_DB_PARAM_READ_ERROR);
        return false;
    }
    // A value stored in clear is streamed without a copy of its texts.
    if (streaming_ != nullptr && !IsEncrypted(codeName)) return StreamValue(*set, codeName, typeId, text);
    const StringC name(codeName);
    StringC stored(text);
    // Decoding replaces stored with the clear text if the parameter is encrypted and otherwise
    // leaves it as it is.
    int kind = DecodeStoredValue(name, &stored, typeId);
    if (kind == UNIPARAM_NONE) {
        // Left out; the rest of the set is still read.
        SetError(UERR_CRYPT_ERROR);
        return true;
    }
    // Only encrypted values get this far while streaming. The visitor receives the decoded text,
    // held in stored until it returns.
    if (streaming_ != nullptr) return StreamValue(*set, codeName, kind, stored.CStr());
    bool parsed = false;
    auto* value = new (std::nothrow) UniParamValueC(name, kind, stored.CStr(), nullptr, &parsed);
    if (value == nullptr || !parsed) {
        delete value;
        return UnreadableValue(*set, codeName);
    }
    // No tree takes an empty name: such a value, never listed, is dropped.
    if (set->Values().Insert(codeName, value) || *codeName == '\0') return true;
    SetError(UERR_DB_ERROR, "out of memory");
    return false;
}

bool UniParamsDbC::StreamValue(const UniParamSetC& set, const char* codeName, int kind, const char* text) {
    // One value per kind is reused from row to row. A visitor must copy what it wants to keep,
    // since the next row of that kind overwrites it.
    UniParamValueC& value = streaming_->values[kind];
    if (!value.Refill(codeName, kind, text)) return UnreadableValue(set, codeName);
    // nextParam carries a position from one lookup to the next, a hint that helps when values
    // arrive in the order of the definitions. The visitor gets null for a name without a
    // definition.
    streaming_->visit(value.GetName(), value, params_.Find(codeName, &streaming_->nextParam));
    return true;
}

bool UniParamsDbC::UnreadableValue(const UniParamSetC& set, const char* codeName) {
    SetError(UERR_DB_PARAM_READ_ERROR, StringC::Format("the stored value of %s in set %s cannot be read",
                                                       codeName, set.GetName().CStr()));
    return false;
}

// Serves the read of a single value. The text is taken by value because decoding may overwrite it,
// and a failure shows as kind none.
UniParamValueC UniParamsDbC::MakeValue(const StringC& codeName, int typeId, StringC text) {
    if (!IsValueKind(typeId)) {
        SetError(UERR_DB_PARAM_READ_ERROR);
        return UniParamValueC();
    }
    int kind = DecodeStoredValue(codeName, &text, typeId);
    if (kind == UNIPARAM_NONE) {
        SetError(UERR_CRYPT_ERROR);
        return UniParamValueC();
    }
    bool parsed = false;
    UniParamValueC value(codeName, kind, text.CStr(), nullptr, &parsed);
    return parsed ? value : UniParamValueC();
}

bool UniParamsDbC::IsEncrypted(const char* codeName) const {
    if (!anyEncrypted_) return false;
    const UniParamC* param = params_.Find(codeName);
    // A name without a definition counts as clear text.
    return param != nullptr && (param->GetAttributes() & UNIPARAM_IS_ENCRYPTED) != 0;
}

// Wraps the text and its checksum in a message, encrypts that and writes it as hex. *text is
// replaced only when these steps have succeeded. *encrypted is written only when it becomes true,
// so the caller must set it to false beforehand.
int UniParamsDbC::EncodeStoredValue(const StringC& codeName, StringC* text, int kind, bool* encrypted) {
    if (!IsEncrypted(codeName.CStr())) return kind;
    if (cipher_ == nullptr) {
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "Error: missing Crypt when writing encrypted parameter!\n");
        return UNIPARAM_NONE;
    }
    UniParamCryptMsgC message;
    if (!message.Set(*text, ValueChecksum(*text))) return UNIPARAM_NONE;
    const unsigned char* plain = message.Message();
    int length = message.Size();
    if (plain == nullptr || length == 0) return UNIPARAM_NONE;
    int size = cipher_->EncryptedSize(length);
    if (size <= 0) return UNIPARAM_NONE;
    std::vector<unsigned char> sealed(size);
    if (cipher_->Encrypt(plain, length, sealed.data(), size, 1) <= 0) return UNIPARAM_NONE;
    // Two digits per byte and the closing zero: 16 sealed bytes need 33 characters.
    std::vector<char> hex(2 * static_cast<size_t>(size) + 1);
    HexEncode(hex.data(), sealed.data(), size);
    *text = hex.data();
    if (encrypted != nullptr) *encrypted = true;
    return kind;
}

// Undoes EncodeStoredValue in reverse order: hex, cipher, message, checksum. A failure returns
// kind none and leaves *text as it was, still in its stored form.
int UniParamsDbC::DecodeStoredValue(const StringC& codeName, StringC* text, int kind) {
    if (!IsEncrypted(codeName.CStr())) return kind;
    if (cipher_ == nullptr) {
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "Error: missing Crypt when reading encrypted parameter!\n");
        return UNIPARAM_NONE;
    }
    // An empty stored text stands for an empty value and is not decrypted.
    if (text->Length() == 0) return kind;
    // 32 hex digits give 16 bytes; the buffer has one byte more than that.
    int length = text->Length() / 2;
    std::vector<unsigned char> sealed(length + 1);
    if (!HexDecode(sealed.data(), length + 1, text->CStr(), text->Length())) return UNIPARAM_NONE;
    int size = cipher_->DecryptedSize(length);
    // The length prefix read below needs two bytes.
    if (size < 2) return UNIPARAM_NONE;
    std::vector<unsigned char> plain(size);
    if (cipher_->Decrypt(sealed.data(), length, plain.data(), size, 1) <= 0) return UNIPARAM_NONE;
    // The message starts with the text's 16-bit length in network order.
    int textLength = (plain[0] << 8) | plain[1];
    UniParamCryptMsgC message;
    // The claimed length is compared with what follows the prefix before the message is decoded. A
    // plain buffer of 32 bytes has room for at most 30 bytes of text.
    if (textLength > size - 2 || !message.Decode(plain.data(), size)) return UNIPARAM_NONE;
    StringC decoded = message.GetText();
    uint32_t checksum = ValueChecksum(decoded);
    // Decryption can succeed and still give wrong text, for example with another key. The mismatch
    // turns that into a failure instead of a garbled value.
    if (checksum != message.GetChecksum()) {
        DebugPrint("checksum mismatch: %lx = %lx\n", static_cast<unsigned long>(checksum),
                   static_cast<unsigned long>(message.GetChecksum()));
        return UNIPARAM_NONE;
    }
    *text = decoded;
    return kind;
}

void UniParamsDbC::SetError(int code, const StringC& text) {
    // Code and text are replaced together, so a message never stays behind with a later code.
    lastError_ = code;
    errorText_ = text;
}

void UniParamsDbC::SetError(int code) { SetError(code, StringC()); }

// The set held before is freed here, so pointers from FindSet and lists from GetSetValues that
// refer to it become invalid.
void UniParamsDbC::ReplaceSingleSet(UniParamSetC* set) { singleSet_.reset(set); }
