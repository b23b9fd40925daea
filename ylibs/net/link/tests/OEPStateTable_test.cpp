/*
 * Checks the link's state table and its name functions as plain data, with no link running. A cell
 * is found by event first and state second, and gives the action to run and the state that
 * follows. One test tries the name lookups, one compares chosen cells, and the last goes through
 * the whole table.
 */
#include "net/link/OEPStateTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OEPStateTableTest, NamesAndOutOfRange) {
    EXPECT_STREQ(OEPStateName(OEP_ONLINE_S), "OEP_ONLINE_S");
    EXPECT_STREQ(OEPEventName(OEP_CONNECT_REQ_TIMEOUT_E), "OEP_CONNECT_REQ_TIMEOUT_E");
    EXPECT_STREQ(OEPErrorName(OEP_ERR_KEEPALIVE_TIMEOUT), "OEP_ERR_KEEPALIVE_TIMEOUT");
    // The numbers 7, 28 and 20 are outside the named states, events and errors; each lookup must
    // answer with the fixed text.
    EXPECT_STREQ(OEPStateName(7), "Error:variable out of range");
    EXPECT_STREQ(OEPEventName(28), "Error:variable out of range");
    EXPECT_STREQ(OEPErrorName(20), "Error:variable out of range");
    EXPECT_STREQ(OEPActionName(OEPActionE::LinkDown), "LinkDown");
}

// Cells that decide the edge cases: a frame or request out of its state.
TEST(OEPStateTableTest, SelectedCells) {
    struct CaseC {
        OEPEventE event;
        OEPStateE state;
        OEPActionE action;
        uint32_t next;
    } cases[] = {
        {OEP_DATA_FRAME_E, OEP_CONFIGURING_S, OEPActionE::UnexpectedFrame, OEP_IDLE_S},
        {OEP_CONFIG_IND_E, OEP_BAD_CONFIG_IND_RECEIVED_S, OEPActionE::IgnoreEvent, OEP_IDLE_S},
        {OEP_CONFIG_IND_E, OEP_ONLINE_S, OEPActionE::IgnoreEvent, OEP_ONLINE_S},
        {OEP_STOP_REQ_E, OEP_CONFIGURING_S, OEPActionE::StopRequest, OEP_CONFIGURING_S},
        {OEP_CMD_SEND_E, OEP_YSS_CONNECTING_S, OEPActionE::IgnoreSend, OEP_IDLE_S},
        {OEP_CONNECT_REQ_E, OEP_YSS_IDLE_S, OEPActionE::UnexpectedFrame, OEP_YSS_IDLE_S},
        {OEP_KEEPALIVE_TIMEOUT_E, OEP_ONLINE_S, OEPActionE::KeepAliveTimeout, OEP_ONLINE_S},
        {OEP_CMD_CONNECT_E, OEP_CONFIG_IND_RECEIVED_S, OEPActionE::AnswerConfig, OEP_ONLINE_S},
        {OEP_CH_OPENED_E, OEP_YSS_CONNECTING_S, OEPActionE::StartConfig, OEP_CONFIGURING_S},
    };
    for (const CaseC& c : cases) {
        const OEPTransitionC& cell = kOEPStateTable[c.event][c.state];
        // EXPECT lets the loop go on after a mismatch, so one run reports every wrong cell by
        // event and state.
        EXPECT_EQ(cell.action, c.action) << OEPEventName(c.event) << " in " << OEPStateName(c.state);
        EXPECT_EQ(cell.next, c.next) << OEPEventName(c.event) << " in " << OEPStateName(c.state);
    }
}

TEST(OEPStateTableTest, EveryCellLeadsToAState) {
    for (uint32_t event = 0; event < OEP_EVENT_COUNT; ++event)
        for (uint32_t state = 0; state < OEP_STATE_COUNT; ++state) {
            // The next state serves as the second index for the following event, so a value of
            // OEP_STATE_COUNT or more would read outside the table.
            EXPECT_LT(kOEPStateTable[event][state].next, static_cast<uint32_t>(OEP_STATE_COUNT));
            EXPECT_LT(static_cast<int>(kOEPStateTable[event][state].action), static_cast<int>(OEPActionE::Count));
        }
}

}  // namespace
