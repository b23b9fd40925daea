#pragma once

// A PostgreSQL server that never answers a cancel: a proxy on a loopback port
// forwards every session to the real server, but takes each cancel request,
// which a client sends on a connection of its own, and keeps it open without
// a word until told to answer. New sessions and the queries on them go on.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CancelDeafProxy {
public:
    CancelDeafProxy(const std::string& host, int port) {
        target_.sin_family = AF_INET;
        target_.sin_port = htons(static_cast<uint16_t>(port));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (inet_pton(AF_INET, host.c_str(), &target_.sin_addr) != 1 || listener_ < 0 ||
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 64) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(stop_) != 0)
            return;
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    // Ends every session it forwards and every cancel it keeps.
    ~CancelDeafProxy() {
        if (stop_[1] >= 0) close(stop_[1]);  // every wait sees the end of the pipe
        if (acceptor_.joinable()) acceptor_.join();
        for (std::thread& session : sessions_) session.join();
        AnswerCancels();
        if (stop_[0] >= 0) close(stop_[0]);
        if (listener_ >= 0) close(listener_);
    }
    CancelDeafProxy(const CancelDeafProxy&) = delete;
    CancelDeafProxy& operator=(const CancelDeafProxy&) = delete;

    // 0 when it could not listen.
    int Port() const { return port_; }
    // Cancel requests taken so far.
    int Swallowed() {
        std::lock_guard<std::mutex> guard(lock_);
        return swallowed_;
    }
    // Closes the cancel connections it keeps: their clients take that as the
    // server's word that the cancel is done, and the sessions are not touched.
    void AnswerCancels() {
        std::lock_guard<std::mutex> guard(lock_);
        for (int held : held_) close(held);
        held_.clear();
    }

private:
    static constexpr uint32_t kCancelRequestCode = 80877102;

    void Accept() {
        while (WaitReadable(listener_)) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) sessions_.emplace_back([this, client] { Serve(client); });
        }
    }

    // The first eight bytes are a length and a code: a cancel request's code
    // is its own.
    void Serve(int client) {
        unsigned char head[8];
        size_t got = 0;
        while (got < sizeof head && WaitReadable(client)) {
            const ssize_t n = recv(client, head + got, sizeof head - got, 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        uint32_t code = 0;
        memcpy(&code, head + 4, sizeof code);
        if (got == sizeof head && ntohl(code) == kCancelRequestCode) {
            std::lock_guard<std::mutex> guard(lock_);
            ++swallowed_;
            held_.push_back(client);
            return;
        }
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (got == sizeof head && server >= 0 &&
            connect(server, reinterpret_cast<const sockaddr*>(&target_), sizeof target_) == 0 &&
            send(server, head, sizeof head, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof head))
            Pump(client, server);
        if (server >= 0) close(server);
        close(client);
    }

    void Pump(int client, int server) {
        char buffer[65536];
        for (;;) {
            pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(fds, 3, -1) < 0 || fds[2].revents != 0) return;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].revents == 0) continue;
                const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0 || !SendAll(fds[1 - i].fd, buffer, static_cast<size_t>(n))) return;
            }
        }
    }

    static bool SendAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    // False once the proxy ends.
    bool WaitReadable(int fd) const {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        return poll(fds, 2, -1) > 0 && fds[1].revents == 0;
    }

    sockaddr_in target_{};
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptor_;
    std::list<std::thread> sessions_;  // by the acceptor alone until it has ended
    std::mutex lock_;
    std::vector<int> held_;
    int swallowed_ = 0;
};
