#pragma once

#include <cstdint>

#include "net/transport/SocketClass.h"

class WinSockClass;

// A stream socket bound to the socket library's bind address, made to
// connect, to listen, or around an accepted connection.
class TCPSocketClass : public SocketClass {
public:
    // Connects to address:port (host order).
    TCPSocketClass(uintptr_t key, WinSockClass& winSock, uint16_t port, uint32_t address, uint16_t localPort);
    // Listens on localPort (0: a free port).
    TCPSocketClass(uintptr_t key, WinSockClass& winSock, uint16_t localPort);
    // Connects to the service's port ("tcp") on the named host; a name that
    // does not resolve leaves its error and connects nowhere.
    TCPSocketClass(uintptr_t key, WinSockClass& winSock, const char* serviceName, const char* hostName,
                   uint16_t localPort);
    // Adopts an accepted connection.
    TCPSocketClass(uintptr_t key, WinSockClass& winSock, SocketHandle handle);
    ~TCPSocketClass() override;

    // The next waiting connection as a new socket, or null; the listener then watches nothing.
    TCPSocketClass* Accept(uintptr_t key, uint32_t& address, uint16_t& port);
    // False: an abortive close instead of a graceful one.
    void SetGraceful(bool graceful) { graceful_ = graceful; }

private:
    WinSockClass& winSock_;
    bool graceful_ = true;
};
