#pragma once

#include "envelope/ClientCommon.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/AccountStore.h"
#include "server/DeskOutlet.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ombrel::server {

// The profiles of the accounts, as their owners edit them, with their avatars,
// e-mail addresses and phone numbers, all in memory. A profile starts from its
// account: its names and its login as the one validated, default address. A change
// is pushed to the owner's other sessions (the own-profile, own-avatar pushes) and,
// for the profile and the avatar, to the owner's contacts. Avatars are downloaded
// on one-shot connections, without a log-in. All on the server's thread.
class ProfileDesk {
  public:
    // The SMS code that validates any phone number here.
    static constexpr const char* kSmsValidationCode = "123456";
    // An avatar larger than this is refused.
    static constexpr std::size_t kMaximumAvatarBytes = 1024 * 1024;

    ProfileDesk(const AccountStore& accounts, DeskOutlet outlet);

    // Whether a request of `kind` is one of the desk's.
    static bool handles(int kind);
    static bool allowedAnonymously(int kind);

    // The answer to a request of the desk's kinds from the logged-in `userId` on the
    // connection `connectionId`; none for every other kind.
    std::optional<OMResponse> answer(int kind, const std::string& userId,
                                     std::uint64_t connectionId, const OMRequest& request);

    // The profile of `account` as it stands now.
    OMProfile profileOf(const Account& account);

  private:
    OMProfile* storedProfile(const std::string& userId);
    OMResponse updateProfile(const std::string& userId, std::uint64_t connectionId,
                             const OMProfile& changes);
    OMResponse updateAvatar(const std::string& userId, std::uint64_t connectionId,
                            const std::string& photo);
    OMResponse emailRequest(int kind, const std::string& userId, std::uint64_t connectionId,
                            const std::string& address);
    OMResponse phoneRequest(int kind, const std::string& userId, std::uint64_t connectionId,
                            const OMRequest& request);
    // The own-profile push to the other sessions of `userId`.
    void pushOwnProfile(const std::string& userId, std::uint64_t connectionId);

    const AccountStore& accounts_;
    DeskOutlet outlet_;
    std::map<std::string, OMProfile> profiles_;  // by user id, made on first use
    std::map<std::string, std::string> photos_;  // photo id -> image bytes
};

}  // namespace ombrel::server
