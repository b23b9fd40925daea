/*
 * Plays the server's half of a login. Each channel event may bring one message, whose type selects
 * the answer: an access request stores the user, the password digest and two fresh challenges, and
 * the authentication request that follows is checked against them. The fields of the login in
 * progress have no lock, so HandleChannelEvent must stay on one thread. sessionLock_ covers only
 * the words of the last successful login, which GetSessionWords hands out.
 */
#include "PeerLoginResponderC.h"

#include "foundation/MD5.h"
#include "foundation/Trace.h"
#include "net/client/OUAPAccessConfC.h"
#include "net/client/OUAPAccessReqC.h"
#include "net/client/OUAPAuthConfC.h"
#include "net/client/OUAPAuthReqC.h"
#include "net/client/OUAPDigest.h"
#include "net/link/OEPLinkC.h"
#include "net/transport/ChannelClass.h"

namespace {

constexpr uint32_t kMaxMessage = 4096;

}  // namespace

// The script is copied, but users and log are kept by reference and the link by pointer, so these
// three must outlive the responder.
PeerLoginResponderC::PeerLoginResponderC(OEPLinkC* link, const PeerUsersC& users, const PeerLoginScriptC& script,
                                         PeerLogC& log)
    : link_(link), users_(users), script_(script), log_(log), protocol_(link, CH_MODE_MESSAGE, kChannelSize),
      random_(std::random_device{}()) {
    protocol_.SetUrgentClose(1);  // the server does not wait for a client that has gone
}

BasicSemClass* PeerLoginResponderC::GetHandle() { return protocol_.Channel()->GetHandle(); }

bool PeerLoginResponderC::Listen() {
    OEPOpenRequestC request{kPort, OEP_OPEN_LISTEN};
    return protocol_.Channel()->Open(&request);
}

void PeerLoginResponderC::HandleChannelEvent() {
    uint32_t parameter = 0;
    switch (protocol_.Channel()->GetEvent(&parameter)) {
        case CH_DATA_IND:
            HandleMessage();
            break;
        case CH_CLOSED:
            // A grant must not carry over to the next connection, which has to ask for access
            // itself. The session words stay, so GetSessionWords still answers after the login
            // channel has closed.
            granted_ = false;
            Listen();  // ready for the next login on this link
            break;
        default:
            break;
    }
}

bool PeerLoginResponderC::GetSessionWords(uint32_t* word1, uint32_t* word2) {
    std::lock_guard<std::mutex> guard(sessionLock_);
    if (!loggedIn_) return false;
    *word1 = sessionWord1_;
    *word2 = sessionWord2_;
    return true;
}

void PeerLoginResponderC::HandleMessage() {
    uint8_t data[kMaxMessage];
    // Goes in as the size of the buffer; afterwards it is taken as the length of the message.
    uint32_t length = sizeof data;
    if (!protocol_.Channel()->Receive(data, &length, nullptr, nullptr)) return;
    log_.AddReceived(data, length);
    uint8_t type = 0;
    // The message is logged before this test, so a silent server still shows what it received.
    if (script_.silent || !OUAPMessageC::PeekType(data, length, &type)) return;
    if (type == OUAP_ACCESS_REQ) {
        OUAPAccessReqC request;
        if (request.DecodeMessage(data, length)) AnswerAccess(request);
    } else if (type == OUAP_AUTH_REQ) {
        OUAPAuthReqC request;
        if (request.DecodeMessage(data, length)) AnswerAuthentication(request);
    } else if (type == OUAP_AUTH_REJECT) {
        granted_ = false;
        log_.AddLogin(false);
    }
}

// An unknown user is granted access like any other and fails at the answer.
void PeerLoginResponderC::AnswerAccess(const OUAPAccessReqC& request) {
    OUAPAccessConfC confirmation(script_.extended);
    user_ = request.User();
    // An unknown user gets an empty digest, whose length ResponseIsRight refuses. The assignment
    // also clears the digest of an earlier user, which would otherwise still count.
    if (!users_.PasswordMd5(user_, &passwordMd5_)) passwordMd5_ = BinaryBufferC();
    challenge1_ = random_();
    challenge2_ = random_();
    granted_ = script_.accessRefusal == 0;
    confirmation.SetResult(script_.accessRefusal);
    confirmation.SetMethod(script_.method);
    confirmation.SetVariant(script_.variant);
    confirmation.SetChallenges(challenge1_, challenge2_);
    Reply(confirmation);
    if (!granted_) log_.AddLogin(false);
}

void PeerLoginResponderC::AnswerAuthentication(const OUAPAuthReqC& request) {
    const bool right = granted_ && ResponseIsRight(request);
    // A grant is good for one attempt, right or wrong; another attempt needs a new access request
    // and so new challenges.
    granted_ = false;
    if (right) {
        // The words are stored before the confirmation goes out, so a client that acts on its
        // success at once finds them in place.
        std::lock_guard<std::mutex> guard(sessionLock_);
        loggedIn_ = true;
        sessionWord1_ = challenge1_;
        sessionWord2_ = challenge2_;
    }
    OUAPAuthConfC confirmation(script_.extended);
    confirmation.SetResult(right ? 0 : script_.authRefusal);
    Reply(confirmation);
    // Counted after the reply, so a client can know its result shortly before Logins shows it.
    log_.AddLogin(right);
}

bool PeerLoginResponderC::ResponseIsRight(const OUAPAuthReqC& request) const {
    // The request must repeat both challenges of this login, so an answer made for an earlier pair
    // fails.
    if (passwordMd5_.Length() != MD5_DIGEST_BYTES || request.Challenge1() != challenge1_ ||
        request.Challenge2() != challenge2_)
        return false;
    const BinaryBufferC response = request.Response();
    uint8_t expected[OUAP_DIGEST_BYTES];
    // A clear password is hashed and compared with the stored digest. For any other method the
    // expected response is computed from the user, the stored digest, the variant and the
    // challenges.
    if (script_.method == OUAP_METHOD_CLEAR_PASSWORD) {
        MD5Context context;
        return MD5Init(&context) && MD5Update(&context, response.Data(), response.Length()) &&
               MD5Final(expected, &context) && BinaryBufferC(expected, sizeof expected) == passwordMd5_;
    }
    const uint32_t capacity = sizeof expected;
    return OUAPComputeDigest(user_.CStr(), false, passwordMd5_.Data(), passwordMd5_.Length(), script_.variant,
                             challenge1_, challenge2_, expected, &capacity) &&
           BinaryBufferC(expected, sizeof expected) == response;
}

bool PeerLoginResponderC::Reply(const OUAPMessageC& message) {
    const unsigned char* bytes = message.Message();
    return bytes && protocol_.Channel()->Send(bytes, message.Size(), link_->NextSendHandle(), 0) > 0;
}
