#include "RunApplication.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "MainWindow.h"
#include "app/TELApp.h"
#include "sources/TavoOdbcLog.h"
#include "sources/WorkAside.h"

namespace {

void RunMainWindow() {
    auto window = std::make_unique<MainWindow>(nullptr, "Main Window", Qt::Window, true);
    TELApp::setMainWidget(window.get());
    window->show();
    QApplication::exec();
}

}  // namespace

int runApplication(int argc, char** argv) {
    int exitCode = 0;
    {
        TELApp app(argc, argv);
        // Before any file is opened, so that --reset shows the defaults in this run.
        const bool goOn = app.processArgs(argc, argv);
        exitCode = app.commandLineExitCode();
        if (goOn) {
            app.init();
            app.loadTranslations();
            RunMainWindow();
        }
        // A query left running on a server that answers neither it nor its
        // cancel is still inside the driver: the program ends without tearing
        // the driver down under it.
        if (WorkAside::Running() > 0) {
            std::fflush(nullptr);
            std::_Exit(exitCode);
        }
        TavoOdbcLog::releaseEnvironment();
    }
    return exitCode;
}
