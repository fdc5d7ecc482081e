// The settings store on a real defaults file in the test's folder.
#include "ViewController/Settings/SettingsService.h"
#include "tests/ViewController/support/UiTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using ombrel::testing::UiTest;

class SettingsServiceTest : public UiTest {
  protected:
    // Parses the file anew at each call, so the cases compare what is on disk and not what the
    // store holds in memory. Parsing throws if the file is absent or empty.
    nlohmann::json fileContents() const {
        std::ifstream file(defaultsPath());
        return nlohmann::json::parse(file);
    }

    SettingsService settings;
};

// Ties a key in the file to its getter and setter. The functions wrap member pointers, so the
// service to act on is passed as the first argument.
struct Option {
    const char* key;
    std::function<bool(SettingsService&)> get;
    std::function<void(SettingsService&, bool)> set;
};

// Built at the first call and shared by the cases that go through all options.
const std::vector<Option>& options() {
    static const std::vector<Option> all{
        {"auto_login_key", &SettingsService::getAutoLoginOption,
         &SettingsService::setAutoLoginOption},
        {"auto_show_window_key", &SettingsService::getShowWindowAtStartup,
         &SettingsService::setShowWindowAtStartup},
        {"showDemoConference", &SettingsService::getShowDemoConference,
         &SettingsService::setShowDemoConference},
        {"showOfflineContacts", &SettingsService::getShowOfflineContactsOption,
         &SettingsService::setShowOfflineContactsOption},
        {"showOnlineContactsFirst", &SettingsService::getShowOnlineContactsFirst,
         &SettingsService::setShowOnlineContactsFirst},
        {"proxyMode", &SettingsService::getModeProxy, &SettingsService::setModeProxy},
        {"proxyDirect", &SettingsService::getDirectProxy, &SettingsService::setDirectProxy},
    };
    return all;
}

TEST_F(SettingsServiceTest, AFreshUsersOptionsReadYesAndAreWrittenAsYes) {
    for (const Option& option : options()) {
        SCOPED_TRACE(option.key);
        // The read has to come before the look at the file, because reading an unset option is
        // what writes its default. A key that was not written would compare as null and fail the
        // case.
        EXPECT_TRUE(option.get(settings));
        // Written at once, and synchronised to the file.
        EXPECT_EQ(fileContents().value(option.key, nlohmann::json()), nlohmann::json(true));
    }
}

TEST_F(SettingsServiceTest, OptionsReadWhatAnotherWriterStored) {
    {
        // The stream lives in a block of its own, so it is closed and its text is on disk before
        // the defaults are reopened.
        std::ofstream file(defaultsPath());
        file << R"({"auto_login_key": 0, "proxyMode": 2, "proxyDirect": false,
                    "showDemoConference": 0.0, "showOfflineContacts": "no"})";
    }
    // Makes the store take up the file just written. Numbers then count by being zero or not: 0
    // and 0.0 read NO, 2 reads YES.
    reopenDefaults();
    EXPECT_FALSE(settings.getAutoLoginOption());
    EXPECT_TRUE(settings.getModeProxy());
    EXPECT_FALSE(settings.getDirectProxy());
    EXPECT_FALSE(settings.getShowDemoConference());
    // Neither a boolean nor a number: it reads NO, and stays as it was.
    EXPECT_FALSE(settings.getShowOfflineContactsOption());
    EXPECT_EQ(fileContents()["showOfflineContacts"], "no");
}

TEST_F(SettingsServiceTest, EveryValueComesBackFromANewStoreOverTheFile) {
    for (const Option& option : options()) {
        // NO is the opposite of the default, so an option lost on the way to the file would read
        // YES again and be noticed.
        option.set(settings, false);
    }
    SettingsService::setString(std::string("Built-in Microphone"),
                               std::string("audioMicroSelected"));
    // An empty text is a value like others: it is stored and comes back as "", unlike the absent
    // text in the next case.
    SettingsService::setString(std::string(), std::string("audioSpeakerUIDSelected"));
    reopenDefaults();
    // A second service over the reopened defaults, so no answer can come from state kept in the
    // first one.
    SettingsService again;
    for (const Option& option : options()) {
        SCOPED_TRACE(option.key);
        EXPECT_FALSE(option.get(again));
    }
    EXPECT_EQ(SettingsService::stringForKey("audioMicroSelected"),
              nlohmann::json("Built-in Microphone"));
    EXPECT_EQ(SettingsService::stringForKey("audioSpeakerUIDSelected"), nlohmann::json(""));
}

TEST_F(SettingsServiceTest, ATextNeedsBothTheTextAndTheKey) {
    SettingsService::setString(std::string("Headset"), std::string("audioSpeakerSelected"));
    // An absent text leaves "Headset" in place instead of erasing it, and an absent key writes
    // nothing, so the file ends with a single entry.
    SettingsService::setString(std::nullopt, std::string("audioSpeakerSelected"));
    SettingsService::setString(std::string("Elsewhere"), std::nullopt);
    EXPECT_EQ(SettingsService::stringForKey("audioSpeakerSelected"), nlohmann::json("Headset"));
    EXPECT_EQ(fileContents().size(), 1u);
    // Texts have no default: a key that was never written gives an empty result, where an option
    // would give YES.
    EXPECT_FALSE(SettingsService::stringForKey("audioRingingSelected"));
}

TEST_F(SettingsServiceTest, AStringIsWhateverIsStoredUnderTheKey) {
    settings.setDirectProxy(true);
    // The stored JSON value comes back as it is, here a boolean, with no conversion to text.
    EXPECT_EQ(SettingsService::stringForKey("proxyDirect"), nlohmann::json(true));
}

TEST_F(SettingsServiceTest, TheStoreIsOneSharedInstanceOfTheContainer) {
    EXPECT_EQ(container().object<SettingsService>(), container().object<SettingsService>());
}

}  // namespace
