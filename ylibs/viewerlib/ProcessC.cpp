/*
 * Starts a program in a session of its own, waits for it on a watcher thread and stops it on
 * request or when the object is destroyed. Run opens the redirection files, Create spawns the
 * program and starts the watcher, and Action records the exit code and posts the events. Terminate
 * asks the program to end or kills it with its descendants. The watcher reaps and the stopping
 * methods signal under lock_, so that no signal goes to an id that was already given back.
 */
#include "viewerlib/ProcessC.h"

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/Trace.h"
#include "viewerlib/SysProcessSnapshotC.h"

extern char** environ;

namespace {

constexpr unsigned kTraceProcess = 128;

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    Descriptor() = default;
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // errno of the open, 0 on success.
    int Open(const char* path, int flags) {
        fd_ = open(path, flags | O_CLOEXEC, 0666);
        return fd_ < 0 ? errno : 0;
    }
    int Get() const { return fd_; }

private:
    int fd_ = -1;
};

bool Given(const char* text) { return text != nullptr && *text != '\0'; }

// The spawn's file actions and attributes, released when it goes out of scope.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

}  // namespace

ProcessC::ProcessC(uintptr_t eventKey, const char* programPath, int token)
    : EventClass(eventKey != 0 ? eventKey : reinterpret_cast<uintptr_t>(this)),
      programPath_(programPath ? programPath : ""),
      token_(token) {}

ProcessC::~ProcessC() {
    // The watcher waits for the program, so it must end first.
    if (created_ && !Reaped()) Terminate(false);
    DebugPrintLevelMask(6, kTraceProcess, "ProcessC::~ProcessC before wait for exit\n");
    WaitForExit(-1);
    DebugPrintLevelMask(6, kTraceProcess, "ProcessC::~ProcessC after wait for exit\n");
}

std::string ProcessC::StopSemaphoreName(pid_t pid) { return "/yproc stop synchro event " + std::to_string(pid); }

int ProcessC::GetLastErrorCode() const { return lastError_; }

// strerror_r here returns a pointer, either to a fixed text or to the buffer. A message that fills
// the buffer, such as 63 characters in 64 bytes, is fetched again with 128. The result ends before
// the first line break.
std::string ProcessC::GetErrorText(int code) {
    std::string text(64, '\0');
    for (;;) {
        const char* message = strerror_r(code, text.data(), text.size());
        if (message != text.data() || strlen(message) + 1 < text.size()) {
            std::string result(message);
            return result.substr(0, result.find_first_of("\r\n"));
        }
        text.resize(text.size() * 2);  // the message may have been cut to the buffer
    }
}

int ProcessC::GetExitCode() const {
    std::lock_guard<std::mutex> guard(lock_);
    return exitCode_;
}

int ProcessC::GetState() const {
    std::lock_guard<std::mutex> guard(lock_);
    return state_;
}

bool ProcessC::Fail(int code, const std::string& text) {
    lastError_ = code;
    lastErrorText_ = text;
    return false;
}

bool ProcessC::Run(const std::vector<std::string>& arguments, const char* directory, const char* inputFile,
                   const char* outputFile, bool watch) {
    if (token_ != kNoToken) {
        return Fail(ENOTSUP, "Starting a program as another user is not supported; the token is refused");
    }
    // A failed spawn leaves pid_ alone, so Run may be tried again. Once a program was started the
    // object is used up, even if the program was killed because the watcher could not start.
    if (pid_ != -1) return Fail(EBUSY, "The program was started already");
    if (Given(outputFile)) DebugPrintLevelMask(0, 0, "Create OutFileName name %s\n", outputFile);

    // The output file is made even when the input file cannot be opened.
    Descriptor input;
    Descriptor output;
    int error = Given(inputFile) ? input.Open(inputFile, O_RDONLY) : 0;
    // Only the last error is kept: when both files fail, the output file's error replaces this
    // one.
    if (error != 0) Fail(error, std::string("Cannot open the input file ") + inputFile);
    const int outputError = Given(outputFile) ? output.Open(outputFile, O_WRONLY | O_CREAT | O_TRUNC) : 0;
    if (outputError != 0) Fail(outputError, std::string("Cannot create the output file ") + outputFile);
    if (error != 0 || outputError != 0) return false;

    // Set before Create, because the watcher thread started there reads it.
    watch_ = watch;
    return Create(arguments, directory, input.Get(), output.Get());
}

