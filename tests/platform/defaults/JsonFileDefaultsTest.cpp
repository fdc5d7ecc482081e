/*
 * Tests a key-value store kept in a JSON file: changes are made in memory, synchronize() saves
 * them, and a second object on the same path shows what reached the disk. The fixture gives each
 * test its own folder and path, and writeFile() plants contents for the store to load. The cases
 * cover a missing file, a saved one, a damaged one and values that are not whole numbers.
 */
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using platform::defaults::JsonFileDefaults;

class JsonFileDefaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Keeps log output of the tests off the default sinks; TearDown() turns them on again for
        // whatever runs next in this process.
        platform::log::setDefaultSinksEnabled(false);
        // Process id and test name together keep test processes running side by side out of each
        // other's folder.
        folder_ = fs::temp_directory_path() /
                  ("defaults-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        // The "config" folder is not created here, so a store that saves has to create it itself.
        path_ = folder_ / "config" / "defaults.json";
    }
    void TearDown() override {
        fs::remove_all(folder_);
        platform::log::setDefaultSinksEnabled(true);
    }
    void writeFile(const std::string& text) {
        fs::create_directories(path_.parent_path());
        std::ofstream(path_) << text;
    }
    fs::path folder_;
    fs::path path_;
};

TEST_F(JsonFileDefaultsTest, MissingFileGivesEmptyDefaults) {
    JsonFileDefaults defaults(path_);
    EXPECT_FALSE(defaults.value("databaseVersion").has_value());
    EXPECT_EQ(defaults.integerForKey("databaseVersion"), 0);
    EXPECT_TRUE(defaults.synchronize());
    // With nothing set, synchronize() succeeds but must not leave an empty file.
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(JsonFileDefaultsTest, SynchronizedValuesSurviveAReload) {
    {
        JsonFileDefaults defaults(path_);
        defaults.setInteger("databaseVersion", 3);
        defaults.setValue("autoLogin", true);
        defaults.setValue("gone", "soon");
        defaults.removeValue("gone");
        ASSERT_TRUE(defaults.synchronize());
    }
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    // The mask keeps the permission bits: the owner may read and write, nobody else may do
    // anything.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    for (const auto& entry : fs::directory_iterator(path_.parent_path())) {
        EXPECT_EQ(entry.path().filename(), "defaults.json") << "temporary file left behind";
    }

    JsonFileDefaults reloaded(path_);
    EXPECT_EQ(reloaded.integerForKey("databaseVersion"), 3);
    EXPECT_EQ(reloaded.integerForKey("autoLogin"), 1);
    EXPECT_FALSE(reloaded.value("gone").has_value());
}

TEST_F(JsonFileDefaultsTest, UnparsableFileIsKeptAsideNotLost) {
    // Cut off before the closing brace. The 2 is readable to the eye but must not be salvaged: the
    // store starts empty and gives 0.
    const std::string broken = "{\"databaseVersion\": 2,";
    writeFile(broken);
    {
        JsonFileDefaults defaults(path_);
        EXPECT_EQ(defaults.integerForKey("databaseVersion"), 0);
        defaults.setInteger("databaseVersion", 1);
        ASSERT_TRUE(defaults.synchronize());
    }
    fs::path aside = path_;
    // Appends to the file name, giving "defaults.json.unreadable" in the same folder; /= would
    // have made it a child path.
    aside += ".unreadable";
    std::ifstream kept(aside);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, broken);
    EXPECT_EQ(JsonFileDefaults(path_).integerForKey("databaseVersion"), 1);
}

TEST_F(JsonFileDefaultsTest, NonNumbersReadAsZero) {
    // A number in quotes is not converted, and 2.9 is cut to 2 rather than rounded to 3.
    writeFile(R"({"a": "3", "b": [1], "c": 2.9, "d": null})");
    JsonFileDefaults defaults(path_);
    EXPECT_EQ(defaults.integerForKey("a"), 0);
    EXPECT_EQ(defaults.integerForKey("b"), 0);
    EXPECT_EQ(defaults.integerForKey("c"), 2);
    EXPECT_EQ(defaults.integerForKey("d"), 0);
}

}  // namespace
