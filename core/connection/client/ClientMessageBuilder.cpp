/*
 * Puts a request or a push into a new client message, setting just that one field. The building
 * functions are static and use no reader; the reader serves only protocolVersion.
 */
#include "core/connection/client/ClientMessageBuilder.h"

ClientMessageBuilder::ClientMessageBuilder()
    : ClientMessageBuilder(std::make_shared<ProtocolVersionReader>()) {}

ClientMessageBuilder::ClientMessageBuilder(
    std::shared_ptr<ProtocolVersionReader> protocolVersionReader)
    : protocolVersionReader_(std::move(protocolVersionReader)) {}

std::shared_ptr<const OMClientMessageDown> ClientMessageBuilder::buildWithRequest(
    const OMRequest& request) {
    return OMClientMessageDown::builder().setRequest(request).build();
}

std::shared_ptr<const OMClientMessageDown> ClientMessageBuilder::buildWithPush(
    const OMPushDown& push) {
    return OMClientMessageDown::builder().setPushDown(push).build();
}

// Asks the reader at each call; a builder constructed with a null reader answers an empty string.
std::string ClientMessageBuilder::protocolVersion() const {
    return protocolVersionReader_ ? protocolVersionReader_->protocolVersion() : std::string();
}
