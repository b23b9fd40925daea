// The cost of one bare request and answer over loopback TCP on this machine:
// what no remote call can undercut. A child process answers each 64-byte
// request with 64 bytes; the parent times N round trips with C/S hand-offs
// between threads on the client and on the server end:
//   0/0  the calling thread writes and reads the socket itself, and so does
//        the answering one,
//   1/0  a reader thread reads each answer and wakes the caller through an
//        eventfd, as a stack whose connection has its own thread must,
//   1/1  the same on the server end, where a reader thread wakes the thread
//        that answers,
//   2/2  one more thread between on each end, as in a stack where a worker
//        takes what the connection's thread brought in before it wakes the
//        caller, or on the server the thread that answers.
// Prints "<C/S> <wall µs> <client CPU µs>" per round trip, one line per way.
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
#include <utility>
#include <vector>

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

void Signal(int event) {
    const uint64_t one = 1;
    if (write(event, &one, sizeof one) != sizeof one) Fail("eventfd write");
}

void Await(int event) {
    uint64_t count = 0;
    if (read(event, &count, sizeof count) != sizeof count) Fail("eventfd read");
}

// The threads between a socket and the thread that takes each message from
// it: the first reads the socket, each wakes the next through an eventfd.
// Without any, the taking thread reads the socket itself.
class HandOffs {
public:
    HandOffs(int socket, int count, int rounds) : socket_(socket) {
        for (int i = 0; i < count; ++i) {
            const int from = last_;
            const int to = eventfd(0, EFD_CLOEXEC);
            if (to < 0) Fail("eventfd");
            events_.push_back(to);
            threads_.emplace_back([this, from, to, rounds] { Pass(from, to, rounds); });
            last_ = to;
        }
    }
    HandOffs(const HandOffs&) = delete;
    HandOffs& operator=(const HandOffs&) = delete;
    ~HandOffs() {
        for (std::thread& thread : threads_) thread.join();
        for (int event : events_) close(event);
    }

    void Take(char* message) {
        if (last_ < 0) Transfer(socket_, message, true);
        else Await(last_);
    }

private:
    void Pass(int from, int to, int rounds) {
        char message[kMessage];
        for (int i = 0; i < rounds; ++i) {
            if (from >= 0) {
                Await(from);
            } else {
                pollfd readable{socket_, POLLIN, 0};
                if (poll(&readable, 1, -1) != 1) Fail("poll");
                Transfer(socket_, message, true);
            }
            Signal(to);
        }
    }

    const int socket_;
    int last_ = -1;
    std::vector<int> events_;
    std::vector<std::thread> threads_;
};

// A listening socket on an ephemeral loopback port and a child that answers
// rounds requests through serverHandOffs threads.
int StartServer(int rounds, int serverHandOffs, sockaddr_in* address) {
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
        {
            HandOffs requests(peer, serverHandOffs, rounds);
            for (int i = 0; i < rounds; ++i) {
                requests.Take(bytes);
                Transfer(peer, bytes, false);
            }
        }
        _exit(0);
    }
    close(listener);
    return child;
}

void Measure(int rounds, int clientHandOffs, int serverHandOffs) {
    sockaddr_in address{};
    const pid_t child = StartServer(rounds, serverHandOffs, &address);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("connect");
    NoDelay(fd);
    char request[kMessage] = {};
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    {
        HandOffs answers(fd, clientHandOffs, rounds);
        for (int i = 0; i < rounds; ++i) {
            Transfer(fd, request, false);
            answers.Take(request);
        }
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const double cpu = CpuSeconds() - cpuStart;
    close(fd);
    waitpid(child, nullptr, 0);
    std::printf("%d/%d %.1f %.1f\n", clientHandOffs, serverHandOffs, wall.count() / rounds * 1e6,
                cpu / rounds * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: loopback_round_trip [round trips]\n");
        return 2;
    }
    for (const auto& [client, server] : {std::pair{0, 0}, {1, 0}, {1, 1}, {2, 2}}) Measure(rounds, client, server);
    return 0;
}
