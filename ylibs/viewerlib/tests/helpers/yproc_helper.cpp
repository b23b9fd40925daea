// A small program for the process-control tests.
//
//   yproc_helper sem <ready>       creates its stop semaphore, ends when it is posted (ignores SIGTERM)
//   yproc_helper term <ready>      waits for signals; SIGTERM ends it
//   yproc_helper stubborn <ready>  ignores SIGTERM
//   yproc_helper tree <ready>      starts a child in a session of its own, which starts a grandchild
//   yproc_helper echo              writes "out" to standard output and "err" to standard error
//   yproc_helper copy <file> [echo]  copies standard input into <file>, then with "echo" as echo
//   yproc_helper cwd <file>        writes its working folder into <file>
//   yproc_helper exit <code>       ends with that exit code
//
// Each waiting process appends its process id and a line feed to <ready>
// once it is ready.

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(90);
        done += static_cast<size_t>(n);
    }
}

void WriteFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) _exit(91);
    WriteAll(fd, text);
    close(fd);
}

// One write, so that the lines of several processes never mix.
void Ready(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) _exit(92);
    WriteAll(fd, std::to_string(getpid()) + "\n");
    close(fd);
}

[[noreturn]] void WaitForever() {
    for (;;) pause();
}

int StopSemaphore(const char* ready) {
    signal(SIGTERM, SIG_IGN);
    const std::string name = "/yproc stop synchro event " + std::to_string(getpid());
    sem_unlink(name.c_str());  // left by an earlier process with this id
    sem_t* stop = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (stop == SEM_FAILED) return 93;
    Ready(ready);
    while (sem_wait(stop) != 0 && errno == EINTR) {
    }
    sem_close(stop);
    sem_unlink(name.c_str());
    return 0;
}

// The pipe end through which a started process tells its starter it is ready.
int g_tellStarter = -1;

// Announces this process, tells its starter, and waits.
[[noreturn]] void Announce(const char* ready) {
    Ready(ready);
    if (g_tellStarter >= 0) WriteAll(g_tellStarter, "x");
    WaitForever();
}

// Forks a process that runs body and returns once it has announced itself.
void StartFirst(void (*body)(const char*), const char* ready) {
    int done[2];
    if (pipe(done) != 0) _exit(94);
    if (fork() == 0) {
        close(done[0]);
        g_tellStarter = done[1];
        body(ready);
    }
    close(done[1]);
    char byte = 0;
    while (read(done[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(done[0]);
}

void Grandchild(const char* ready) { Announce(ready); }

void Child(const char* ready) {
    setsid();  // out of the program's process group: only the process tree leads here
    StartFirst(Grandchild, ready);
    Announce(ready);
}

// Ready in the order grandchild, child, helper.
[[noreturn]] void Tree(const char* ready) {
    StartFirst(Child, ready);
    Announce(ready);
}

int Copy(const char* path) {
    std::string text;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = read(STDIN_FILENO, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) text.append(chunk, static_cast<size_t>(n));
    }
    WriteFile(path, text);
    return 0;
}

int Echo() {
    WriteAll(STDOUT_FILENO, "out\n");
    WriteAll(STDERR_FILENO, "err\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    const char* arg = argc > 2 ? argv[2] : "";
    if (mode == "sem") return StopSemaphore(arg);
    if (mode == "term") {
        Ready(arg);
        WaitForever();
    }
    if (mode == "stubborn") {
        signal(SIGTERM, SIG_IGN);
        Ready(arg);
        WaitForever();
    }
    if (mode == "tree") Tree(arg);
    if (mode == "echo") return Echo();
    if (mode == "copy") return Copy(arg) + (argc > 3 ? Echo() : 0);
    if (mode == "cwd") {
        char* here = getcwd(nullptr, 0);
        WriteFile(arg, here ? here : "");
        free(here);
        return 0;
    }
    if (mode == "exit") return std::atoi(arg);
    return 2;
}
