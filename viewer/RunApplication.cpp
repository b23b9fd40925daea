#include "RunApplication.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "JobFibers.h"
#include "MainWindow.h"
#include "app/TELApp.h"
#include "report/FileErrorBox.h"
#include "report/KeptOldBytesBox.h"
#include "report/StagedCopy.h"
#include "sources/TavoOdbcLog.h"
#include "sources/WorkAside.h"

namespace {

// Exit closed the log windows, which stopped their jobs: their fibers end
// here, before the windows go. A copy that writes over a file is waited for
// however long it takes: cut, it would leave the file broken. So is the
// answer to a box that tells of a file left broken.
constexpr std::chrono::seconds kJobsEndWait{10};

bool JobsHold() { return StagedCopy::Replacing() > 0 || FileErrorBox::brokenFileShown(); }

// False when a job did not end: its window is left as it is.
bool RunMainWindow() {
    auto window = std::make_unique<MainWindow>(nullptr, "Main Window", Qt::Window, true);
    TELApp::setMainWidget(window.get());
    window->show();
    KeptOldBytesBox::offerAll(window.get());
    QApplication::exec();
    if (JobFibers::FinishAll(kJobsEndWait, JobsHold)) return true;
    (void)window.release();
    return false;
}

}  // namespace

int runApplication(int argc, char** argv) {
    int exitCode = 0;
    bool jobsEnded = true;
    {
        TELApp app(argc, argv);
        // Before any file is opened, so that --reset shows the defaults in this run.
        const bool goOn = app.processArgs(argc, argv);
        exitCode = app.commandLineExitCode();
        if (goOn) {
            app.init();
            app.loadTranslations();
            jobsEnded = RunMainWindow();
        }
        // A query left running on a server that answers neither it nor its
        // cancel is still inside the driver, and a job that did not end still
        // holds its window: the program ends without tearing them down.
        if (!jobsEnded || WorkAside::Running() > 0) {
            std::fflush(nullptr);
            std::_Exit(exitCode);
        }
        TavoOdbcLog::releaseEnvironment();
    }
    return exitCode;
}
