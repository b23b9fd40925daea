/*
 * Stands in for a real transport in tests, with one worker thread and no sockets. Run waits on the
 * base's wait set, takes a queued command and queues the event that Answer stored for it, while
 * Send, ReceiveResponse and Flush record their calls for the test to read back. The records and
 * the answers are shared between threads under mutex_. Store an answer before making the call that
 * needs it, since a command without one is taken and dropped.
 */
#pragma once

// A transport without a network: its thread answers each worker command with
// a scripted connection event, and it records what channels send and confirm.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/EventClass.h"
#include "foundation/PollWait.h"
#include "net/transport/CommunicationBaseAsynchClass.h"

class FakeTransport : public CommunicationBaseAsynchClass {
public:
    // The bytes are copied, so they outlive the sender's buffer; from is only the plain pointer
    // that was passed in.
    struct Sent {
        std::string data;
        uint32_t handle;
        uint32_t extra;
        ChannelBaseClass* from;
    };

    // The base uses key to key + 2, so the stop event takes key + 3. It joins the base's wait set
    // so that one wait in Run covers both commands and stopping.
    explicit FakeTransport(uintptr_t key, bool withPacketQueue = false)
        : CommunicationBaseAsynchClass(key, withPacketQueue), stop_(key + 3) {
        WaitSet().Add(&stop_);
    }

    // The thread has to be gone before the members it uses are destroyed.
    ~FakeTransport() override { StopThread(); }

    // Command -> the event the thread queues for it; no entry: no answer.
    void Answer(uint32_t command, uint32_t event) {
        std::lock_guard<std::mutex> guard(mutex_);
        answers_[command] = event;
    }

    void StopThread() {
        // Cleared before the post, so that Run, once woken, finds the flag already false and
        // leaves its loop.
        running_ = false;
        stop_.Post();
        WaitForExit(INFINITE);
    }

    bool Inject(uint32_t code) { return QueueCommEvent(code, 0); }
    using CommunicationBaseAsynchClass::CommandQueue;
    using CommunicationBaseAsynchClass::CommEventCount;
    using CommunicationBaseAsynchClass::ConnectAddress;
    using CommunicationBaseAsynchClass::LastCommand;
    using CommunicationBaseAsynchClass::PacketQueue;
    using CommunicationBaseAsynchClass::RejectReason;
    using CommunicationBaseAsynchClass::SetOutgoingQueue;
    using CommunicationBaseAsynchClass::TakeCommand;
    using CommunicationBaseAsynchClass::WaitSet;

    int32_t Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra, ChannelBaseClass* from,
                 uint8_t* closed) override {
        if (closed) *closed = 0;
        std::lock_guard<std::mutex> guard(mutex_);
        sent_.push_back({std::string(reinterpret_cast<const char*>(data), length), handle, extra, from});
        // Reports the full length as taken, so callers do not see a partial send here.
        return static_cast<int32_t>(length);
    }

    int32_t ReceiveResponse(uint32_t handle) override {
        std::lock_guard<std::mutex> guard(mutex_);
        responses_.push_back(handle);
        return 1;
    }

    int32_t Flush() override {
        std::lock_guard<std::mutex> guard(mutex_);
        ++flushes_;
        return 1;
    }

    std::vector<uint32_t> Responses() {
        std::lock_guard<std::mutex> guard(mutex_);
        return responses_;
    }

    std::vector<Sent> SentData() {
        std::lock_guard<std::mutex> guard(mutex_);
        return sent_;
    }

    // Commands the thread has taken so far.
    int CommandsTaken() const { return commandsTaken_; }

    int Flushes() {
        std::lock_guard<std::mutex> guard(mutex_);
        return flushes_;
    }

    void Run() override {
        while (running_) {
            if (WaitSet().WaitForAny(INFINITE) != 3) {
                stop_.Wait(10);  // a failing wait must not spin
                continue;
            }
            // The stop event only wakes the loop; the decision to leave is made by running_ in the
            // loop condition.
            if (WaitSet().GetSignaled() == stop_.GetKey()) {
                stop_.Clear();
                continue;
            }
            uint32_t command = 0;
            if (!TakeCommand(&command)) continue;
            // Counted before the answer is queued, so a test that sees the new count may still
            // have to wait for the event.
            ++commandsTaken_;
            std::lock_guard<std::mutex> guard(mutex_);
            auto answer = answers_.find(command);
            if (answer != answers_.end()) QueueCommEvent(answer->second, 0);
        }
    }

private:
    EventClass stop_;
    std::atomic<bool> running_{true};
    std::atomic<int> commandsTaken_{0};
    std::mutex mutex_;
    std::map<uint32_t, uint32_t> answers_;
    std::vector<uint32_t> responses_;
    std::vector<Sent> sent_;
    int flushes_ = 0;
};
