#pragma once

// Scratch folders and databases for the storage tests, made with the SQLite
// library itself from the shipped scripts.

#include <string>

#include "foundation/tests/TestFolders.h"
#include "params/tests/ParamsTestDb.h"

namespace storagetest {

using paramstest::Query;
using paramstest::RunSql;
using testsupport::ReadText;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// A database made from one of the shipped scripts ("filtersdb.sql").
inline std::string MakeDefaultDb(const TempDir& folder, const std::string& script) {
    const std::string path = folder.File(script + ".db");
    const std::string error = RunSql(path, ReadText(std::string(VIEWER_DEFAULTS_DIR) + "/" + script));
    return error.empty() ? path : "";
}

}  // namespace storagetest
