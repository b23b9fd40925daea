/*
 * Watches one socket on its own thread and hands back a single readiness report for each request.
 * SetWanted stores a mask and number under lock_ and posts wake_; Run picks them up, polls both
 * descriptors and reports through ReportNumber. After a report the socket leaves the poll until
 * another request arrives.
 */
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
        watching_ = 0;
    }
    // A wake left from an earlier run is removed before the thread exists to see it.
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
        // A repeated stop returns at once, without waiting for the thread.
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
        // The signed difference keeps the order across wrap-around: 2 after 0xFFFFFFFF gives 3 and
        // is accepted, while 5 after 7 gives -2 and is ignored.
        if (static_cast<int32_t>(request - requestNumber_) < 0) return;
        requested_ = mask;
        requestNumber_ = request;
        // No wake is needed when the poll already covers this mask, since ReportNumber picks up
        // the new number. A mask of 0 does wake the thread, so that it stops watching.
        if (mask != 0 && mask == watching_) return;
    }
    wake_.Post();
}

void SocketThreadClass::Forget(uint32_t request) {
    std::lock_guard<std::mutex> guard(lock_);
    if (static_cast<int32_t>(request - requestNumber_) < 0) return;
    requested_ = 0;
    requestNumber_ = request;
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

// The number a report goes back with: the newest request while it asks for
// the conditions just watched, else the one the watch began with, which the
// socket drops as stale.
uint32_t SocketThreadClass::ReportNumber(uint32_t watched, uint32_t request) {
    std::lock_guard<std::mutex> guard(lock_);
    // Cleared under the lock so that a repeated request for the same mask wakes the thread instead
    // of counting as already watched.
    watching_ = 0;
    return requested_ == watched ? requestNumber_ : request;
}

void SocketThreadClass::Run() {
    started_.Post();
    uint32_t current = 0;
    uint32_t request = 0;
    for (;;) {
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
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stop_) break;
            // Published in the same locked step as the stop test. A request made before this point
            // has posted wake_, so the coming poll returns at once.
            watching_ = count == 2 ? current : 0;
        }
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            if (count == 1) break;  // the wake event itself is broken
            socket_->SetReady(4, ReportNumber(current, request));
            current = 0;
            continue;
        }
        if (fds[0].revents) {
            // Cleared before the request is read: a post that arrives later stays set for the next
            // pass. Socket readiness seen in this pass is not lost, because poll reports it again
            // while it lasts.
            wake_.Clear();
            std::lock_guard<std::mutex> guard(lock_);
            current = requested_;
            request = requestNumber_;
            continue;
        }
        const uint32_t kind = count == 2 ? Kind(fds[1].revents, current) : 0;
        if (kind != 0) {
            socket_->SetReady(kind, ReportNumber(current, request));
            current = 0;
        }
    }
}
