#pragma once

#include "platform/di/Container.h"

#include <chrono>
#include <string>

// The addresses around the log-in: the service's web site with the terms and the
// privacy pages, and the social networks' log-in pages. Tests point every host at a
// local page server and pin its certificate.
struct LoginPagesSettings {
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    std::string serviceWebSite = "https://www.ombrel.com";

    // The application's client id at Facebook, 15 decimal digits; configured at
    // deployment.
    std::string facebookAppId = "000000000000000";
    std::string facebookWebHost = "https://www.facebook.com";
    std::string facebookGraphHost = "https://graph.facebook.com";
    // Where Facebook sends the browser with the access token.
    std::string facebookSuccessPage = "https://www.facebook.com/connect/login_success.html";
    std::string googleAccountsHost = "https://accounts.google.com";
    // The identifier of Google's "AddActivity" app-activity type.
    std::string googleAddActivity = "http://schemas.google.com/AddActivity";

    // For tests only: a success page on a loopback address may come over plain http.
    bool allowLoopbackHttp = false;
    // For tests only: the SHA-256 (hex) of the one certificate that the pages' and the
    // Graph requests' server may present although no system authority signed it.
    // Empty: every certificate error refuses the page or the request.
    std::string pinnedCertificateSha256;
    // How long a Graph request may take before it fails.
    std::chrono::milliseconds graphRequestTimeout{60000};
};
