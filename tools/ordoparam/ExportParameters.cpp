#include "ExportParameters.h"

#include <new>
#include <string>
#include <vector>

#include "ExitCodes.h"
#include "ExportFileC.h"
#include "ParamFileFormat.h"
#include "ToolSettings.h"

namespace {

constexpr size_t kExportBuffer = 1 << 16;

// The export file's name: --file, the auto file, or empty for standard
// output; false for an auto file name that is refused.
bool ExportFileName(bool autoFile, const char* autoPath, const char* file, const StringC& matchedName,
                    StringC* name) {
    if (file[0] != '\0') {
        *name = file;
    } else if (autoFile) {
        const bool safe = AutoFilePath(autoPath, matchedName, name);
        VerbosePrintf("Export file name: %s\n", name->CStr());
        return safe;
    }
    return true;
}

// The reads of one export or listing share one read transaction, so that
// an import committing meanwhile shows wholly or not at all.
class ReadTransaction {
public:
    explicit ReadTransaction(UniParamsDbC& model) : model_(model), begun_(model.BeginRead()) {}
    ~ReadTransaction() {
        if (begun_) model_.EndRead();
    }
    bool Begun() const { return begun_; }

private:
    UniParamsDbC& model_;
    bool begun_;
};

// The verdict on a definition's code name, matched the first time only.
bool Selected(const StringC& codeName, const UniParamC* param, YRegex& expression, PagedArrayC<StringC>& groups,
              MatchCache* cache, StringC* matchedName) {
    try {
        auto known = cache->try_emplace(param, false);
        if (known.second) {
            known.first->second = MatchParameterName(codeName, expression, groups, matchedName);
        } else if (known.first->second) {
            *matchedName = codeName;
        }
        return known.first->second;
    } catch (const std::bad_alloc&) {
        return MatchParameterName(codeName, expression, groups, matchedName);
    }
}

}  // namespace

bool MatchParameterName(const StringC& codeName, YRegex& expression, PagedArrayC<StringC>& groups,
                        StringC* matchedName) {
    if (expression.Execute(codeName, groups).Code() != yr_Success) return false;
    *matchedName = codeName;
    return true;
}

void PrintReadError(const UniParamsDbC& model) {
    ErrorPrintf("Error reading database\n");
    ErrorPrintf("%s: %s\n", UniParamsErrorName(model.LastError()), model.GetErrorText().CStr());
}

bool ForEachParameter(FILE* out, UniParamsDbC& model, const StringC& setName, YRegex& expression, RecordWriter writer,
                      StringC* matchedName, int* counter, bool forceHidden, MatchCache* cache) {
    UniParamsDbC::ValueList* values = model.GetSetValues(setName);
    if (values == nullptr) return false;
    PagedArrayC<StringC> groups;
    const UniParamC* param = nullptr;
    while (const UniParamValueC* value = UniParamsDbC::NextValue(values, &param)) {
        if ((param->GetAttributes() & UNIPARAM_IS_HIDDEN) && !forceHidden) continue;
        const StringC codeName = value->GetName();
        if (!Selected(codeName, param, expression, groups, cache, matchedName)) continue;
        writer(out, setName, model, *param, *value, codeName, counter);
    }
    UniParamsDbC::FreeValueList(values);
    return true;
}

bool ForEachSet(FILE* out, UniParamsDbC& model, YRegex& expression, RecordWriter writer, StringC* matchedName,
                int* counter, bool forceHidden) {
    MatchCache cache;
    if (!ForEachParameter(out, model, model.GetCurrentSetName(), expression, writer, matchedName, counter, forceHidden,
                          &cache)) {
        return false;
    }
    UniParamsDbC::NameList* names = model.GetSetNames();
    bool read = names != nullptr;
    for (StringC name = UniParamsDbC::NextSetName(names); read && name.Length() > 0;
         name = UniParamsDbC::NextSetName(names)) {
        read = ForEachParameter(out, model, name, expression, writer, matchedName, counter, forceHidden, &cache);
    }
    UniParamsDbC::FreeNameList(names);
    return read;
}

