#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "foundation/HashTableC.h"
#include "foundation/LinkedListC.h"
#include "foundation/StringC.h"
#include "params/UniParamEnumC.h"
#include "params/UniParamsRowBufferC.h"

// Cached param_range row; `cached` tells a found record from an absent one.
struct ParamRangeEntryC {
    int32_t paramId = 0;
    StringC minText;
    StringC maxText;
    bool cached = false;
};

// Cached param_enum row.
struct ParamEnumEntryC {
    int32_t paramId = 0;
    StringC name;
    StringC valueText;
};

// Cached param_value_set row.
struct ValueSetEntryC {
    int32_t setId = 0;
    StringC name;
};

// The range, enumeration and set tables of a parameter database, read whole
// by a back end's Load and never changed afterwards. Ranges and sets are kept
// by id (the first row of an id wins), enumerations in the order read.
class UniParamsCacheC {
public:
    // Buckets of the range and set tables at start (2^3).
    static constexpr int kTableBits = 3;

    UniParamsCacheC() { Clear(); }
    UniParamsCacheC(const UniParamsCacheC&) = delete;
    UniParamsCacheC& operator=(const UniParamsCacheC&) = delete;

    void Clear();
    // Empties the cache and reads the range, enumeration and set tables through
    // query, in this order, stopping at the first statement that fails. Rows
    // whose param_id is NULL are left out. False also when a row could not be
    // kept; *error then tells so (a failed statement leaves it to the query).
    bool Fill(const UniParamsRowQuery& query, StringC* error);
    // False when no memory could be had.
    bool AddRange(int32_t paramId, const StringC& minText, const StringC& maxText);
    bool AddEnum(int32_t paramId, const StringC& name, const StringC& valueText);
    bool AddSet(int32_t setId, const StringC& name);

    bool FindRange(int32_t paramId, StringC* minText, StringC* maxText);
    // The parameter's entries whose text parses as kind, in the order read: a
    // new[] array (the caller frees it) or null; *count entries filled.
    UniParamEnumC* MakeEnums(std::string_view codeName, int kind, int32_t paramId, int* count) const;
    // Hands each set to visit in the order a walk of the set table meets them
    // (bucket by bucket, each chain from its head) until visit returns false;
    // the last result, true without sets.
    bool VisitSets(const std::function<bool(int32_t setId, const StringC& name)>& visit) const;

private:
    std::unique_ptr<HashTableC<ParamRangeEntryC>> ranges_;
    LinkedListC<ParamEnumEntryC> enums_;
    std::unique_ptr<HashTableC<ValueSetEntryC>> sets_;
};
