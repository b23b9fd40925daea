#pragma once

#include <cstdio>
#include <unordered_map>

#include "foundation/StringC.h"
#include "foundation/YRegex.h"
#include "params/UniParamsDbC.h"

// Called for every selected value of a set; codeName is the value's.
using RecordWriter = void (*)(FILE* out, const StringC& setName, UniParamsDbC& model, const UniParamC& param,
                              const UniParamValueC& value, const StringC& codeName, int* counter);

// Writes the selected values to --file, the auto file or standard output:
// exit code 0, 3 (a set could not be read), 4 (open, write or close error),
// or 6 / 7 from the uniqueness check of the plain format.
int ExportParameters(bool autoFile, const char* autoPath, const char* file, UniParamsDbC& model, YRegex& expression,
                     bool forceHidden);
// Lists the selected code names of one set: exit code 0, 3 or 4.
int ListParameters(const char* file, UniParamsDbC& model, const char* setName, YRegex& expression, bool forceHidden);

// Whether expression matches the code name of each definition seen so far:
// a name that several sets hold is matched once.
using MatchCache = std::unordered_map<const UniParamC*, bool>;

// "Error reading database" and the model's error code and text.
void PrintReadError(const UniParamsDbC& model);

// Calls writer for every value of the set whose parameter is shown (not
// hidden, or forceHidden) and whose code name matches expression. False when
// the set's values could not be read (a set that does not exist has none).
bool ForEachParameter(FILE* out, UniParamsDbC& model, const StringC& setName, YRegex& expression, RecordWriter writer,
                      StringC* matchedName, int* counter, bool forceHidden, MatchCache* cache);
// ForEachParameter over the current set, then every other set; false at the
// first set that could not be read, or when the set names could not.
bool ForEachSet(FILE* out, UniParamsDbC& model, YRegex& expression, RecordWriter writer, StringC* matchedName,
                int* counter, bool forceHidden);
// Exactly one stored value must match: 0 with its code name in matchedName,
// else 6 or 7 with a message, or 3 with PrintReadError's.
int CheckUniqueParameter(UniParamsDbC& model, YRegex& expression, StringC* matchedName, bool forceHidden);
// A match anywhere in the code name selects it; it is then copied to
// matchedName. groups receives the match's groups (kept between calls).
bool MatchParameterName(const StringC& codeName, YRegex& expression, PagedArrayC<StringC>& groups,
                        StringC* matchedName);

void WriteExportRecord(FILE* out, const StringC& setName, UniParamsDbC& model, const UniParamC& param,
                       const UniParamValueC& value, const StringC& codeName, int* counter);
void WriteListRecord(FILE* out, const StringC& setName, UniParamsDbC& model, const UniParamC& param,
                     const UniParamValueC& value, const StringC& codeName, int* counter);
void CountRecord(FILE* out, const StringC& setName, UniParamsDbC& model, const UniParamC& param,
                 const UniParamValueC& value, const StringC& codeName, int* counter);
