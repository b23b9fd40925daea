/*
 * Stores parameter values from a CSV file, a plain file or standard input through the model and
 * turns the outcome into an exit code. ImportParameters begins an update, ImportFile picks input
 * and format, ImportCsv or ImportPlain stores the values, and then the update is ended. In both
 * formats a value is expanded if asked, its set is looked up, and it goes either into a newly
 * added set or over or beside the values of an existing one. The failure branches read the model's
 * LastError after a failed call, so no other call that changes the model may come between the two.
 */
#include "ImportParameters.h"

#include <cstdarg>
#include <vector>

#include "ExitCodes.h"
#include "ExpandEnvironment.h"
#include "ExportParameters.h"
#include "ParamCsvReaderC.h"
#include "ParamFileFormat.h"
#include "ToolSettings.h"
#include "params/UniParamsError.h"

namespace {

// Any length, unlike the library's fixed buffers: names come from the input.
StringC Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
StringC Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The measuring call uses up its argument list, so it works on a copy and args stays fresh for
    // the call that writes.
    va_list copy;
    va_copy(copy, args);
    const int length = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // One byte more than the length for the NUL: a text of 40 characters gets 41. A negative
    // length, from a failed measuring call, leaves a single byte and so an empty text.
    std::vector<char> text(length > 0 ? length + 1 : 1, '\0');
    vsnprintf(text.data(), text.size(), fmt, args);
    va_end(args);
    return StringC(text.data());
}

StringC ImportedValue(const StringC& value, bool expand) { return expand ? ExpandEnvironment(value) : value; }

// Adding a value to an existing set is only tried for a parameter that has none there yet.
bool SetOrAddValue(UniParamsDbC& model, const StringC& setName, const StringC& codeName, const StringC& value,
                   bool createSets) {
    if (model.SetParamValue(setName, codeName, value)) return true;
    // LastError here is the one SetParamValue just left. Without createSets a missing value stays
    // a failure with UERR_PARAM_DOES_NOT_EXIST, which ImportRecord turns into EXIT_NO_VALUE.
    return createSets && model.LastError() == UERR_PARAM_DOES_NOT_EXIST &&
           model.AddParamValue(setName, codeName, value);
}

int ImportRecordToNewSet(UniParamsDbC& model, const ParamRecordC& record, int line) {
    if (!model.AddSet(record.setName)) {
        PrintImportError(Format("error line %d: failed to add parameter set %s", line, record.setName.CStr()), model);
        return EXIT_DB_ACCESS;
    }
    if (!model.AddParamValue(record.setName, record.codeName, record.value)) {
        PrintImportError(Format("error line %d: failed to set attribute of set '%s'", line, record.setName.CStr()),
                         model);
        return EXIT_DB_ACCESS;
    }
    printf("Set parameter '%s'\n", record.displayName.CStr());
    return EXIT_OK;
}

int ImportRecord(UniParamsDbC& model, const ParamRecordC& record, int line, bool createSets) {
    if (!model.HasSet(record.setName)) {
        // A lookup that failed says nothing about the set.
        if (model.LastError() != UERR_SET_NOT_FOUND) {
            PrintImportError(Format("error line %d: failed to look up parameter set %s", line, record.setName.CStr()),
                             model);
            return EXIT_DB_ACCESS;
        }
        if (createSets) return ImportRecordToNewSet(model, record, line);
        ErrorPrintf("error line %d: non-existent set '%s' specified. Use --create-sets option if you want to create it.\n",
               line, record.setName.CStr());
        return EXIT_DB_ACCESS;
    }
    if (SetOrAddValue(model, record.setName, record.codeName, record.value, createSets)) {
        printf("Set parameter '%s'\n", record.displayName.CStr());
        return EXIT_OK;
    }
    PrintImportError(Format("error line %d: failed to set parameter %s value", line, record.codeName.CStr()), model);
    // Printing takes the model as const, so the code tested here is still that of the failed set
    // or add.
    return model.LastError() == UERR_PARAM_DOES_NOT_EXIST ? EXIT_NO_VALUE : EXIT_IMPORT_ERROR;
}

