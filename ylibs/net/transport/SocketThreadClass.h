#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/EventClass.h"
#include "foundation/ThreadClass.h"

class SocketClass;

// The watcher of one socket: waits with poll for the conditions its owner
// asked for and reports the first one that holds to the socket, then leaves
// the socket out of its wait until the owner asks again.
class SocketThreadClass : public ThreadClass {
public:
    explicit SocketThreadClass(SocketClass* socket);
    ~SocketThreadClass() override;

    // Starts the thread and returns once it runs; false when it could not start.
    bool Start() override;
    // Ends the thread and waits for it; 1.
    int Stop() override;
    // The conditions to watch (1 read, 2 write, 4 exception) under the
    // socket's request number, which goes back with the report. An older
    // request than the last one is ignored; a request for the conditions
    // being watched already only renumbers the coming report.
    void SetWanted(uint32_t mask, uint32_t request);
    // The socket reported this request itself: a report of the watch under
    // way goes back under its older number (and is dropped), and the watcher
    // is not woken.
    void Forget(uint32_t request);
    void Run() override;

    // Readiness kind for poll's revents under the watched mask: 1 readable,
    // 2 writable, 4 exception (also error and hang-up), 0 none.
    static uint32_t Kind(short revents, uint32_t mask);
    // The poll events that watch a mask.
    static short Events(uint32_t mask);

private:
    uint32_t ReportNumber(uint32_t watched, uint32_t request);

    SocketClass* socket_;
    EventClass started_;
    EventClass wake_;
    std::mutex lock_;  // guards the request fields
    bool stop_ = false;
    uint32_t requested_ = 0;
    uint32_t requestNumber_ = 0;
    uint32_t watching_ = 0;  // the conditions in the current poll
};
