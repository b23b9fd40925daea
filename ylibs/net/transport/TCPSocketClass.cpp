/*
 * Creates stream sockets that connect, listen or wrap a handle already accepted. The first three
 * constructors bind through Create and go on only if it succeeds; the name-based one resolves
 * host, then service, before connecting. Accept on a listener hands the new handle to the adopting
 * constructor.
 */
#include "net/transport/TCPSocketClass.h"

#include "net/transport/IPErrors.h"
#include "net/transport/WinSockClass.h"

TCPSocketClass::TCPSocketClass(uintptr_t key, WinSockClass& winSock, uint16_t port, uint32_t address,
                               uint16_t localPort)
    : SocketClass(key), winSock_(winSock) {
    if (Create(TYPE_STREAM, localPort, winSock_.GetBindAddress())) Connect(address, port);
}

TCPSocketClass::TCPSocketClass(uintptr_t key, WinSockClass& winSock, uint16_t localPort)
    : SocketClass(key), winSock_(winSock) {
    if (Create(TYPE_STREAM, localPort, winSock_.GetBindAddress())) Listen();
}

TCPSocketClass::TCPSocketClass(uintptr_t key, WinSockClass& winSock, const char* serviceName, const char* hostName,
                               uint16_t localPort)
    : SocketClass(key), winSock_(winSock) {
    if (!Create(TYPE_STREAM, localPort, winSock_.GetBindAddress())) return;
    uint32_t error = IP_ERR_NONE;
    const uint32_t address = winSock_.ResolveAddress(hostName, &error);
    if (error == IP_ERR_NONE) {
        const uint16_t port = winSock_.ResolveService(serviceName, "tcp", &error);
        if (error == IP_ERR_NONE) {
            Connect(address, port);
            return;
        }
    }
    // Reached only when a lookup failed: the socket has been created but not connected.
    lastError_ = error;
}

TCPSocketClass::TCPSocketClass(uintptr_t key, WinSockClass& winSock, SocketHandle handle)
    : SocketClass(key, handle), winSock_(winSock) {}

// graceful_ is a member of this class, so the close that reads it comes before the base
// destructor.
TCPSocketClass::~TCPSocketClass() { Close(graceful_); }

TCPSocketClass* TCPSocketClass::Accept(uintptr_t key, uint32_t& address, uint16_t& port) {
    int handle = -1;
    if (!SocketClass::Accept(address, port, handle)) return nullptr;
    // Only a successful accept clears the wanted events; a failed one leaves them.
    SetWanted(0);
    return new TCPSocketClass(key, winSock_, SocketHandle{handle});
}
