/*
 * Holds the state and the actions of the connect exchange and the option negotiation for one
 * channel. The methods for received frames just store or mark what came in; the actions read it
 * later and answer by sending a frame or raising an event on the channel. Both random values must
 * be known before the session id is computed, and the session id before a request or confirmation
 * is checked against it.
 */
#pragma once

#include <cstdint>

class YSSChannelClass;

// The handshake of the secure channel up to the key exchange: the start of a
// run, the connect exchange that settles the session id and the roles, and
// the negotiation of the options.
class YSSHandshakeC {
public:
    // Keeps a reference, so the channel must outlive this object.
    explicit YSSHandshakeC(YSSChannelClass& channel) : channel_(channel) {}

    // A new run: every value of the last one is forgotten.
    void Reset();
    uint32_t OwnRandomValue() const { return ownRandomValue_; }
    uint32_t RemoteRandomValue() const { return remoteRandomValue_; }

    // Received frames.
    void ConnectIndReceived(uint32_t randomValue);
    void ConnectReqReceived(uint32_t sessionId) { remoteSessionId_ = sessionId; }
    void ConnectConfReceived(uint32_t sessionId) { confirmedSessionId_ = sessionId; }

    // Actions.
    void Action_HL_Default();
    void Action_HL_PreapareToConnect();
    void Action_HL_RunSubAutomata_Connecting();
    void Action_HL_RunSubAutomata_Negotiation_Active();
    void Action_HL_RunSubAutomata_Negotiation_Passive();
    void Action_HL_NegotiationOK();
    void Action_LL_Connecting_Default();
    void Action_LL_Connecting_SendConnectIndication();
    void Action_LL_Connecting_AnswerConnectIndication();
    void Action_LL_Connecting_SetSessionId();
    void Action_LL_Connecting_CheckRole();
    void Action_LL_Connecting_SendConnectReq();
    void Action_LL_Connecting_EarlyConnectReq();
    void Action_LL_Connecting_CheckSessionId();
    void Action_LL_Connecting_SendConnectConf();
    void Action_LL_Connecting_HandleConnectConf();
    void Action_LL_SetHLEvent_OK();
    void Action_LL_SetHLEvent_Error();
    void Action_LL_Connecting_SendDisconnectReq();
    void Action_LL_Connecting_HandleDisconnectReq();
    void Action_LL_Connecting_HandleTimeout();
    void Action_LL_Connecting_TimeoutError();
    void Action_LL_Negotiation_Default();
    void Action_LL_Negotiation_SendOptionsReq();
    void Action_LL_Negotiation_CheckOptions();
    void Action_LL_Negotiation_SendOptionsOK();
    void Action_LL_Negotiation_SetNextState();
    void Action_LL_Negotiation_SendDisconnectReq();
    void Action_LL_Negotiation_SetHLEvent_OK();
    void Action_LL_Negotiation_SetHLEvent_Error();
    void Action_LL_Negotiation_SetHLEvent_Error_From_Frame();
    void Action_LL_Negotiation_SetTimeout_Error();

private:
    static constexpr uint32_t kSecond = 1000;
    YSSChannelClass& channel_;
    uint32_t ownRandomValue_ = 0;
    uint32_t remoteRandomValue_ = 0;
    uint32_t sessionId_ = 0;
    uint32_t remoteSessionId_ = 0;
    uint32_t confirmedSessionId_ = 0;
    // Timeouts left in the connect phase, refilled from ConnectLimit.
    int32_t connectRetriesLeft_ = 0;
    // Rounds left for equal random values.
    int32_t tieRetriesLeft_ = 0;
    // Set to 1 by an arriving indication, cleared by Reset and by a new draw after a tie.
    uint8_t earlyConnectInd_ = 0;
    // The configured wish, which stays unchanged while local_.HighSecurity takes the agreed value.
    uint8_t localWantsHighSecurity_ = 1;
};