bool ProcessC::Create(const std::vector<std::string>& arguments, const char* directory, int input, int output) {
    created_ = false;
    SpawnSetup setup;
    if (input >= 0) posix_spawn_file_actions_adddup2(&setup.actions, input, STDIN_FILENO);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&setup.actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&setup.actions, output, STDERR_FILENO);
    }
    DebugPrintLevelMask(0, 0,
                        input >= 0 || output >= 0 ? "Create process using in/out redirection\n"
                                                  : "Create process without in/out redirection\n");
    // Applies to the program alone, and before it is executed: a relative program path with a
    // slash is looked up from this directory, while the input and output names were resolved from
    // the caller's.
    if (Given(directory)) posix_spawn_file_actions_addchdir_np(&setup.actions, directory);

    // A session of its own, with the signals as a fresh program has them.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    // Without these flags the mask and the default signals set above would be ignored. The new
    // session also makes the program's id its group id, which SignalGroup and KillTree rely on.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(programPath_.data());
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    // The error comes back as the result, not in errno. A name without a slash is searched for in
    // PATH.
    const int error = posix_spawnp(&pid, programPath_.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (error != 0) return Fail(error, "Cannot start " + programPath_ + ": " + GetErrorText(error));
    // pid_ and created_ are set before Start, since the watcher reads them without the lock.
    pid_ = pid;
    created_ = true;
    if (!Start()) {
        // Without a watcher nothing would reap the program, so it is killed and reaped here;
        // reaped_ then keeps later calls from signalling its id.
        KillTree();
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard<std::mutex> guard(lock_);
        reaped_ = true;
        return Fail(EAGAIN, "Cannot start the watcher thread of " + programPath_);
    }
    return true;
}

bool ProcessC::Start() {
    if (!ThreadClass::Start()) return false;
    started_.Wait(-1);
    return true;
}

void ProcessC::Run() { Action(); }

