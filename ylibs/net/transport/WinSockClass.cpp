/*
 * Resolves host and service names to host-order numbers and maps system errors to the library's
 * own codes. Both resolvers first reset the stored error through Fail, then record a failure the
 * same way, so startError_ reflects the latest lookup.
 */
#include "net/transport/WinSockClass.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>

#include "net/transport/IPErrors.h"

namespace {

// Largest payload of an IPv4 datagram.
constexpr uint16_t kMaxDatagram = 65507;

}  // namespace

WinSockClass::WinSockClass() = default;

uint32_t WinSockClass::Fail(uint32_t code, uint32_t* error) {
    startError_ = code;
    if (error) *error = code;
    return code;
}

uint32_t WinSockClass::ResolveAddress(const char* text, uint32_t* error) {
    Fail(IP_ERR_NONE, error);
    if (text == nullptr) text = "";
    in_addr dotted{};
    if (inet_aton(text, &dotted) != 0 && dotted.s_addr != INADDR_NONE) return ntohl(dotted.s_addr);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(text, nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        Fail(rc != 0 ? MapAddrInfoError(rc, errno) : IP_ERR_NO_DATA, error);
        return kNoAddress;
    }
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // Copied out before freeaddrinfo releases the list.
    const uint32_t result = ntohl(address->sin_addr.s_addr);
    freeaddrinfo(found);
    return result;
}

uint16_t WinSockClass::ResolveService(const char* name, const char* protocol, uint32_t* error) {
    Fail(IP_ERR_NONE, error);
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    // found stays null when there is no entry or the call fails, so the return code is not needed.
    getservbyname_r(name ? name : "", protocol ? protocol : "", &entry, buffer, sizeof buffer, &found);
    if (found == nullptr) {
        Fail(IP_ERR_NO_DATA, error);
        return 0;
    }
    return ntohs(static_cast<uint16_t>(found->s_port));
}

uint32_t WinSockClass::LastError() { return MapErrno(errno); }

uint16_t WinSockClass::GetMaxDatagram() const { return kMaxDatagram; }
