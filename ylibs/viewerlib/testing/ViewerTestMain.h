#pragma once

// The shared main of the viewer's widget tests: one QApplication under the
// offscreen platform (unless QT_QPA_PLATFORM says otherwise), with APPDATA,
// XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR in a fresh folder that is
// removed at the end, and TZ fixed to a zone with summer time.

#include <string>

namespace viewertest {

// The test run's own folder.
const std::string& TestFolder();

}  // namespace viewertest
