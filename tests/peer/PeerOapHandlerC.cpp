/*
 * Forwards each call with its object number to the shared service; without an engine it fails.
 */
#include "PeerOapHandlerC.h"

#include "PeerOapServiceC.h"

bool PeerOapHandlerC::Execute(uint8_t transactionId, uint8_t methodId, const BinaryBufferC& parameters) {
    return GetEngine() != nullptr && service_.Serve(*GetEngine(), object_, transactionId, methodId, parameters);
}
