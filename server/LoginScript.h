#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ombrel::server {

// How the log-in requests are answered, set by tests from any thread and read on
// the server's thread: which session server the version check names, token log-ins
// to refuse, and the social log-in's round trip.
class LoginScript {
  public:
    // What the version check names: by default the server's own host.
    struct VersionAnswer {
        enum class Kind { OwnHost, Named, Absent };
        Kind kind = Kind::OwnHost;
        std::string address;  // for Named, as it stands (it may be malformed on purpose)
    };

    // The social log-in: the server holds the log-in request, pushes the demand for
    // the network's authorisation with `params`, and answers the held request once
    // the access token arrives on the same connection: as a log-in of `login` when
    // the token is `expectedToken`, else with the log-in failure `failureCause`
    // (or bad login, when none is set). Silent: the held request is never answered.
    struct ExternalLogIn {
        std::vector<std::pair<std::string, std::string>> params;
        std::string expectedToken;
        std::string login;
        std::optional<int> failureCause;
        bool silent = false;
    };

    void setVersionAnswer(VersionAnswer answer);
    VersionAnswer versionAnswer() const;

    // The next `count` token log-ins are refused with the log-in failure `cause`.
    void refuseTokenLogIns(int count, int cause = 5);
    // The cause to refuse the next token log-in with, counting it; none: accept.
    std::optional<int> takeTokenRefusal();

    void setExternalLogIn(ExternalLogIn script);
    std::optional<ExternalLogIn> externalLogIn() const;

    void clear();

  private:
    mutable std::mutex mutex_;
    VersionAnswer versionAnswer_;
    int tokenRefusals_ = 0;
    int tokenRefusalCause_ = 5;
    std::optional<ExternalLogIn> externalLogIn_;
};

}  // namespace ombrel::server
