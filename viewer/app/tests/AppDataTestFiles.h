#pragma once

// Temporary folders, environment variables and small SQLite files for the
// tests of the user data folder and the settings.
#include "foundation/tests/TestFolders.h"
#include "params/tests/ParamsTestDb.h"

namespace appdatatest {

using paramstest::FileLock;
using paramstest::QueryOne;
using paramstest::RunSql;
using testsupport::Exists;
using testsupport::Mode;
using testsupport::ReadText;
using testsupport::ScopedEnv;
using testsupport::TempDir;

}  // namespace appdatatest
