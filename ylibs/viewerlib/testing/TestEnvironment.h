#pragma once

// The environment of the viewer's widget tests: the offscreen platform
// (unless QT_QPA_PLATFORM says otherwise), TZ fixed to a zone with summer
// time, and APPDATA, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR in a fresh
// folder of the run.

#include <string>

namespace viewertest {

// Makes the folder and sets the variables; false (with a message) when the
// folder cannot be made.
bool PrepareTestEnvironment();
// The test run's own folder.
const std::string& TestFolder();
void RemoveTestFolder();

}  // namespace viewertest
