#include "ExportParameters.h"

#include <charconv>
#include <string>
#include <vector>

#include "ExitCodes.h"
#include "ExportFileC.h"
#include "ParamFileFormat.h"
#include "SetRecordsC.h"
#include "ToolSettings.h"

namespace {

constexpr size_t kExportBuffer = 1 << 16;

// The export file's name: --file, the auto file, or empty for standard
// output; false for an auto file name that is refused.
bool ExportFileName(const ParamToolOptionsC& options, const StringC& matchedName, StringC* name) {
    if (options.file[0] != '\0') {
        *name = options.file;
    } else if (options.autoFile) {
        const bool safe = AutoFilePath(options.autoPath, matchedName, name);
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

// The verdict on a definition's code name: worked out the first time only,
// and not at all for a pattern that matches any name.
bool Selected(ParamWalkC& walk, const StringC& codeName, const UniParamC* param) {
    if (!walk.expression.MatchesAnyText()) {
        int known = walk.cache.Find(param);
        if (known < 0) {
            known = walk.expression.Matches(codeName) ? 1 : 0;
            walk.cache.Insert(param, known == 1);
        }
        if (known == 0) return false;
    }
    walk.matched = param;
    return true;
}

// Hands the value on when its parameter is shown and its code name matches.
void VisitSelected(ParamWalkC& walk, const StringC& setName, const UniParamC& param, const UniParamValueC& value,
                   const StringC& codeName) {
    if ((param.GetAttributes() & UNIPARAM_IS_HIDDEN) && !walk.forceHidden) return;
    if (!Selected(walk, codeName, &param)) return;
    walk.visit(ParamRecordViewC{setName, param, value, codeName});
}

// The model's error, or the records' own lack of memory, told as the model
// tells its own.
void PrintSetReadError(const UniParamsDbC& model, SetRecordsC::Failure failure) {
    if (failure != SetRecordsC::Failure::memory) {
        PrintReadError(model);
        return;
    }
    ErrorPrintf("Error reading database\n");
    ErrorPrintf("%s: out of memory\n", UniParamsErrorName(UERR_DB_ERROR));
}

// Why a sticky folder that others may write refused the output's name.
void PrintRefusal(const ExportFileC& out) {
    if (out.Refusal() == PathRefusal::ForeignLink) {
        ErrorPrintf("%s is a symbolic link that neither you nor the folder's owner owns, in a sticky folder that "
                    "others may write: it is not followed\n",
                    out.Refused().c_str());
    } else if (out.Refusal() == PathRefusal::ForeignFile) {
        ErrorPrintf("%s is a file that neither you nor the folder's owner owns, in a sticky folder that others "
                    "may write: it is not replaced\n",
                    out.Refused().c_str());
    }
}

// A write, close or read back of the export file failed.
int WriteError(const StringC& name) {
    ErrorPrintf("Error writing export file %s\n", name.Length() > 0 ? name.CStr() : "(standard output)");
    return EXIT_FILE_OPEN;
}

// ForEachParameter over the values as the back end reads them, without
// keeping the set: records puts them in the listing order.
bool ExportSet(ParamWalkC& walk, const StringC& setName, SetRecordsC& records) {
    bool kept = true;
    records.Begin();
    const bool read = walk.model.StreamSetValues(
        setName, [&](const StringC& codeName, const UniParamValueC& value, const UniParamC* param) {
            if (!kept) return;
            if (param != nullptr) VisitSelected(walk, setName, *param, value, codeName);
            // A value without a definition takes its place in the listing order all the same.
            kept = records.EndValue(codeName.CStr());
        });
    if (!read || !kept || !records.End()) {
        records.Drop();
        return false;
    }
    return true;
}

}  // namespace

void PrintReadError(const UniParamsDbC& model) {
    ErrorPrintf("Error reading database\n");
    ErrorPrintf("%s: %s\n", UniParamsErrorName(model.LastError()), model.GetErrorText().CStr());
}

bool ForEachParameter(ParamWalkC& walk, const StringC& setName) {
    UniParamsDbC::ValueList* values = walk.model.GetSetValues(setName);
    if (values == nullptr) return false;
    const UniParamC* param = nullptr;
    while (const UniParamValueC* value = UniParamsDbC::NextValue(values, &param)) {
        VisitSelected(walk, setName, *param, *value, value->GetName());
    }
    UniParamsDbC::FreeValueList(values);
    return true;
}

bool ForEachSet(ParamWalkC& walk) {
    return ForEachSet(walk, [&walk](const StringC& setName) { return ForEachParameter(walk, setName); });
}

bool ForEachSet(ParamWalkC& walk, const std::function<bool(const StringC& setName)>& walkSet) {
    if (!walkSet(walk.model.GetCurrentSetName())) return false;
    UniParamsDbC::NameList* names = walk.model.GetSetNames();
    bool read = names != nullptr;
    for (StringC name = UniParamsDbC::NextSetName(names); read && name.Length() > 0;
         name = UniParamsDbC::NextSetName(names)) {
        read = walkSet(name);
    }
    UniParamsDbC::FreeNameList(names);
    return read;
}

int CheckUniqueParameter(UniParamsDbC& model, YRegex& expression, bool forceHidden, StringC* matchedName) {
    int count = 0;
    ParamWalkC walk(model, expression, forceHidden, [&count](const ParamRecordViewC&) { ++count; });
    if (!ForEachSet(walk)) {
        PrintReadError(model);
        return EXIT_DB_READ;
    }
    *matchedName = walk.matched != nullptr ? StringC(walk.matched->GetCodeName()) : StringC();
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

int ExportParameters(const ParamToolOptionsC& options, UniParamsDbC& model, YRegex& expression) {
    ReadTransaction transaction(model);
    if (!transaction.Begun()) {
        PrintReadError(model);
        return EXIT_DB_READ;
    }
    const bool forceHidden = options.forceHidden != 0;
    StringC matchedName;
    if (options.fileFormat == FILE_FORMAT_PLAIN) {
        const int unique = CheckUniqueParameter(model, expression, forceHidden, &matchedName);
        if (unique != EXIT_OK) return unique;
    }
    StringC name;
    // Fewer, larger writes to a file; the buffer outlives it, on every return.
    std::vector<char> buffer;
    ExportFileC out;
    if (!ExportFileName(options, matchedName, &name) || !out.Open(name)) {
        ErrorPrintf("Error opening export file %s\n", name.CStr());
        PrintRefusal(out);
        return EXIT_FILE_OPEN;
    }
    if (!out.IsStdout()) {
        buffer.resize(kExportBuffer);
        setvbuf(out.File(), buffer.data(), _IOFBF, buffer.size());
    }
    const int format = options.fileFormat;
    SetRecordsC records(out);
    ParamWalkC walk(model, expression, forceHidden, [&records, format](const ParamRecordViewC& record) {
        WriteExportRecord(&records.Text(), format, record);
    });
    if (!ForEachSet(walk, [&](const StringC& setName) { return ExportSet(walk, setName, records); })) {
        if (records.LastFailure() == SetRecordsC::Failure::output) return WriteError(name);
        PrintSetReadError(model, records.LastFailure());
        return EXIT_DB_READ;
    }
    return out.Commit() ? EXIT_OK : WriteError(name);
}

int ListParameters(const ParamToolOptionsC& options, UniParamsDbC& model, YRegex& expression) {
    ReadTransaction transaction(model);
    if (!transaction.Begun()) {
        PrintReadError(model);
        return EXIT_DB_READ;
    }
    ExportFileC out;
    if (!out.Open(StringC(options.file))) {
        PrintRefusal(out);
        return EXIT_FILE_OPEN;
    }
    FILE* file = out.File();
    const int format = options.fileFormat;
    ParamWalkC walk(model, expression, options.forceHidden != 0,
                    [file, format](const ParamRecordViewC& record) { WriteListRecord(file, format, record); });
    if (!ForEachParameter(walk, StringC(options.set))) {
        PrintReadError(model);
        return EXIT_DB_READ;
    }
    return out.Commit() ? EXIT_OK : WriteError(StringC(options.file));
}

void WriteExportRecord(std::string* out, int fileFormat, const ParamRecordViewC& record) {
    if (fileFormat == FILE_FORMAT_PLAIN) {
        out->append(PlainFileText(record.value.GetText()).CStr());
        return;
    }
    const char* set = record.setName.CStr();
    const char* display = record.param.GetDisplayName();
    const char* code = record.codeName.CStr();
    // Texts and numbers, most of what a database holds, are written without a copy.
    if (record.value.GetKind() == UNIPARAM_INTEGER) {
        char digits[16];
        *std::to_chars(digits, digits + sizeof digits - 1, record.value.GetInt()).ptr = '\0';
        AppendCsvRecord(out, set, display, code, digits);
        return;
    }
    const auto* text = record.value.GetKind() == UNIPARAM_STRING ? static_cast<const StringC*>(record.value.GetPayload())
                                                                 : nullptr;
    AppendCsvRecord(out, set, display, code, text != nullptr ? text->CStr() : record.value.GetText().CStr());
}

void WriteListRecord(FILE* out, int fileFormat, const ParamRecordViewC& record) {
    if (fileFormat == FILE_FORMAT_PLAIN) {
        fprintf(out, "%s,%s\n", record.setName.CStr(), record.codeName.CStr());
    } else {
        fprintf(out, "%s,", record.codeName.CStr());
    }
}
