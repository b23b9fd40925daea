/*
 * Builds the data of one login from its parts.
 */
#include "net/client/OUAPLoginDataC.h"

OUAPLoginDataC::OUAPLoginDataC(uint16_t port, const LoginCredentialsC* credentials, const StringC& firstText,
                               const StringC& secondText, uint32_t responseTimeout)
    : port(port), firstText(firstText), secondText(secondText), responseTimeout(responseTimeout) {
    // The parameter hides the member of the same name, hence this->; null leaves the member as
    // default-constructed.
    if (credentials != nullptr) this->credentials.Assign(*credentials);
}
