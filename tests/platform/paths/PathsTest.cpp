/*
 * Checks how the cache, config and resource directories follow from environment variables. Each
 * test sets the variables through a scoped helper, asks for a path and lets the helper restore
 * them, since the environment is shared by the whole process.
 */
#include "platform/paths/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string, because the pointer from getenv may not survive the setenv or
            // unsetenv below. A variable that was not set leaves this empty, and the destructor
            // then unsets it again.
            old_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PathsTest, FollowsTheBaseDirectoryVariables) {
    ScopedEnvironment home("HOME", "/home/ada");
    {
        ScopedEnvironment cache("XDG_CACHE_HOME", "/var/cache/ada");
        ScopedEnvironment config("XDG_CONFIG_HOME", "/etc/ada");
        EXPECT_EQ(platform::paths::applicationCacheDirectory(), "/var/cache/ada/ombrel");
        EXPECT_EQ(platform::paths::applicationConfigDirectory(), "/etc/ada/ombrel");
    }
    // Unset, empty and relative values all fall back to .cache under HOME. The cast is needed
    // because a braced list of nullptr and literals has no common type to deduce.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/cache"}) {
        ScopedEnvironment cache("XDG_CACHE_HOME", ignored);
        EXPECT_EQ(platform::paths::cacheHome(), "/home/ada/.cache");
    }
}

TEST(PathsTest, ResourcesAreBesideTheProgramUnlessSet) {
    {
        ScopedEnvironment resources("OMBREL_RESOURCE_DIR", "/opt/ombrel/resources");
        EXPECT_EQ(platform::paths::resourceDirectory(), "/opt/ombrel/resources");
    }
    ScopedEnvironment resources("OMBREL_RESOURCE_DIR", nullptr);
    // Only the last two parts, share/ombrel, are compared, as what comes before them depends on
    // where the test program lies.
    EXPECT_EQ(platform::paths::resourceDirectory().filename(), "ombrel");
    EXPECT_EQ(platform::paths::resourceDirectory().parent_path().filename(), "share");
}

}  // namespace
