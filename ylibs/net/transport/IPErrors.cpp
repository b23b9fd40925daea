/*
 * Translates error numbers from three sources, Windows Sockets, errno and the address resolver,
 * into the one set of IPErrorCode values, and turns those values into names for output. The first
 * two go through the same table search; the resolver's results are handled by a switch that passes
 * system errors on to the errno mapping. The tables are constant and nothing is kept between
 * calls, so the result depends only on the arguments.
 */
#include "net/transport/IPErrors.h"

#include <netdb.h>

#include <cerrno>
#include <iterator>

namespace {

// The position in the array is the code, so the order must follow the enum exactly. With three
// names to a row, the third row starts at code 6 (IP_ERR_MFILE) and its second name is code 7
// (IP_ERR_WOULDBLOCK).
const char* const kNames[] = {
    "IP_ERR_NONE",           "IP_ERR_INTR",           "IP_ERR_BADF",
    "IP_ERR_ACCES",          "IP_ERR_FAULT",          "IP_ERR_INVAL",
    "IP_ERR_MFILE",          "IP_ERR_WOULDBLOCK",     "IP_ERR_INPROGRESS",
    "IP_ERR_ALREADY",        "IP_ERR_NOTSOCK",        "IP_ERR_DESTADDRREQ",
    "IP_ERR_MSGSIZE",        "IP_ERR_PROTOTYPE",      "IP_ERR_NOPROTOOPT",
    "IP_ERR_PROTONOSUPPORT", "IP_ERR_SOCKTNOSUPPORT", "IP_ERR_OPNOTSUPP",
    "IP_ERR_PFNOSUPPORT",    "IP_ERR_AFNOSUPPORT",    "IP_ERR_ADDRINUSE",
    "IP_ERR_ADDRNOTAVAIL",   "IP_ERR_NETDOWN",        "IP_ERR_NETUNREACH",
    "IP_ERR_NETRESET",       "IP_ERR_CONNABORTED",    "IP_ERR_CONNRESET",
    "IP_ERR_NOBUFS",         "IP_ERR_ISCONN",         "IP_ERR_NOTCONN",
    "IP_ERR_SHUTDOWN",       "IP_ERR_TOOMANYREFS",    "IP_ERR_TIMEDOUT",
    "IP_ERR_CONNREFUSED",    "IP_ERR_LOOP",           "IP_ERR_NAMETOOLONG",
    "IP_ERR_HOSTDOWN",       "IP_ERR_HOSTUNREACH",    "IP_ERR_NOTEMPTY",
    "IP_ERR_PROCLIM",        "IP_ERR_USERS",          "IP_ERR_DQUOT",
    "IP_ERR_STALE",          "IP_ERR_REMOTE",         "IP_ERR_DISCON",
    "IP_ERR_SYSNOTREADY",    "IP_ERR_VERNOTSUPPORTED", "IP_ERR_NOTINITIALISED",
    "IP_ERR_HOST_NOT_FOUND", "IP_ERR_TRY_AGAIN",      "IP_ERR_NO_RECOVERY",
    "IP_ERR_NO_DATA",        "IP_ERR_SUCCESS",        "IP_ERR_NO_MEMORY",
    "IP_ERR_FATAL",
};
// The highest code is 54, so 55 names are required. This catches a missing or surplus name when
// compiling, but not two names that have changed places.
static_assert(std::size(kNames) == IP_ERR_FATAL + 1);

// One table row: the number the platform reports and the code it becomes. Several numbers may
// share a code, and a number may appear twice: EAGAIN and EWOULDBLOCK are the same value on Linux,
// which a table allows but the case labels of a switch would not.
struct ErrorPairC {
    int number;
    uint32_t code;
};

// Windows Sockets error numbers and their namesakes.
const ErrorPairC kWsaErrors[] = {
    {10004, IP_ERR_INTR},           {10009, IP_ERR_BADF},           {10013, IP_ERR_ACCES},
    {10014, IP_ERR_FAULT},          {10022, IP_ERR_INVAL},          {10024, IP_ERR_MFILE},
    {10035, IP_ERR_WOULDBLOCK},     {10036, IP_ERR_INPROGRESS},     {10037, IP_ERR_ALREADY},
    {10038, IP_ERR_NOTSOCK},        {10039, IP_ERR_DESTADDRREQ},    {10040, IP_ERR_MSGSIZE},
    {10041, IP_ERR_PROTOTYPE},      {10042, IP_ERR_NOPROTOOPT},     {10043, IP_ERR_PROTONOSUPPORT},
    {10044, IP_ERR_SOCKTNOSUPPORT}, {10045, IP_ERR_OPNOTSUPP},      {10046, IP_ERR_PFNOSUPPORT},
    {10047, IP_ERR_AFNOSUPPORT},    {10048, IP_ERR_ADDRINUSE},      {10049, IP_ERR_ADDRNOTAVAIL},
    {10050, IP_ERR_NETDOWN},        {10051, IP_ERR_NETUNREACH},     {10052, IP_ERR_NETRESET},
    {10053, IP_ERR_CONNABORTED},    {10054, IP_ERR_CONNRESET},      {10055, IP_ERR_NOBUFS},
    {10056, IP_ERR_ISCONN},         {10057, IP_ERR_NOTCONN},        {10058, IP_ERR_SHUTDOWN},
    {10059, IP_ERR_TOOMANYREFS},    {10060, IP_ERR_TIMEDOUT},       {10061, IP_ERR_CONNREFUSED},
    {10062, IP_ERR_LOOP},           {10063, IP_ERR_NAMETOOLONG},    {10064, IP_ERR_HOSTDOWN},
    {10065, IP_ERR_HOSTUNREACH},    {10066, IP_ERR_NOTEMPTY},       {10067, IP_ERR_PROCLIM},
    {10068, IP_ERR_USERS},          {10069, IP_ERR_DQUOT},          {10070, IP_ERR_STALE},
    {10071, IP_ERR_REMOTE},         {10101, IP_ERR_DISCON},         {10091, IP_ERR_SYSNOTREADY},
    {10092, IP_ERR_VERNOTSUPPORTED}, {10093, IP_ERR_NOTINITIALISED}, {11001, IP_ERR_HOST_NOT_FOUND},
    {11002, IP_ERR_TRY_AGAIN},      {11003, IP_ERR_NO_RECOVERY},    {11004, IP_ERR_NO_DATA},
};

// errno values of socket calls; EPIPE is a send on a connection that was shut down.
const ErrorPairC kErrnoErrors[] = {
    {EINTR, IP_ERR_INTR},                   {EBADF, IP_ERR_BADF},
    {EACCES, IP_ERR_ACCES},                 {EPERM, IP_ERR_ACCES},
    {EFAULT, IP_ERR_FAULT},                 {EINVAL, IP_ERR_INVAL},
    {EMFILE, IP_ERR_MFILE},                 {ENFILE, IP_ERR_MFILE},
    {EAGAIN, IP_ERR_WOULDBLOCK},            {EWOULDBLOCK, IP_ERR_WOULDBLOCK},
    {EINPROGRESS, IP_ERR_INPROGRESS},       {EALREADY, IP_ERR_ALREADY},
    {ENOTSOCK, IP_ERR_NOTSOCK},             {EDESTADDRREQ, IP_ERR_DESTADDRREQ},
    {EMSGSIZE, IP_ERR_MSGSIZE},             {EPROTOTYPE, IP_ERR_PROTOTYPE},
    {ENOPROTOOPT, IP_ERR_NOPROTOOPT},       {EPROTONOSUPPORT, IP_ERR_PROTONOSUPPORT},
    {ESOCKTNOSUPPORT, IP_ERR_SOCKTNOSUPPORT}, {EOPNOTSUPP, IP_ERR_OPNOTSUPP},
    {EPFNOSUPPORT, IP_ERR_PFNOSUPPORT},     {EAFNOSUPPORT, IP_ERR_AFNOSUPPORT},
    {EADDRINUSE, IP_ERR_ADDRINUSE},         {EADDRNOTAVAIL, IP_ERR_ADDRNOTAVAIL},
    {ENETDOWN, IP_ERR_NETDOWN},             {ENETUNREACH, IP_ERR_NETUNREACH},
    {ENETRESET, IP_ERR_NETRESET},           {ECONNABORTED, IP_ERR_CONNABORTED},
    {ECONNRESET, IP_ERR_CONNRESET},         {ENOBUFS, IP_ERR_NOBUFS},
    {ENOMEM, IP_ERR_NOBUFS},                {EISCONN, IP_ERR_ISCONN},
    {ENOTCONN, IP_ERR_NOTCONN},             {ESHUTDOWN, IP_ERR_SHUTDOWN},
    {EPIPE, IP_ERR_SHUTDOWN},               {ETOOMANYREFS, IP_ERR_TOOMANYREFS},
    {ETIMEDOUT, IP_ERR_TIMEDOUT},           {ECONNREFUSED, IP_ERR_CONNREFUSED},
    {ELOOP, IP_ERR_LOOP},                   {ENAMETOOLONG, IP_ERR_NAMETOOLONG},
    {EHOSTDOWN, IP_ERR_HOSTDOWN},           {EHOSTUNREACH, IP_ERR_HOSTUNREACH},
    {ENOTEMPTY, IP_ERR_NOTEMPTY},           {EUSERS, IP_ERR_USERS},
    {EDQUOT, IP_ERR_DQUOT},                 {ESTALE, IP_ERR_STALE},
    {EREMOTE, IP_ERR_REMOTE},
};

// N is deduced from the table passed in, so rows can be added without keeping a count anywhere.
template <size_t N>
uint32_t Lookup(const ErrorPairC (&table)[N], int number) {
    // Zero means success in both numbering schemes and stands in neither table; without this test
    // it would come out as IP_ERR_FATAL.
    if (number == 0) return IP_ERR_NONE;
    for (const ErrorPairC& pair : table) {
        // The first matching row wins, so rows that repeat a number must agree on the code.
        if (pair.number == number) return pair.code;
    }
    // An unlisted number still counts as a failure, so a caller testing against IP_ERR_NONE does
    // not take it for success.
    return IP_ERR_FATAL;
}

}  // namespace

