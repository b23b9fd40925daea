/*
 * Holds the range, enumeration and set tables in memory so that later lookups need no query. Fill
 * empties the cache and passes the rows the query delivers to AddRange, AddEnum or AddSet;
 * FindRange, MakeEnums and VisitSets then answer from what was kept. A hash table that could not
 * be allocated stays a null pointer, which AddRange and AddSet report as failure and the lookups
 * treat as empty.
 */
#include "params/UniParamsCacheC.h"

#include <new>

#include "params/UniParamsSql.h"

void UniParamsCacheC::Clear() {
    ranges_.reset(new (std::nothrow) HashTableC<ParamRangeEntryC>(kTableBits));
    enums_.Clear();
    sets_.reset(new (std::nothrow) HashTableC<ValueSetEntryC>(kTableBits));
}

bool UniParamsCacheC::Fill(const UniParamsRowQuery& query, StringC* error) {
    using namespace uniparams_sql;
    Clear();
    UniParamsRowBufferC ranges = UniParamsRowBufferC::Ranges();
    UniParamsRowBufferC enums = UniParamsRowBufferC::Enums();
    UniParamsRowBufferC sets = UniParamsRowBufferC::Sets();
    bool kept = true;
    // One table: read whole, every row kept.
    auto read = [&](const char* sql, UniParamsRowBufferC& row, const std::function<bool()>& keep) {
        // A negative result is a failed statement. The callback's own result is saved in kept, so
        // that a row that could not be stored is told apart from it.
        return query(sql, row, [&] { return kept = keep(); }) >= 0 && kept;
    };
    const bool filled =
        read(kSelectAllRanges, ranges,
             [&] { return ranges.IsNull(0) || AddRange(ranges.Int(0), ranges.Text(1), ranges.Text(2)); }) &&
        read(kSelectAllEnums, enums,
             [&] { return enums.IsNull(2) || AddEnum(enums.Int(2), enums.Text(0), enums.Text(1)); }) &&
        read(kSelectSets, sets, [&] { return AddSet(sets.Int(0), sets.Text(1)); });
    if (!kept) *error = "out of memory";
    return filled;
}

bool UniParamsCacheC::AddRange(int32_t paramId, const StringC& minText, const StringC& maxText) {
    if (ranges_ == nullptr) return false;
    // The key is the raw bytes of an int32_t, so FindRange has to look up with the same type.
    ranges_->Insert(&paramId, sizeof paramId, ParamRangeEntryC{paramId, minText, maxText, true});
    return true;
}

bool UniParamsCacheC::AddEnum(int32_t paramId, const StringC& name, const StringC& valueText) {
    return enums_.Add(ParamEnumEntryC{paramId, name, valueText});
}

bool UniParamsCacheC::AddSet(int32_t setId, const StringC& name) {
    if (sets_ == nullptr) return false;
    sets_->Insert(&setId, sizeof setId, ValueSetEntryC{setId, name});
    return true;
}

bool UniParamsCacheC::FindRange(int32_t paramId, StringC* minText, StringC* maxText) {
    if (ranges_ == nullptr) return false;
    const ParamRangeEntryC entry = ranges_->Find(&paramId, sizeof paramId);
    if (!entry.cached) return false;
    *minText = entry.minText;
    *maxText = entry.maxText;
    return true;
}

UniParamEnumC* UniParamsCacheC::MakeEnums(std::string_view codeName, int kind, int32_t paramId, int* count) const {
    *count = 0;
    int entries = 0;
    // The first pass only counts, to size the array for the second.
    for (auto* node = enums_.Oldest(); node != nullptr; node = node->newer) {
        if (node->value.paramId == paramId) ++entries;
    }
    if (entries == 0) return nullptr;
    auto* enums = new (std::nothrow) UniParamEnumC[entries];
    if (enums == nullptr) return nullptr;
    const StringC name(codeName);
    for (auto* node = enums_.Oldest(); node != nullptr; node = node->newer) {
        if (node->value.paramId != paramId) continue;
        bool parsed = false;
        UniParamValueC value(name, kind, node->value.valueText.CStr(), nullptr, &parsed);
        // With three entries of which one does not parse, the array has three places and *count
        // ends at 2. If none parses, the result is a non-null array with *count 0.
        if (parsed) enums[(*count)++] = UniParamEnumC(node->value.name, value);
    }
    return enums;
}

bool UniParamsCacheC::VisitSets(const std::function<bool(int32_t setId, const StringC& name)>& visit) const {
    bool ok = true;
    if (sets_ != nullptr) {
        // The callback cannot stop the walk, so after a refusal ok keeps visit from being called
        // for the remaining sets.
        sets_->ForEach([&](const ValueSetEntryC& entry) { ok = ok && visit(entry.setId, entry.name); });
    }
    return ok;
}