// Works on the line that ReadLine left in the reader, so a successful ReadLine must come first. An
// empty line counts as a success and does not stop the import.
int ImportCsvLine(ParamCsvReaderC& reader, UniParamsDbC& model, int line, bool createSets, bool expand) {
    ParamRecordC record;
    switch (reader.Split(&record)) {
        case ParamCsvReaderC::LINE_EMPTY:
            return EXIT_OK;
        case ParamCsvReaderC::LINE_PARSE_ERROR:
            ErrorPrintf("parse error line %d\n", line);
            return EXIT_IMPORT_ERROR;
        case ParamCsvReaderC::LINE_COLUMN_COUNT:
            ErrorPrintf("error line %d: %d columns read. %d columns expected\n", line, reader.ColumnCount(), 4);
            return EXIT_IMPORT_ERROR;
        case ParamCsvReaderC::LINE_RECORD:
            break;
    }
    // Expansion follows the split, so commas and apostrophes from the environment cannot shift the
    // columns: with V set to a,b the field %V% is stored as a,b in one value. The names are not
    // expanded.
    record.value = ImportedValue(record.value, expand);
    return ImportRecord(model, record, line, createSets);
}

int ImportPlainToNewSet(UniParamsDbC& model, const StringC& setName, const StringC& codeName, const StringC& value) {
    if (!model.AddSet(setName)) {
        PrintImportError(Format("Failed to add parameter set %s", setName.CStr()), model);
        return EXIT_DB_ACCESS;
    }
    if (!model.AddParamValue(setName, codeName, value)) {
        PrintImportError(Format("Failed to set attribute of set '%s'", setName.CStr()), model);
        return model.LastError() == UERR_PARAM_DOES_NOT_EXIST ? EXIT_NO_VALUE : EXIT_DB_ACCESS;
    }
    printf("Set parameter '%s'\n", codeName.CStr());
    return EXIT_OK;
}

// Standard input, the named file, or null when it cannot be opened.
FILE* OpenImportFile(const ParamToolOptionsC& options, const StringC& codeName, StringC* name) {
    // A named file wins over the auto file. The auto file applies to the plain format alone,
    // because its name is made from the one code name that format imports.
    if (options.file[0] != '\0') {
        *name = options.file;
    } else if (options.autoFile && options.fileFormat == FILE_FORMAT_PLAIN) {
        // The path is filled in even when it is refused, so ImportFile can still name it in its
        // error message.
        const bool safe = AutoFilePath(options.autoPath, codeName, name);
        VerbosePrintf("Import file name: %s\n", name->CStr());
        if (!safe) return nullptr;
    } else {
        return stdin;
    }
    return fopen(name->CStr(), "r");
}

int ImportFile(const ParamToolOptionsC& options, UniParamsDbC& model, YRegex& expression) {
    const bool plain = options.fileFormat == FILE_FORMAT_PLAIN;
    const bool createSets = options.createSets != 0;
    StringC codeName;
    // A plain file holds no names, so the expression must settle on one parameter first; its code
    // name also goes into the auto file name. A CSV import leaves codeName empty and does not use
    // the expression.
    if (plain) {
        const int unique = CheckUniqueParameter(model, expression, options.forceHidden != 0, &codeName);
        if (unique != EXIT_OK) return unique;
    }
    StringC name;
    FILE* in = OpenImportFile(options, codeName, &name);
    if (in == nullptr) {
        ErrorPrintf("Error reading import file %s\n", name.CStr());
        return EXIT_FILE_OPEN;
    }
    const bool expand = options.expand != 0;
    int result = plain ? ImportPlain(in, model, StringC(options.set), codeName, createSets, expand)
                       : ImportCsv(in, model, createSets, options.ignoreErrors != 0, expand);
    // A read error would pass for the end of the input.
    if (ferror(in)) {
        ErrorPrintf("Error reading import file %s\n", in == stdin ? "(standard input)" : name.CStr());
        // Replaces whatever code the import gave, even EXIT_OK: the lines before the read error
        // may all have been stored without fault.
        result = EXIT_FILE_OPEN;
    }
    // Standard input was not opened here, so it is left open.
    if (in != stdin) fclose(in);
    return result;
}

}  // namespace

