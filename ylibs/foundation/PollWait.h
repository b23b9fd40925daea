#pragma once

#include <chrono>

struct pollfd;

// Time-out value that waits without limit.
constexpr int INFINITE = -1;

// Waits until one of the descriptors is ready for its events, readable when
// none are given (or in error). Returns 3 with
// the lowest ready index in *index, 2 on time-out, 6 when the wait fails (also
// for a negative or closed descriptor). ms < 0 waits without limit; a signal
// does not end the wait early.
int PollWait(pollfd* fds, int count, int ms, int* index);

// PollWait for a single descriptor.
int PollWaitOne(int fd, int ms);

// Milliseconds left until the deadline, rounded up so that a wait never spins.
int MsUntil(std::chrono::steady_clock::time_point deadline);