int CheckUniqueParameter(UniParamsDbC& model, YRegex& expression, StringC* matchedName, bool forceHidden) {
    int count = 0;
    if (!ForEachSet(nullptr, model, expression, CountRecord, matchedName, &count, forceHidden)) {
        PrintReadError(model);
        return EXIT_DB_READ;
    }
    if (count > 1) {
        ErrorPrintf("More then one parameter matches specifies parameter name.\n"
               "Options that you specify require unique parameter name.\n");
        return EXIT_TOO_MANY_VALUES;
    }
    if (count == 0) {
        ErrorPrintf("No matching parameters found.\n");
        return EXIT_NO_VALUE;
    }
    return EXIT_OK;
}

int ExportParameters(bool autoFile, const char* autoPath, const char* file, UniParamsDbC& model, YRegex& expression,
                     bool forceHidden) {
    ReadTransaction transaction(model);
    if (!transaction.Begun()) {
        PrintReadError(model);
        return EXIT_DB_READ;
    }
    StringC matchedName;
    if (Settings().fileFormat == FILE_FORMAT_PLAIN) {
        const int unique = CheckUniqueParameter(model, expression, &matchedName, forceHidden);
        if (unique != EXIT_OK) return unique;
    }
    StringC name;
    ExportFileC out;
    if (!ExportFileName(autoFile, autoPath, file, matchedName, &name) || !out.Open(name)) {
        ErrorPrintf("Error opening export file %s\n", name.CStr());
        return EXIT_FILE_OPEN;
    }
    // Fewer, larger writes to a file; the buffer outlives it.
    std::vector<char> buffer;
    if (!out.IsStdout()) {
        buffer.resize(kExportBuffer);
        setvbuf(out.File(), buffer.data(), _IOFBF, buffer.size());
    }
    StringC unused;
    if (!ForEachSet(out.File(), model, expression, WriteExportRecord, &unused, nullptr, forceHidden)) {
        PrintReadError(model);
        return EXIT_DB_READ;
    }
    if (out.Commit()) return EXIT_OK;
    ErrorPrintf("Error writing export file %s\n", name.Length() > 0 ? name.CStr() : "(standard output)");
    return EXIT_FILE_OPEN;
}

int ListParameters(const char* file, UniParamsDbC& model, const char* setName, YRegex& expression, bool forceHidden) {
    ReadTransaction transaction(model);
    if (!transaction.Begun()) {
        PrintReadError(model);
        return EXIT_DB_READ;
    }
    ExportFileC out;
    if (!out.Open(StringC(file))) return EXIT_FILE_OPEN;
    StringC unused;
    MatchCache cache;
    if (!ForEachParameter(out.File(), model, StringC(setName), expression, WriteListRecord, &unused, nullptr,
                          forceHidden, &cache)) {
        PrintReadError(model);
        return EXIT_DB_READ;
    }
    return out.Commit() ? EXIT_OK : EXIT_FILE_OPEN;
}

void WriteExportRecord(FILE* out, const StringC& setName, UniParamsDbC&, const UniParamC& param,
                       const UniParamValueC& value, const StringC& codeName, int*) {
    if (Settings().fileFormat == FILE_FORMAT_PLAIN) {
        fputs(PlainFileText(value.GetText()).CStr(), out);
        return;
    }
    // One buffer for all records.
    thread_local std::string line;
    line.clear();
    AppendCsvRecord(&line, setName, param.GetDisplayName(), codeName, value.GetText());
    fwrite(line.data(), 1, line.size(), out);
}

void WriteListRecord(FILE* out, const StringC& setName, UniParamsDbC&, const UniParamC&, const UniParamValueC&,
                     const StringC& codeName, int*) {
    if (Settings().fileFormat == FILE_FORMAT_PLAIN) {
        fprintf(out, "%s,%s\n", setName.CStr(), codeName.CStr());
    } else {
        fprintf(out, "%s,", codeName.CStr());
    }
}

void CountRecord(FILE*, const StringC&, UniParamsDbC&, const UniParamC&, const UniParamValueC&, const StringC&,
                 int* counter) {
    ++*counter;
}
