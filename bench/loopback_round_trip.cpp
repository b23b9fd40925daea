// The cost of one bare request and answer over loopback TCP on this machine:
// what no remote call can undercut. A child process answers each 64-byte
// request with 64 bytes; the parent times N round trips two ways:
//   caller  the calling thread writes and reads the socket itself,
//   thread  a reader thread reads each answer and wakes the caller through an
//           eventfd, as a stack whose connection has its own thread must.
// Prints "<way> <wall µs> <client CPU µs>" per round trip, one line per way.
//
// Usage: loopback_round_trip [N]   (default 20000)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kMessage = 64;

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

void Transfer(int fd, char* bytes, bool reading) {
    for (int done = 0; done < kMessage;) {
        const ssize_t n = reading ? read(fd, bytes + done, kMessage - done) : write(fd, bytes + done, kMessage - done);
        if (n <= 0) Fail(reading ? "read" : "write");
        done += static_cast<int>(n);
    }
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void NoDelay(int fd) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A listening socket on an ephemeral loopback port and a child that echoes rounds requests.
int StartEcho(int rounds, sockaddr_in* address) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    address->sin_family = AF_INET;
    address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof *address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(address), length) != 0 ||
        listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(address), &length) != 0)
        Fail("listen");
    const pid_t child = fork();
    if (child < 0) Fail("fork");
    if (child == 0) {
        const int peer = accept(listener, nullptr, nullptr);
        if (peer < 0) Fail("accept");
        NoDelay(peer);
        char bytes[kMessage];
        for (int i = 0; i < rounds; ++i) {
            Transfer(peer, bytes, true);
            Transfer(peer, bytes, false);
        }
        _exit(0);
    }
    close(listener);
    return child;
}

void Measure(int rounds, bool readerThread) {
    sockaddr_in address{};
    const pid_t child = StartEcho(rounds, &address);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("connect");
    NoDelay(fd);
    const int answered = eventfd(0, 0);
    if (answered < 0) Fail("eventfd");
    std::thread reader;
    if (readerThread)
        reader = std::thread([&] {
            char answer[kMessage];
            for (int i = 0; i < rounds; ++i) {
                pollfd readable{fd, POLLIN, 0};
                if (poll(&readable, 1, -1) != 1) Fail("poll");
                Transfer(fd, answer, true);
                const uint64_t one = 1;
                if (write(answered, &one, sizeof one) != sizeof one) Fail("eventfd write");
            }
        });
    char request[kMessage] = {};
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        Transfer(fd, request, false);
        uint64_t count = 0;
        if (!readerThread) Transfer(fd, request, true);
        else if (read(answered, &count, sizeof count) != sizeof count) Fail("eventfd read");
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const double cpu = CpuSeconds() - cpuStart;
    if (reader.joinable()) reader.join();
    close(fd);
    close(answered);
    waitpid(child, nullptr, 0);
    std::printf("%s %.1f %.1f\n", readerThread ? "thread" : "caller", wall.count() / rounds * 1e6,
                cpu / rounds * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: loopback_round_trip [round trips]\n");
        return 2;
    }
    Measure(rounds, false);
    Measure(rounds, true);
    return 0;
}
