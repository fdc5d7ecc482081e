#pragma once

#include "pushes/PushUp.pb.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ombrel::server {

// What a desk of the session server may do beyond answering its requests: push to
// the sessions of a user, and know a user's contacts. The pushes leave after the
// answer of the request that caused them. All on the server's thread.
struct DeskOutlet {
    // To every logged-in session of `userId`.
    std::function<void(const std::string& userId, const OMPushUp& push)> pushToUser;
    // To the sessions of `userId` but the connection `except`, the one that asked.
    std::function<void(const std::string& userId, std::uint64_t except, const OMPushUp& push)>
        pushToOtherSessions;
    std::function<std::vector<std::string>(const std::string& userId)> contactsOf;
};

}  // namespace ombrel::server
