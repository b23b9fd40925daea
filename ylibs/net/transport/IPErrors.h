#pragma once

#include <cstdint>

// Result codes of the socket layer. 1 to 51 stand for the socket-library
// errors of the same name; IP_ERR_WOULDBLOCK also means "operation pending".
enum IPErrorCode : uint32_t {
    IP_ERR_NONE = 0,
    IP_ERR_INTR = 1,
    IP_ERR_BADF = 2,
    IP_ERR_ACCES = 3,
    IP_ERR_FAULT = 4,
    IP_ERR_INVAL = 5,
    IP_ERR_MFILE = 6,
    IP_ERR_WOULDBLOCK = 7,
    IP_ERR_INPROGRESS = 8,
    IP_ERR_ALREADY = 9,
    IP_ERR_NOTSOCK = 10,
    IP_ERR_DESTADDRREQ = 11,
    IP_ERR_MSGSIZE = 12,
    IP_ERR_PROTOTYPE = 13,
    IP_ERR_NOPROTOOPT = 14,
    IP_ERR_PROTONOSUPPORT = 15,
    IP_ERR_SOCKTNOSUPPORT = 16,
    IP_ERR_OPNOTSUPP = 17,
    IP_ERR_PFNOSUPPORT = 18,
    IP_ERR_AFNOSUPPORT = 19,
    IP_ERR_ADDRINUSE = 20,
    IP_ERR_ADDRNOTAVAIL = 21,
    IP_ERR_NETDOWN = 22,
    IP_ERR_NETUNREACH = 23,
    IP_ERR_NETRESET = 24,
    IP_ERR_CONNABORTED = 25,
    IP_ERR_CONNRESET = 26,
    IP_ERR_NOBUFS = 27,
    IP_ERR_ISCONN = 28,
    IP_ERR_NOTCONN = 29,
    IP_ERR_SHUTDOWN = 30,
    IP_ERR_TOOMANYREFS = 31,
    IP_ERR_TIMEDOUT = 32,
    IP_ERR_CONNREFUSED = 33,
    IP_ERR_LOOP = 34,
    IP_ERR_NAMETOOLONG = 35,
    IP_ERR_HOSTDOWN = 36,
    IP_ERR_HOSTUNREACH = 37,
    IP_ERR_NOTEMPTY = 38,
    IP_ERR_PROCLIM = 39,
    IP_ERR_USERS = 40,
    IP_ERR_DQUOT = 41,
    IP_ERR_STALE = 42,
    IP_ERR_REMOTE = 43,
    IP_ERR_DISCON = 44,
    IP_ERR_SYSNOTREADY = 45,
    IP_ERR_VERNOTSUPPORTED = 46,
    IP_ERR_NOTINITIALISED = 47,
    IP_ERR_HOST_NOT_FOUND = 48,
    IP_ERR_TRY_AGAIN = 49,
    IP_ERR_NO_RECOVERY = 50,
    IP_ERR_NO_DATA = 51,
    IP_ERR_SUCCESS = 52,
    IP_ERR_NO_MEMORY = 53,
    IP_ERR_FATAL = 54,
};

// "IP_ERR_UNKNOWN" for a code outside 0..54.
const char* IPErrorName(uint32_t code);

// A Windows Sockets error number (10004.., 11001..11004); IP_ERR_FATAL when it has no namesake.
uint32_t MapSocketError(int wsaError);

// An errno value of a socket call; IP_ERR_FATAL when it has no counterpart.
uint32_t MapErrno(int error);

// A getaddrinfo/getnameinfo result (EAI_*), read together with errno for EAI_SYSTEM.
uint32_t MapAddrInfoError(int eaiError, int error);
