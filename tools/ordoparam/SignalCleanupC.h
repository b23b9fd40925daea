#pragma once

#include <signal.h>

#include <string>

// While armed, every signal that would end the process from outside (SIGHUP,
// SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
// SIGXFSZ and the others of their kind, real-time ones too) first removes one
// file, then ends the process as it would have; a signal the process ignores
// stays ignored. The handler knows one name: one cleanup is armed at a time.
class SignalCleanupC {
public:
    SignalCleanupC() = default;
    SignalCleanupC(const SignalCleanupC&) = delete;
    SignalCleanupC& operator=(const SignalCleanupC&) = delete;
    ~SignalCleanupC() { Disarm(); }

    // Those signals wait, in the calling thread, while one lives: a file
    // made meanwhile is armed before any of them comes.
    class Held {
    public:
        Held();
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        sigset_t saved_;
    };

    // A path longer than any the kernel takes is not armed.
    void Arm(const std::string& path);
    // Puts the handlers that were there back.
    void Disarm();

private:
    bool armed_ = false;
};