void ProcessC::Action() {
    started_.Post();
    if (!created_) return;
    // Waits without reaping, so that the id stays the program's while a
    // signal may still be on its way under the lock.
    siginfo_t info{};
    while (waitid(P_PID, pid_, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
        // Reaping and setting reaped_ form one step under the lock; between them the id could go
        // to another process and a signal could hit it.
        std::lock_guard<std::mutex> guard(lock_);
        int status = 0;
        pid_t reaped = -1;
        while ((reaped = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        // A program that exits with 3 gives 3; one killed by SIGKILL, signal 9, gives 128 + 9 =
        // 137.
        if (reaped == pid_) exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        reaped_ = true;
        state_ = watch_ ? STATE_ENDED : STATE_UNWATCHED;
    }
    // Posted after reaped_ is set and the lock is released, so whoever wakes finds the final exit
    // code and state.
    ended_.Post();
    DebugPrintLevelMask(0, kTraceProcess, "\nProcessC Action leaving \n");
    Post();
}

int ProcessC::Terminate(bool graceful) {
    if (!created_) {
        DebugPrintLevelMask(4, kTraceProcess, "ProcessC::Terminate: nothing to kill\n");
        return 1;
    }
    if (!graceful) {
        KillTree();
    } else if (!StopBySemaphore()) {
        StopBySigterm();
    }
    return 1;
}

// An earlier stop may have cleared the ended event already.
bool ProcessC::WaitEnded() {
    // Waits without lock_, which the watcher needs to reap the program; holding it would run the
    // wait into its time limit.
    const bool ended = Reaped() || ended_.Wait(stopWaitMs_) == 3;
    ended_.Clear();
    return ended;
}

bool ProcessC::Reaped() const {
    std::lock_guard<std::mutex> guard(lock_);
    return reaped_;
}

bool ProcessC::SignalGroup(int signal) {
    std::lock_guard<std::mutex> guard(lock_);
    if (pid_ == -1 || reaped_) return false;
    // The group id is the program's own id, which stays taken until it is reaped.
    const bool group = kill(-pid_, signal) == 0;
    const bool alone = kill(pid_, signal) == 0;
    return group || alone;
}

bool ProcessC::StopBySemaphore() {
    const std::string name = StopSemaphoreName(pid_);
    // Flag 0 opens only a semaphore that exists already. If there is none, false sends Terminate
    // on to SIGTERM; true means the stop was dealt with here, by a kill if need be.
    sem_t* stop = pid_ == -1 ? SEM_FAILED : sem_open(name.c_str(), 0);
    if (stop == SEM_FAILED) return false;
    sem_post(stop);
    if (WaitEnded()) {
        DebugPrintLevelMask(0, kTraceProcess, "Korvel application completed in timeout.\n");
        stopResult_ = STOP_ON_REQUEST;
    } else {
        DebugPrintLevelMask(0, kTraceProcess, "Korvel application did not completed in timeout - killing\n");
        SignalGroup(SIGKILL);
        stopResult_ = STOP_KILLED;
    }
    sem_close(stop);
    sem_unlink(name.c_str());  // a program that was killed leaves it behind
    return true;
}

void ProcessC::StopBySigterm() {
    DebugPrintLevelMask(0, kTraceProcess, "Failed to open our semaphore\n");
    DebugPrintLevelMask(0, kTraceProcess, "Sending SIGTERM\n");
    if (!SignalGroup(SIGTERM)) DebugPrintLevelMask(0, kTraceProcess, "kill failed: %d\n ", errno);
    DebugPrintLevelMask(0, kTraceProcess, "Waiting %ds for SIGTERM response\n", stopWaitMs_ / 1000);
    if (WaitEnded()) {
        DebugPrintLevelMask(0, kTraceProcess, "Applicaiton terminated by SIGTERM\n");
        stopResult_ = STOP_BY_SIGTERM;
    } else {
        DebugPrintLevelMask(0, kTraceProcess, "Applicaiton does not respond to SIGTERM - killing\n");
        // Reaches the program's own group only; descendants in other groups are not looked for as
        // KillTree does.
        SignalGroup(SIGKILL);
        stopResult_ = STOP_KILLED;
    }
}

// The descendants are listed before anything dies: a killed process's
// children are handed to another parent at once.
void ProcessC::KillTree() {
    stopResult_ = STOP_KILLED;
    // Held to the end, so the watcher cannot reap the program and free its id between the snapshot
    // and the kills.
    std::lock_guard<std::mutex> guard(lock_);
    if (pid_ == -1 || reaped_) {
        DebugPrintLevelMask(4, kTraceProcess, "ProcessC::Terminate: nothing to kill\n");
        return;
    }
    SysProcessSnapshotC snapshot;
    DebugPrintLevelMask(4, kTraceProcess, "ProcessC::Terminate snapshot object created\n");
    std::vector<int> victims;
    const int found = snapshot.GetChildList(pid_, victims, true);
    DebugPrintLevelMask(4, kTraceProcess, "ProcessC::Terminate number of processes to kill %d\n", found);
    kill(-pid_, SIGKILL);
    const int own = kill(pid_, SIGKILL);
    DebugPrintLevelMask(4, kTraceProcess, "ProcessC::Terminate  killing process %d returned %d\n", pid_, own);
    // The group kill has already hit the descendants that stayed in the group; this loop gets
    // those that moved to another one. A failure is only logged, as a victim may be gone by now.
    for (int victim : victims) {
        if (kill(victim, SIGKILL) != 0)
            DebugPrintLevelMask(0, kTraceProcess, "ProcessC::Terminate: kill failed: %d\n", errno);
    }
}
