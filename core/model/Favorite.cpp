/*
 * Makes favorites from protocol messages, and the two fixed entries that exist without one.
 */
#include "core/model/Favorite.h"

#include "core/model/ShortProfile.h"

std::int32_t Favorite::typeWithProtocolType(std::int32_t protocolType) {
    switch (protocolType) {
        case 1:
            return 0;
        case 2:
            return 1;
        default:
            // Other types become 4, which keeps them apart from 0 and 1 above and from the 2 and 3
            // that startupItems uses.
            return 4;
    }
}

std::shared_ptr<Favorite> Favorite::favoriteWithProtocolFavorite(
    const OMFavorite& message, std::shared_ptr<Favorite> favorite) {
    favorite->setType(typeWithProtocolType(message.type()));
    std::vector<std::string> ids;
    for (const std::string& wire : message.idsList()) {
        // Ids that guidFromWire cannot turn into a value are dropped, so the list may be shorter
        // than the message's.
        if (OptionalGuid id = guidFromWire(wire)) {
            ids.push_back(id->string());
        }
    }
    favorite->setContactIds(std::move(ids));
    return favorite;
}

std::vector<std::shared_ptr<Favorite>> Favorite::startupItems() {
    auto first = std::make_shared<Favorite>();
    first->setType(3);
    auto second = std::make_shared<Favorite>();
    second->setType(2);
    // The order counts for a caller that shows them as given: type 3 comes before type 2.
    return {first, second};
}
