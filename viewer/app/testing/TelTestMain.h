#pragma once

// The shared main of the tests that need the viewer's application object: a
// TELApp under the offscreen platform (unless QT_QPA_PLATFORM says
// otherwise), with APPDATA, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR in a
// fresh folder that is removed at the end, and TZ fixed to a zone with summer
// time. The tests call TELApp::init themselves, when their files are ready.

#include <string>

class TELApp;

namespace teltest {

const std::string& TestFolder();
TELApp& App();

}  // namespace teltest
