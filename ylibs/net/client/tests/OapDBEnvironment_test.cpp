// The database environment against the test server over a real link.
#include "net/client/OapDBEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "OapPeerRoad.h"
#include "net/client/OAPClientAuthenticate.h"
#include "net/client/OrdoOapUniparamAPI.h"
#include "net/rpc/YRPCClass.h"

namespace {

using namespace oappeer;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Builds the eight parameter bytes expected from the authentication call, the highest byte of each
// word first: (1, 2) gives 00 00 00 01 00 00 00 02.
Bytes BigEndian(uint32_t word1, uint32_t word2) {
    Bytes bytes;
    for (uint32_t word : {word1, word2})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
    return bytes;
}

TEST(OapDBEnvironment, InitAuthenticatesWithTheSessionWords) {
    PeerRoadC road;
    ASSERT_TRUE(road.Connect());
    OapDBEnvironment environment;
    // The words come from the login that Connect made on this same link; the server checks them,
    // so they have to belong together.
    ASSERT_TRUE(environment.Init(road.Link(), road.word1, road.word2, false)) << environment.GetErrorText().CStr();
    EXPECT_STREQ(environment.GetVersion().CStr(), "1.3");
    EXPECT_EQ(environment.GetErrorCode(), 0u);
    EXPECT_NE(environment.GetRpc(), nullptr);
    // This is a copy of the log, so later calls do not change it. Exactly one entry shows that
    // Init makes the authentication call and no other.
    const std::vector<PeerCallC> calls = road.Server().Log().Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].object, 0);
    EXPECT_EQ(calls[0].method, 0);
    EXPECT_EQ(calls[0].parameters, BigEndian(road.word1, road.word2));

    // The words of another login are refused.
    EXPECT_EQ(OAPClientAuthenticate(environment.GetRpc(), road.word1 + 1, road.word2), oas_mgmt_AccessDenied);

    // The caller owns the API object. It is declared after environment and so is destroyed before
    // it. Connect succeeding here also shows that the refused attempt above did not undo the first
    // authentication.
    std::unique_ptr<OrdoOapUniparamAPI> api(environment.CreateUniparamAPI());
    ASSERT_TRUE(api && api->Connect());
    int32_t count = 0;
    ASSERT_TRUE(api->Execute("SELECT count(*) FROM param_value_set"));
    ASSERT_TRUE(api->Bind(1, &count));
    // HasNext stores the row in the bound variable, so count has its value from here on, not after
    // Execute.
    ASSERT_TRUE(api->HasNext());
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(api->HasNext());
    // HasNext returns false for a failure as well; AtEnd is what shows that the rows were read to
    // their end.
    EXPECT_TRUE(api->AtEnd());
    EXPECT_TRUE(api->Close());
}

TEST(OapDBEnvironment, RefusedPort) {
    PeerConfigC config;
    config.oap.refusePort = true;
    PeerRoadC road(config);
    ASSERT_TRUE(road.Connect());
    OapDBEnvironment environment;
    // The wait is 5 seconds and the check below allows 6, so an Init that hangs beyond its own
    // wait fails the test.
    environment.SetWaitTimeout(5000);
    const auto start = Clock::now();
    EXPECT_FALSE(environment.Init(road.Link(), road.word1, road.word2, false));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));
    EXPECT_STREQ(environment.GetErrorText().CStr(), "Could not connect to server");
    EXPECT_EQ(environment.GetErrorCode(), 6u);
    // A failed Init must leave neither an engine nor a version behind that a caller could take for
    // a working connection.
    EXPECT_EQ(environment.GetRpc(), nullptr);
    EXPECT_STREQ(environment.GetVersion().CStr(), "");
}

TEST(OapDBEnvironment, AuthenticationFailures) {
    struct Case {
        const char* name;
        int answer;
        bool silent;
    };
    // Each case gets its own server and link. Two of them answer with an error code and the third
    // does not answer, yet all must end in the same error text and without an engine.
    for (const Case& c : {Case{"access denied", 3, false}, Case{"fatal", 4, false}, Case{"silent", -1, true}}) {
        PeerConfigC config;
        config.oap.authAnswer = c.answer;
        config.oap.authSilent = c.silent;
        PeerRoadC road(config);
        ASSERT_TRUE(road.Connect()) << c.name;
        OapDBEnvironment environment;
        // No answer ends the wait in the silent case, so a short timeout keeps the test quick; the
        // 5-second limit leaves slack for a slow machine.
        environment.SetWaitTimeout(500);
        const auto start = Clock::now();
        EXPECT_FALSE(environment.Init(road.Link(), road.word1, road.word2, false)) << c.name;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << c.name;
        EXPECT_STREQ(environment.GetErrorText().CStr(), "Communication channel authentication failed") << c.name;
        EXPECT_EQ(environment.GetRpc(), nullptr) << c.name;
    }
}

TEST(OapDBEnvironment, SkippedAuthenticationSendsNoCall) {
    PeerRoadC road;
    ASSERT_TRUE(road.Connect());
    OapDBEnvironment environment;
    // With the last argument true, Init succeeds even with zero words, because nothing is sent for
    // the server to check.
    ASSERT_TRUE(environment.Init(road.Link(), 0, 0, true));
    EXPECT_TRUE(road.Server().Log().Calls().empty());
    // Creating the API object does not reveal the missing authentication; the refusal appears at
    // Connect.
    std::unique_ptr<OrdoOapUniparamAPI> api(environment.CreateUniparamAPI());
    EXPECT_FALSE(api->Connect()) << "the server serves authenticated channels only";
}

TEST(OapDBEnvironment, Names) {
    const uint32_t codes[] = {0, 3, 5};
    EXPECT_STREQ(OasMgmtResultName(codes[0]), "oas_mgmt_Success");
    EXPECT_STREQ(OasMgmtResultName(codes[1]), "oas_mgmt_AccessDenied");
    EXPECT_STREQ(OasMgmtResultName(codes[2]), "oas_mgmt_ILLEGAL_RESPONSE_CODE");
}

}  // namespace
