#pragma once

#include "platform/di/Container.h"
#include "toolkit/KTBaseService.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// The user's interface choices, kept in the process's standard user defaults (the
// store the persistence service writes too): seven on/off options and texts under
// keys the screens choose. An option never written reads as YES and is then written
// as YES. Every write is synchronised at once. One shared instance of the container;
// the text operations need none. Free of Qt; main thread.
class SettingsService : public KTBaseService {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    static constexpr std::string_view kAutoLoginKey = "auto_login_key";
    static constexpr std::string_view kShowWindowAtStartupKey = "auto_show_window_key";
    static constexpr std::string_view kShowDemoConferenceKey = "showDemoConference";
    static constexpr std::string_view kShowOfflineContactsKey = "showOfflineContacts";
    static constexpr std::string_view kShowOnlineContactsFirstKey = "showOnlineContactsFirst";
    static constexpr std::string_view kModeProxyKey = "proxyMode";
    static constexpr std::string_view kDirectProxyKey = "proxyDirect";

    void setAutoLoginOption(bool value) { setVal(value, kAutoLoginKey); }
    bool getAutoLoginOption() { return valForKey(kAutoLoginKey); }
    void setShowWindowAtStartup(bool value) { setVal(value, kShowWindowAtStartupKey); }
    bool getShowWindowAtStartup() { return valForKey(kShowWindowAtStartupKey); }
    void setShowDemoConference(bool value) { setVal(value, kShowDemoConferenceKey); }
    bool getShowDemoConference() { return valForKey(kShowDemoConferenceKey); }
    void setShowOfflineContactsOption(bool value) { setVal(value, kShowOfflineContactsKey); }
    bool getShowOfflineContactsOption() { return valForKey(kShowOfflineContactsKey); }
    void setShowOnlineContactsFirst(bool value) { setVal(value, kShowOnlineContactsFirstKey); }
    bool getShowOnlineContactsFirst() { return valForKey(kShowOnlineContactsFirstKey); }
    void setModeProxy(bool value) { setVal(value, kModeProxyKey); }
    bool getModeProxy() { return valForKey(kModeProxyKey); }
    void setDirectProxy(bool value) { setVal(value, kDirectProxyKey); }
    bool getDirectProxy() { return valForKey(kDirectProxyKey); }

    // Stores the boolean under the key and synchronises.
    void setVal(bool value, std::string_view key);
    // The stored option: a boolean as it is, a number as "not zero". A key that holds
    // nothing is written as YES and reads YES; one that holds another kind of value
    // (text, a list) is left as it is and reads NO.
    bool valForKey(std::string_view key);

    // Stores the text under the key and synchronises; does nothing when either is missing.
    static void setString(const std::optional<std::string>& text,
                          const std::optional<std::string>& key);
    // Whatever is stored under the key, text or not; none when nothing is.
    static std::optional<nlohmann::json> stringForKey(std::string_view key);
};
