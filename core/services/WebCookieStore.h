#pragma once

// The process's web cookies, which the embedded log-in pages of the social networks
// fill. The shell's web view gives the real store; a core without one (the server's
// tools, tests of other parts) has nothing to clear.
class WebCookieStore {
  public:
    virtual ~WebCookieStore() = default;
    // Deletes every cookie, and writes what the store keeps out to disk.
    virtual void deleteAllCookies() = 0;
};

class NoWebCookieStore final : public WebCookieStore {
  public:
    void deleteAllCookies() override {}
};
