// A failing write-queue put must not hold the caller (and the link's lock)
// forever: Send gives up after a few attempts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <new>

#include "OEPTestSupport.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {

// Set on one thread: its nothrow allocations fail, as they do when memory runs out.
thread_local bool t_failNothrowNew = false;

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (t_failNothrowNew) return nullptr;
    return std::malloc(size ? size : 1);
}
#endif

namespace {

using namespace oeptest;

TEST(OEPLinkPutFailureTest, SendGivesUpWhenTheWriteQueueCannotTakeAPiece) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers own the allocator";
#else
    auto channel = std::make_unique<UserChannelC>();
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(PeerOnline(*end));
    ASSERT_GE(PeerAcceptsCall(*end, *channel, 11, 5), 0);
    const Bytes message = Pattern(100);

    auto failing = std::async(std::launch::async, [&] {
        t_failNothrowNew = true;
        const int32_t result = channel->Send(message, 1);
        t_failNothrowNew = false;
        return result;
    });
    if (failing.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "Send keeps retrying a put that cannot succeed";
        std::quick_exit(1);
    }
    EXPECT_EQ(failing.get(), 0);
    EXPECT_EQ(end->link->GetState(), OEP_ONLINE_S);

    ASSERT_EQ(channel->Send(message, 2), 1);
    EXPECT_EQ(end->peer.ReadFrameWithCode(OEP_FRAME_DATA).size(), message.size() + 5);
    end.reset();
#endif
}

}  // namespace
