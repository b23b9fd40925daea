#include "net/transport/SocketThreadClass.h"

#include <poll.h>

#include <cerrno>
#include <cinttypes>

#include "foundation/PollWait.h"
#include "foundation/Trace.h"
#include "net/transport/SocketClass.h"

namespace {

constexpr unsigned kSocketTrace = 0x2;

}  // namespace

SocketThreadClass::SocketThreadClass(SocketClass* socket) : socket_(socket) {
    SetPriority(PRIORITY_TIME_CRITICAL);
}

SocketThreadClass::~SocketThreadClass() { Stop(); }

bool SocketThreadClass::Start() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = false;
        requested_ = 0;
    }
    wake_.Clear();
    if (!ThreadClass::Start()) return false;
    DebugPrintLevelMask(5, kSocketTrace, "SocketThreadClass::Start - before wait\n");
    started_.Wait(INFINITE);
    started_.Clear();
    DebugPrintLevelMask(5, kSocketTrace, "SocketThreadClass::Start - after wait\n");
    return true;
}

int SocketThreadClass::Stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stop_) return 1;
        stop_ = true;
        requested_ = 0;
    }
    wake_.Post();
    WaitForExit(INFINITE);
    return 1;
}

void SocketThreadClass::SetWanted(uint32_t mask, uint32_t request) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        requested_ = mask;
        requestNumber_ = request;
    }
    wake_.Post();
}

short SocketThreadClass::Events(uint32_t mask) {
    short events = 0;
    if (mask & 1) events |= POLLIN;
    if (mask & 2) events |= POLLOUT;
    if (mask & 4) events |= POLLPRI;
    return events;
}

uint32_t SocketThreadClass::Kind(short revents, uint32_t mask) {
    if ((mask & 1) && (revents & POLLIN)) return 1;
    if ((mask & 2) && (revents & POLLOUT)) return 2;
    // Error and hang-up are reported whatever was asked; they must end the watch.
    if (revents & (POLLPRI | POLLERR | POLLHUP | POLLNVAL)) return 4;
    return 0;
}

void SocketThreadClass::Run() {
    started_.Post();
    uint32_t current = 0;
    uint32_t request = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stop_) break;
        }
        DebugPrintLevelMask(3, kSocketTrace, "Socket: %" PRIuPTR " wait\n", socket_->GetKey());
        pollfd fds[2] = {};
        fds[0].fd = wake_.GetHandle();
        fds[0].events = POLLIN;
        int count = 1;
        if (current != 0 && socket_->Handle() >= 0) {
            fds[1].fd = socket_->Handle();
            fds[1].events = Events(current);
            count = 2;
        }
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            if (count == 1) break;  // the wake event itself is broken
            current = 0;
            socket_->SetReady(4, request);
            continue;
        }
        if (fds[0].revents) {
            wake_.Clear();
            std::lock_guard<std::mutex> guard(lock_);
            current = requested_;
            request = requestNumber_;
            continue;
        }
        const uint32_t kind = count == 2 ? Kind(fds[1].revents, current) : 0;
        if (kind != 0) {
            current = 0;
            socket_->SetReady(kind, request);
        }
    }
}