// Call it right after the failed model call: it prints the code and text the model holds at that
// moment.
void PrintImportError(const StringC& message, const UniParamsDbC& model) {
    ErrorPrintf("%s. Error code: %s\n", message.CStr(), UniParamsErrorName(model.LastError()));
    if (model.GetErrorText().Length() > 0) ErrorPrintf("Error message: %s\n", model.GetErrorText().CStr());
}

int ImportParameters(const ParamToolOptionsC& options, UniParamsDbC& model, YRegex& expression) {
    // One update: the back end holds the whole run in one transaction. Without
    // one, a failure half-way would leave part of the file stored.
    if (!model.BeginUpdate()) {
        PrintImportError("Failed to begin the import", model);
        return EXIT_IMPORT_ERROR;
    }
    int result = ImportFile(options, model, expression);
    // The update is ended whatever code ImportFile returned, and a failure here replaces that
    // code.
    if (!model.EndUpdate()) {
        PrintImportError("Failed to store the imported values", model);
        result = EXIT_IMPORT_ERROR;
    }
    return result;
}

int ImportCsv(FILE* in, UniParamsDbC& model, bool createSets, bool ignoreErrors, bool expand) {
    ParamCsvReaderC reader;
    int result = EXIT_OK;
    bool tooLong = false;
    // Empty and overlong lines are counted too, since ReadLine takes each in one call, so the
    // numbers in the messages match those of an editor.
    for (int line = 1; reader.ReadLine(in, &tooLong); ++line) {
        int lineResult = EXIT_OK;
        // The buffer holds only the beginning of such a line, which might still split into four
        // columns with a cut value, so it is never passed to Split.
        if (tooLong) {
            ErrorPrintf("parse error line %d: input line too long\n", line);
            lineResult = EXIT_IMPORT_ERROR;
        } else {
            lineResult = ImportCsvLine(reader, model, line, createSets, expand);
        }
        if (lineResult == EXIT_OK) continue;
        result = lineResult;
        if (!ignoreErrors) break;
    }
    return result;
}

int ImportPlain(FILE* in, UniParamsDbC& model, const StringC& setName, const StringC& codeName, bool createSets,
                bool expand) {
    StringC value;
    // Read in full before the model is touched. No message is needed here: ReadPlainFile fails
    // only on a read error, which ImportFile finds with ferror and reports.
    if (!ReadPlainFile(in, &value)) return EXIT_FILE_OPEN;
    value = ImportedValue(value, expand);
    if (!model.HasSet(setName)) {
        // Only UERR_SET_NOT_FOUND proves that the set is missing; after any other error, adding it
        // would act on an unknown state.
        if (model.LastError() != UERR_SET_NOT_FOUND) {
            PrintImportError(Format("Failed to look up parameter set %s", setName.CStr()), model);
            return EXIT_DB_ACCESS;
        }
        if (createSets) return ImportPlainToNewSet(model, setName, codeName, value);
        ErrorPrintf("Non-existent set '%s' specified. Use --create-sets option if you want to create it.\n",
               setName.CStr());
        return EXIT_DB_ACCESS;
    }
    if (SetOrAddValue(model, setName, codeName, value, createSets)) {
        printf("Set parameter '%s'\n", codeName.CStr());
        return EXIT_OK;
    }
    PrintImportError(Format("Failed to set parameter %s value", codeName.CStr()), model);
    return EXIT_DB_ACCESS;
}
