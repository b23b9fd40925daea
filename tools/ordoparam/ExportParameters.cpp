#include "ExportParameters.h"

#include "ExitCodes.h"
#include "ParamFileFormat.h"
#include "ToolSettings.h"

namespace {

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

}  // namespace

bool MatchParameterName(const StringC& codeName, YRegex& expression, StringC* matchedName) {
    PagedArrayC<StringC> groups;
    if (expression.Execute(codeName, groups).Code() != yr_Success) return false;
    *matchedName = codeName;
    return true;
}

void ForEachParameter(FILE* out, UniParamsDbC& model, const StringC& setName, YRegex& expression, RecordWriter writer,
                      StringC* matchedName, int* counter, bool forceHidden) {
    UniParamsDbC::ValueList* values = model.GetSetValues(setName);
    UniParamC param;
    while (const UniParamValueC* value = UniParamsDbC::NextValue(values)) {
        if (!model.FindParam(value->GetName(), param)) continue;
        if ((param.GetAttributes() & UNIPARAM_IS_HIDDEN) && !forceHidden) continue;
        if (!MatchParameterName(value->GetName(), expression, matchedName)) continue;
        writer(out, setName, model, param, *value, counter);
    }
    UniParamsDbC::FreeValueList(values);
}

void ForEachSet(FILE* out, UniParamsDbC& model, YRegex& expression, RecordWriter writer, StringC* matchedName,
                int* counter, bool forceHidden) {
    ForEachParameter(out, model, model.GetCurrentSetName(), expression, writer, matchedName, counter, forceHidden);
    UniParamsDbC::NameList* names = model.GetSetNames();
    for (StringC name = UniParamsDbC::NextSetName(names); name.Length() > 0; name = UniParamsDbC::NextSetName(names)) {
        ForEachParameter(out, model, name, expression, writer, matchedName, counter, forceHidden);
    }
    UniParamsDbC::FreeNameList(names);
}

int CheckUniqueParameter(UniParamsDbC& model, YRegex& expression, StringC* matchedName, bool forceHidden) {
    int count = 0;
    ForEachSet(nullptr, model, expression, CountRecord, matchedName, &count, forceHidden);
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
    StringC unused;
    ForEachSet(out, model, expression, WriteExportRecord, &unused, nullptr, forceHidden);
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
    ForEachParameter(out, model, StringC(setName), expression, WriteListRecord, &unused, nullptr, forceHidden);
    const bool written = out == stdout ? fflush(out) == 0 && ferror(out) == 0 : CloseOutput(out);
    return written ? EXIT_OK : EXIT_FILE_OPEN;
}

void WriteExportRecord(FILE* out, const StringC& setName, UniParamsDbC&, const UniParamC& param,
                       const UniParamValueC& value, int*) {
    if (Settings().fileFormat == FILE_FORMAT_PLAIN) {
        fputs(PlainFileText(value.GetText()).CStr(), out);
        return;
    }
    const ParamRecordC record{setName, param.GetDisplayName(), value.GetName(), value.GetText()};
    fputs(CsvRecordText(record).CStr(), out);
}

void WriteListRecord(FILE* out, const StringC& setName, UniParamsDbC&, const UniParamC&, const UniParamValueC& value,
                     int*) {
    if (Settings().fileFormat == FILE_FORMAT_PLAIN) {
        fprintf(out, "%s,%s\n", setName.CStr(), value.GetName().CStr());
    } else {
        fprintf(out, "%s,", value.GetName().CStr());
    }
}

void CountRecord(FILE*, const StringC&, UniParamsDbC&, const UniParamC&, const UniParamValueC&, int* counter) {
    ++*counter;
}
