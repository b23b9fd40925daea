/*
 * Checks the ring buffer's byte order across the wrap, its partial puts when space runs short, and
 * its handling of lengths and capacities that move nothing.
 */
#include "net/transport/Cbuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const uint8_t* U(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

std::string Take(Cbuffer& buffer, int32_t length) {
    // A negative length would become a huge size in the string constructor, so it is cut to 0 here
    // while Get still receives the original value.
    std::string out(length > 0 ? length : 0, '\0');
    const int32_t n = buffer.Get(reinterpret_cast<uint8_t*>(out.data()), length);
    out.resize(n > 0 ? n : 0);
    return out;
}

}  // namespace

TEST(Cbuffer, WrapsAroundAndKeepsOrder) {
    Cbuffer buffer(10);
    EXPECT_EQ(buffer.Put(U("abcdefgh"), 8), 8);
    EXPECT_EQ(Take(buffer, 6), "abcdef");
    // 7 bytes fit: 2 at the end of the buffer, the last 5 at its start.
    EXPECT_EQ(buffer.Put(U("1234567"), 7), 7);
    // 2 bytes were left and 7 came in, so 9 of 10 are used and only X fits.
    EXPECT_EQ(buffer.Put(U("XY"), 2), 1);
    EXPECT_EQ(buffer.Put(U("Z"), 1), 0);
    EXPECT_EQ(buffer.Count(), 10);
    EXPECT_EQ(Take(buffer, 20), "gh1234567X");
    EXPECT_EQ(buffer.Count(), 0);
    EXPECT_EQ(Take(buffer, 5), "");
}

TEST(Cbuffer, NonPositiveLengthsMoveNothing) {
    Cbuffer buffer(4);
    EXPECT_EQ(buffer.Put(U("ab"), 2), 2);
    // The two stored bytes must survive these calls, which the final Take confirms.
    for (int32_t length : {0, -1, -1000}) {
        EXPECT_EQ(buffer.Put(U("zzzz"), length), 0) << length;
        uint8_t out[4] = {};
        EXPECT_EQ(buffer.Get(out, length), 0) << length;
        EXPECT_EQ(buffer.Count(), 2) << length;
    }
    EXPECT_EQ(Take(buffer, 4), "ab");
}

TEST(Cbuffer, ZeroCapacityHoldsNothing) {
    Cbuffer buffer(0);
    EXPECT_EQ(buffer.Put(U("a"), 1), 0);
    EXPECT_EQ(buffer.Count(), 0);
    EXPECT_EQ(Take(buffer, 1), "");
}
