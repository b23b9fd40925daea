#pragma once

#include <cstdio>

#include "ParamToolOptionsC.h"
#include "foundation/StringC.h"
#include "foundation/YRegex.h"
#include "params/UniParamsDbC.h"

// Imports a CSV file of records, or in the plain format one value, from
// --file, the auto file or standard input, inside one update of the back
// end. Returns the exit code.
int ImportParameters(const ParamToolOptionsC& options, UniParamsDbC& model, YRegex& expression);

// Imports every line of in; stops at the first failing line unless
// ignoreErrors. The result is the code of the last failing line, else 0.
// With expand, %NAME% in a value is replaced by the environment variable.
int ImportCsv(FILE* in, UniParamsDbC& model, bool createSets, bool ignoreErrors, bool expand);
// Imports the whole input as the value of codeName in setName.
int ImportPlain(FILE* in, UniParamsDbC& model, const StringC& setName, const StringC& codeName, bool createSets,
                bool expand);

// Prints "<message>. Error code: <name>" and the model's error text.
void PrintImportError(const StringC& message, const UniParamsDbC& model);
