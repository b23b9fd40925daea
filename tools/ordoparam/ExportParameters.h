#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "ParamMatchCacheC.h"
#include "ParamToolOptionsC.h"
#include "foundation/StringC.h"
#include "foundation/YRegex.h"
#include "params/UniParamsDbC.h"

// Writes the selected values to --file, the auto file or standard output:
// exit code 0, 3 (the database could not be read), 4 (open, write or close
// error), or 6 / 7 from the uniqueness check of the plain format.
int ExportParameters(const ParamToolOptionsC& options, UniParamsDbC& model, YRegex& expression);
// Lists the selected code names of the set --set names: exit code 0, 3 or 4.
int ListParameters(const ParamToolOptionsC& options, UniParamsDbC& model, YRegex& expression);

// "Error reading database" and the model's error code and text.
void PrintReadError(const UniParamsDbC& model);

// One selected stored value, as a walk hands it on.
struct ParamRecordViewC {
    const StringC& setName;
    const UniParamC& param;
    const UniParamValueC& value;
    const StringC& codeName;
};

// A walk over the stored values: which are selected and what happens to each.
struct ParamWalkC {
    using Visit = std::function<void(const ParamRecordViewC& record)>;

    ParamWalkC(UniParamsDbC& model, YRegex& expression, bool forceHidden, Visit visit)
        : model(model), expression(expression), forceHidden(forceHidden), visit(std::move(visit)) {}

    UniParamsDbC& model;
    YRegex& expression;
    bool forceHidden;
    Visit visit;
    const UniParamC* matched = nullptr;  // the definition whose code name matched last
    // Whether expression matches the code name of each definition seen so
    // far: a name that several sets hold is matched once.
    ParamMatchCacheC cache;
};

// Visits every value of the set whose parameter is shown (not hidden, or
// forceHidden) and whose code name matches. False when the set's values
// could not be read (a set that does not exist has none).
bool ForEachParameter(ParamWalkC& walk, const StringC& setName);
// ForEachParameter over the current set, then every other set; false at the
// first set that could not be read, or when the set names could not.
bool ForEachSet(ParamWalkC& walk);
// The same with walkSet in place of ForEachParameter.
bool ForEachSet(ParamWalkC& walk, const std::function<bool(const StringC& setName)>& walkSet);
// Exactly one stored value must match: 0 with its code name in matchedName,
// else 6 or 7 with a message, or 3 with PrintReadError's.
int CheckUniqueParameter(UniParamsDbC& model, YRegex& expression, bool forceHidden, StringC* matchedName);

// Appends the record of one value in the file format, as an export writes it.
void WriteExportRecord(std::string* out, int fileFormat, const ParamRecordViewC& record);
// The code name of one value in the file format, as a listing writes it.
void WriteListRecord(FILE* out, int fileFormat, const ParamRecordViewC& record);
