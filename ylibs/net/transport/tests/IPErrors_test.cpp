/*
 * Checks the tables that turn platform error numbers into the library's own IP_ERR codes and
 * names, and the byte order helpers. Numbers come from three sources, each with its own mapping:
 * Windows Sockets numbers, errno values and address lookup results.
 */
#include "net/transport/IPErrors.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>
#include <cstring>

#include "net/transport/ByteOrder.h"

TEST(IPErrors, NamesAndOutOfRange) {
    EXPECT_STREQ(IPErrorName(IP_ERR_NONE), "IP_ERR_NONE");
    EXPECT_STREQ(IPErrorName(IP_ERR_WOULDBLOCK), "IP_ERR_WOULDBLOCK");
    EXPECT_STREQ(IPErrorName(IP_ERR_DISCON), "IP_ERR_DISCON");
    EXPECT_STREQ(IPErrorName(IP_ERR_NO_DATA), "IP_ERR_NO_DATA");
    EXPECT_STREQ(IPErrorName(IP_ERR_FATAL), "IP_ERR_FATAL");
    EXPECT_STREQ(IPErrorName(55), "IP_ERR_UNKNOWN");
    // The cast gives the largest 32-bit value, so a lookup that indexes a table has to check its
    // upper bound.
    EXPECT_STREQ(IPErrorName(static_cast<uint32_t>(-1)), "IP_ERR_UNKNOWN");
}

TEST(IPErrors, MapsWindowsSocketsNumbers) {
    // Besides known numbers, the rows try ones without a mapping: 10001 and 10072 among the socket
    // numbers, -1 and 8 far outside them. All four must become IP_ERR_FATAL.
    const struct {
        int number;
        uint32_t code;
    } cases[] = {
        {0, IP_ERR_NONE},           {10004, IP_ERR_INTR},          {10024, IP_ERR_MFILE},
        {10035, IP_ERR_WOULDBLOCK}, {10036, IP_ERR_INPROGRESS},    {10054, IP_ERR_CONNRESET},
        {10061, IP_ERR_CONNREFUSED}, {10071, IP_ERR_REMOTE},       {10091, IP_ERR_SYSNOTREADY},
        {10093, IP_ERR_NOTINITIALISED}, {10101, IP_ERR_DISCON},    {11001, IP_ERR_HOST_NOT_FOUND},
        {11004, IP_ERR_NO_DATA},    {10001, IP_ERR_FATAL},         {10072, IP_ERR_FATAL},
        {-1, IP_ERR_FATAL},         {8, IP_ERR_FATAL},
    };
    for (const auto& c : cases) EXPECT_EQ(MapSocketError(c.number), c.code) << c.number;
}

TEST(IPErrors, MapsErrnoAndLookupErrors) {
    const struct {
        int number;
        uint32_t code;
    } cases[] = {
        {0, IP_ERR_NONE},
        {EAGAIN, IP_ERR_WOULDBLOCK},
        {EINPROGRESS, IP_ERR_INPROGRESS},
        {ECONNREFUSED, IP_ERR_CONNREFUSED},
        {ECONNRESET, IP_ERR_CONNRESET},
        {EPIPE, IP_ERR_SHUTDOWN},
        {EADDRINUSE, IP_ERR_ADDRINUSE},
        {ETIMEDOUT, IP_ERR_TIMEDOUT},
        {ENOENT, IP_ERR_FATAL},
    };
    for (const auto& c : cases) EXPECT_EQ(MapErrno(c.number), c.code) << strerror(c.number);
    EXPECT_EQ(MapAddrInfoError(EAI_NONAME, 0), IP_ERR_HOST_NOT_FOUND);
    EXPECT_EQ(MapAddrInfoError(EAI_AGAIN, 0), IP_ERR_TRY_AGAIN);
    EXPECT_EQ(MapAddrInfoError(EAI_SERVICE, 0), IP_ERR_NO_DATA);
    // EAI_SYSTEM means the cause is in errno, so here the second argument decides: EMFILE gives
    // IP_ERR_MFILE.
    EXPECT_EQ(MapAddrInfoError(EAI_SYSTEM, EMFILE), IP_ERR_MFILE);
}

TEST(IPErrors, ByteOrder) {
    const uint16_t net16 = HostToNet16(0x1234);
    // Looks at the bytes in memory, which holds on any host: network order puts the high byte 0x12
    // first. The round trip alone would also pass if neither helper swapped anything.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&net16)[0], 0x12);
    EXPECT_EQ(NetToHost16(net16), 0x1234);
    const uint32_t net32 = HostToNet32(0x01020304);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&net32)[0], 0x01);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&net32)[3], 0x04);
    EXPECT_EQ(NetToHost32(net32), 0x01020304u);
}
