#pragma once

// The viewer's start routine: application object, user files, settings and
// databases, translations, command line, main window, event loop; then the
// tear-down in reverse order. Returns the program's exit code: 0 at a normal
// end and after --help, 2 for a bad command line.
int runApplication(int argc, char** argv);
