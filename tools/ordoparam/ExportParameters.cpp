#include "ExportParameters.h"

#include <new>
#include <string>
#include <vector>

#include "ExitCodes.h"
#include "ParamFileFormat.h"
#include "ToolSettings.h"

namespace {

constexpr size_t kExportBuffer = 1 << 16;

// Flushes and closes out; false when any write or the close failed.
bool CloseOutput(FILE* out) {
    const bool written = fflush(out) == 0 && ferror(out) == 0;
    return fclose(out) == 0 && written;
}

// Standard output, the named file, or null when it cannot be opened.
FILE* OpenExportFile(bool autoFile, const char* autoPath, const char* file, const StringC& matchedName,
                     StringC* name) {
    if (file[0] != '\0') {
        *name = file;
    } else if (autoFile) {
        const bool safe = AutoFilePath(autoPath, matchedName, name);
        VerbosePrintf("Export file name: %s\n", name->CStr());
        if (!safe) return nullptr;
    } else {
        return stdout;
    }
    return fopen(name->CStr(), "w");
}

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
    printf("Error reading database\n");
    printf("%s: %s\n", UniParamsErrorName(model.LastError()), model.GetErrorText().CStr());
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
        printf("More then one parameter matches specifies parameter name.\n"
               "Options that you specify require unique parameter name.\n");
        return EXIT_TOO_MANY_VALUES;
    }
    if (count == 0) {
        printf("No matching parameters found.\n");
        return EXIT_NO_VALUE;
    }
    return EXIT_OK;
}

int ExportParameters(bool autoFile, const char* autoPath, const char* file, UniParamsDbC& model, YRegex& expression,
                     bool forceHidden) {
    StringC matchedName;
    if (Settings().fileFormat == FILE_FORMAT_PLAIN) {
        const int unique = CheckUniqueParameter(model, expression, &matchedName, forceHidden);
        if (unique != EXIT_OK) return unique;
    }
    StringC name;
    FILE* out = OpenExportFile(autoFile, autoPath, file, matchedName, &name);
    if (out == nullptr) {
        printf("Error opening export file %s\n", name.CStr());
        return EXIT_FILE_OPEN;
    }
    // Fewer, larger writes to a file; the buffer outlives it.
    std::vector<char> buffer;
    if (out != stdout) {
        buffer.resize(kExportBuffer);
        setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    }
    StringC unused;
    if (!ForEachSet(out, model, expression, WriteExportRecord, &unused, nullptr, forceHidden)) {
        // Standard output stays open for the message.
        if (out != stdout) CloseOutput(out);
        PrintReadError(model);
        return EXIT_DB_READ;
    }
    if (CloseOutput(out)) return EXIT_OK;
    // A failing standard output cannot carry its own message.
    if (out == stdout) {
        fprintf(stderr, "Error writing export file (standard output)\n");
    } else {
        printf("Error writing export file %s\n", name.CStr());
    }
    return EXIT_FILE_OPEN;
}

int ListParameters(const char* file, UniParamsDbC& model, const char* setName, YRegex& expression, bool forceHidden) {
    FILE* out = file[0] != '\0' ? fopen(file, "w") : stdout;
    if (out == nullptr) return EXIT_FILE_OPEN;
    StringC unused;
    MatchCache cache;
    if (!ForEachParameter(out, model, StringC(setName), expression, WriteListRecord, &unused, nullptr, forceHidden,
                          &cache)) {
        if (out != stdout) CloseOutput(out);
        PrintReadError(model);
        return EXIT_DB_READ;
    }
    const bool written = out == stdout ? fflush(out) == 0 && ferror(out) == 0 : CloseOutput(out);
    return written ? EXIT_OK : EXIT_FILE_OPEN;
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
