#pragma once

// Social-network requests that no path of the client makes and no handler runs;
// they keep their names in the vocabulary. What their lists hold is unknown, so the
// lists hold texts.

#include "core/requests/RequestRecord.h"

#include <cstdint>
#include <string>
#include <vector>

OMBREL_REQUEST_WITHOUT_HANDLER(GetAssociatedOmbrelAccountsRequest, TwoWay) {
    std::int32_t socialNetworkType = 0;
    std::vector<std::string> accountIds;
};

OMBREL_REQUEST_WITHOUT_HANDLER(GetLinkedSocialNetworkAccountRequest, TwoWay) {
    std::int32_t socialNetwork = 0;
};

OMBREL_REQUEST_WITHOUT_HANDLER(GetSocialNetworkAccessTokenRequest, TwoWay) {
    std::int32_t socialNetwork = 0;
};

OMBREL_REQUEST_WITHOUT_HANDLER(LinkSocialNetworkAccountRequest, OneWay) {
    std::int32_t socialNetworkType = 0;
    std::string socialNetworkId;
};

OMBREL_REQUEST_WITHOUT_HANDLER(LoadSocialNetworkInvitationsRequest, TwoWay) {
    std::int32_t socialNetworkType = 0;
};

OMBREL_REQUEST_WITHOUT_HANDLER(RemoveSocialNetworkLinkRequest, OneWay) {
    std::int32_t socialNetwork = 0;
};

OMBREL_REQUEST_WITHOUT_HANDLER(SendSocialNetworkInvitationsRequest, OneWay) {
    std::int32_t socialNetworkType = 0;
    std::vector<std::string> invitations;
};
