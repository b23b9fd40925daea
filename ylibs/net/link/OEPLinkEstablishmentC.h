#pragma once

class OEPLinkC;

// Bringing the link up: the CONFIG_IND exchange, the check of the peer's
// options and the opening of the secure channel below the link. Holds no
// state of its own: the negotiated values go to the link's options.
class OEPLinkEstablishmentC {
public:
    explicit OEPLinkEstablishmentC(OEPLinkC& link) : link_(link) {}

    // Decodes the received CONFIG_IND, takes the peer's values over and gives
    // the event it means: OEP_CONFIG_IND_E, _BAD_E or _REJECTED_E.
    int CheckOptions();

    // Actions.
    void StartConfig();
    void AnswerConfig();
    void QuickConfigInd();
    void RefuseConfig();
    void RefuseConfigAndClose();
    void LinkUp();
    void OpenLowerChannel();
    void SecureChannelError();

private:
    void SendConfigInd(bool armAnswerTimer);
    void RefuseConfigInd(bool close);

    OEPLinkC& link_;
};
