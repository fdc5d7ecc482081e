/*
 * Sends a share request for one network through the inherited messaging call, and turns social
 * network types into their wire texts.
 */
#include "core/services/SocialNetworkService.h"

#include "core/requests/ContactRequests.h"

void SocialNetworkService::shareOnExternalNetwork(std::int32_t externalNetwork,
                                                  std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    auto request = std::make_shared<ExternalNetworkShareRequest>();
    request->externalNetwork = externalNetwork;
    processAsyncOneWayRequest(std::move(request), std::move(delegate));
}

std::optional<std::string> SocialNetworkExtensions::toProtocolString(
    std::int32_t socialNetworkType) {
    // These types are numbered apart from shareOnExternalNetwork's networks: Facebook is 2 there,
    // while 2 gives none here.
    switch (socialNetworkType) {
        case 0:
            return "FB";
        case 1:
            return "AD";
        default:
            return std::nullopt;
    }
}
