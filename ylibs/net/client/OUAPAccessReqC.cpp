/*
 * Builds the client's access request, whose fields travel in the order the constructor adds them.
 */
#include "net/client/OUAPAccessReqC.h"

OUAPAccessReqC::OUAPAccessReqC() : OUAPMessageC(OUAP_ACCESS_REQ) {
    word_.Set(1);
    AddField(&user_);
    AddField(&firstText_);
    AddField(&secondText_);
    AddField(&word_);
}

bool OUAPAccessReqC::Set(const StringC& user, const StringC& firstText, const StringC& secondText) {
    // Each text is set before the results are combined, so one that is too long does not skip the
    // others.
    const bool userFits = SetText(user_, user);
    const bool firstFits = SetText(firstText_, firstText);
    const bool secondFits = SetText(secondText_, secondText);
    return userFits && firstFits && secondFits;
}