// The code is unsigned, so one comparison guards the array: 54 gives the last name, 55 and above
// the fallback. Either way the text is a constant that the caller must not free.
const char* IPErrorName(uint32_t code) { return code <= IP_ERR_FATAL ? kNames[code] : "IP_ERR_UNKNOWN"; }

// For example 10035 becomes IP_ERR_WOULDBLOCK (7) and 10060 becomes IP_ERR_TIMEDOUT (32).
uint32_t MapSocketError(int wsaError) { return Lookup(kWsaErrors, wsaError); }

// The mapping cannot be reversed: EACCES and EPERM both become IP_ERR_ACCES, EMFILE and ENFILE
// both IP_ERR_MFILE. Log the errno value itself where the difference matters.
uint32_t MapErrno(int error) { return Lookup(kErrnoErrors, error); }

// Resolver results have a numbering of their own and must not be given to the table lookups. The
// caller should save errno right after the failed call, since later library calls may change it;
// it is read only for EAI_SYSTEM.
uint32_t MapAddrInfoError(int eaiError, int error) {
    switch (eaiError) {
        case 0:
            return IP_ERR_NONE;
        case EAI_NONAME:
            return IP_ERR_HOST_NOT_FOUND;
        case EAI_AGAIN:
            return IP_ERR_TRY_AGAIN;
        case EAI_FAIL:
            return IP_ERR_NO_RECOVERY;
#ifdef EAI_NODATA
        // Not every netdb.h defines this value, hence the guard; where it exists it shares the
        // result of the case below.
        case EAI_NODATA:
#endif
        case EAI_SERVICE:
            return IP_ERR_NO_DATA;
        // The same code that ENOMEM gets in the errno table, so running out of memory looks alike
        // from both sources.
        case EAI_MEMORY:
            return IP_ERR_NOBUFS;
        case EAI_SYSTEM:
            // The resolver only says that a system call failed, and errno holds the cause: EMFILE,
            // for instance, ends as IP_ERR_MFILE.
            return MapErrno(error);
        // Other resolver results, such as EAI_FAMILY, have no closer code here.
        default:
            return IP_ERR_FATAL;
    }
}
