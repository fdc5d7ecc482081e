#pragma once

#include "envelope/ClientCommon.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"

#include <string>
#include <vector>

namespace ombrel::server {

// The tree of dial-in telephone numbers that the client walks one level at a time:
// countries at the top, and in each country its cities, the leaves, each with a
// number. Node ids are opaque to the client, which hands them back as parents.
class DialInDesk {
  public:
    DialInDesk();

    // The children of the request's node at the request's level: the countries for
    // an empty id at level 0, a country's cities at level 1; an error for any other.
    OMResponse answer(const OMSearchPstnPhoneNumberRequest& request) const;

  private:
    struct Level {
        std::string parentId;  // empty for the top
        std::int32_t level = 0;
        std::string typeName;
        std::vector<OMNode> nodes;
    };

    std::vector<Level> levels_;
};

}  // namespace ombrel::server
