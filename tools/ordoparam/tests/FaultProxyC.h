#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP relay on 127.0.0.1 between ordoparam and the test server that breaks
// the conversation at one chosen point. It takes one connection, connects to
// the server and relays both ways, cutting each direction into units: OEP
// frames on a plain link, or received chunks in raw mode (the stream of a
// YSS link is opaque). The fault fires on the unit that matches its trigger.
class FaultProxyC {
public:
    enum Direction { TO_SERVER = 0, TO_CLIENT = 1 };

    enum Action {
        RELAY,      // no fault
        DROP,       // close both connections instead of relaying the unit
        RESET,      // the same with an abortive close (RST)
        CUT,        // relay the first half of the unit, then close both
        GARBAGE,    // from the unit on, relay random bytes of the same lengths
        STALL,      // relay nothing more either way; the connections stay open
        DUPLICATE,  // relay the unit twice
    };

    // Where the fault hits, once its frame has matched: that frame, or the
    // next DATA frame of the same port in the same or the other direction.
    enum Then { THIS, NEXT_SAME, NEXT_OTHER };

    // Which unit fires the fault. In frame mode: the count-th frame in the
    // direction whose code and link port match (-1 matches any) and which is
    // at least minLength bytes long; or, with portOffset, the DATA frame of
    // the port whose payload holds that byte of the port's stream in the
    // direction (the stream's bytes are the same on every run, the frame
    // borders are not); then the frame that "then" names after it. In raw
    // mode the unit that starts at byte offset (the relay splits a chunk there).
    struct FaultC {
        Action action = RELAY;
        Direction direction = TO_CLIENT;
        int code = -1;
        int port = -1;
        int count = 1;
        int minLength = 0;
        long portOffset = -1;
        Then then = THIS;
        long offset = -1;  // raw mode
    };

    // One unit as it passed the relay: frame code (-1 in raw mode), the link
    // port it belongs to (-1 when not known), its length and stream offset.
    struct UnitC {
        Direction direction;
        int code;
        int port;
        int length;
        long offset;
        double ms;  // since the connection was accepted
    };

    // target: the server's "127.0.0.1,<port>". raw: relay chunks, not frames.
    FaultProxyC(const std::string& target, const FaultC& fault, bool raw = false);
    ~FaultProxyC();
    FaultProxyC(const FaultProxyC&) = delete;
    FaultProxyC& operator=(const FaultProxyC&) = delete;

    // Listens on an ephemeral port and starts relaying; false on failure.
    bool Start();
    // "127.0.0.1,<port>" for --db.
    std::string Address() const;
    bool Fired() const { return fired_; }
    std::vector<UnitC> Units();
    // A line per unit, for failure messages.
    std::string UnitText();

private:
    struct SideC;

    void Run();
    bool Accept();
    bool Relay(SideC& from, SideC& to);
    bool HandleUnit(SideC& to, Direction direction, const uint8_t* data, int length, int code, int port);
    bool Matches(Direction direction, int code, int port, int length, long offset);
    int PortOf(Direction direction, const uint8_t* frame, int length, int code);
    void Record(Direction direction, int code, int port, int length, long offset);
    void CloseBoth(bool abortive);

    std::string targetPort_;
    FaultC fault_;
    bool raw_;
    int listener_ = -1;
    int stopFd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> fired_{false};
    bool garbage_ = false;
    bool stalled_ = false;
    int matched_ = 0;
    bool armed_ = false;        // matched; the fault hits the frame "then" names
    long payload_[2] = {0, 0};  // bytes of the fault's port carried each way so far
    int pending_[256];          // port asked for by the client's channel id, -1 none
    int channelPort_[256];      // port of the client's connected channel id, -1 none
    std::mutex unitsLock_;
    std::vector<UnitC> units_;
    SideC* client_ = nullptr;
    SideC* server_ = nullptr;
    double startMs_ = 0;
};
