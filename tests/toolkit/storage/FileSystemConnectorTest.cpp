/*
 * Tests file access confined to one application folder below a base directory. Every operation
 * takes a relative path, and one that would end outside the folder, by its text or through a
 * symbolic link, is refused before anything is touched. Files are written once and not replaced,
 * and removal works on a single file or on all entries whose names contain a given text. A sibling
 * folder outside the root holds files that must survive.
 */
#include "TempFolder.h"
#include "platform/log/Log.h"
#include "toolkit/KTFileSystemConnector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class FileSystemConnectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::log::setDefaultSinksEnabled(false);
        fs::create_directories(root());
        fs::create_directories(outside());
    }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }
    fs::path root() const { return temp_.path() / "cache" / "ombrel"; }
    fs::path outside() const { return temp_.path() / "outside"; }

    TempFolder temp_;
    // Stands after temp_ because its base directory is taken from there.
    KTFileSystemConnector files_{{temp_.path() / "cache", "ombrel"}};
};

TEST_F(FileSystemConnectorTest, RelativePathsResolveBelowTheApplicationFolder) {
    EXPECT_EQ(files_.applicationDocumentsDirectoryPath(), temp_.path() / "cache");
    EXPECT_EQ(files_.completePathForFilePath("avatar/ABC.png"), root() / "avatar" / "ABC.png");
    EXPECT_EQ(files_.completePathForFilePath("avatar/./ABC.png"), root() / "avatar" / "ABC.png");
}

TEST_F(FileSystemConnectorTest, PathsThatLeaveTheFolderAreRefused) {
    // A path through this link looks as if it stays below the root, so checking the text alone
    // would let it pass.
    fs::create_symlink(outside(), root() / "escape");
    TempFolder::write(outside() / "secret", "keep");
    // These cover an absolute path, climbing with "..", a NUL inside the name and the link. The
    // length of 3 keeps the NUL in the string. "escape/new/file" does not exist yet, so the link
    // must be noticed even when the rest of the path cannot be resolved.
    const std::string cases[] = {
        "/etc/passwd",
        "../outside/secret",
        "avatar/../../outside/secret",
        "..",
        std::string("a\0b", 3),
        "escape/secret",
        "escape/new/file",
    };
    for (const std::string& relative : cases) {
        SCOPED_TRACE(relative);
        EXPECT_FALSE(files_.completePathForFilePath(relative));
        EXPECT_FALSE(files_.loadImageFromPath(relative));
        EXPECT_FALSE(files_.saveImage("x", relative));
        EXPECT_FALSE(files_.removeFileAtPath(relative));
        // Its result is not checked here, so the surviving secret file below is what shows the
        // refusal.
        files_.removeAtPath(relative, "secret");
    }
    EXPECT_EQ(TempFolder::read(outside() / "secret"), "keep");
    // Saving creates missing parent folders, so this shows that the refusal comes before that
    // step.
    EXPECT_FALSE(fs::exists(outside() / "new"));
}

TEST_F(FileSystemConnectorTest, SavesOnceAndNeverReplaces) {
    EXPECT_FALSE(files_.loadImageFromPath("avatar/A.png"));
    ASSERT_TRUE(files_.saveImage("first", "avatar/A.png"));
    EXPECT_FALSE(files_.saveImage("second", "avatar/A.png"));
    EXPECT_EQ(files_.loadImageFromPath("avatar/A.png"), "first");
    for (const auto& entry : fs::directory_iterator(root() / "avatar")) {
        EXPECT_EQ(entry.path().filename(), "A.png") << "temporary file left behind";
    }
    // An empty path names no file inside the folder, so there is nothing to save to.
    EXPECT_FALSE(files_.saveImage("x", ""));
    EXPECT_FALSE(files_.loadImageFromPath("avatar"));  // a folder is no image
}

TEST_F(FileSystemConnectorTest, RemovesOneFile) {
    ASSERT_TRUE(files_.saveImage("bytes", "avatar/A.png"));
    platform::log::ScopedCapture capture;
    EXPECT_TRUE(files_.removeFileAtPath("avatar/A.png"));
    EXPECT_TRUE(capture.sink().contains("removing image at path : " +
                                        (root() / "avatar" / "A.png").string()));
    EXPECT_FALSE(files_.removeFileAtPath("avatar/A.png"));
    // A folder is not removed by the call for single files, even when its last file has gone.
    EXPECT_FALSE(files_.removeFileAtPath("avatar"));
    EXPECT_TRUE(fs::is_directory(root() / "avatar"));
}

TEST_F(FileSystemConnectorTest, RemovesTheEntriesNamingAUser) {
    const std::string user = "6BA7B810-9DAD-11D1-80B4-00C04FD430C8";
    const std::string other = "F81D4FAE-7DEC-11D0-A765-00A0C91E6BF6";
    for (const std::string& name : {user + ".tiff", user + "_thumb.tiff", other + ".tiff"}) {
        ASSERT_TRUE(files_.saveImage("image", "avatar/" + name));
    }
    // A match one level down shows that the search enters subfolders.
    ASSERT_TRUE(files_.saveImage("image", "avatar/old/" + user + ".tiff"));
    TempFolder::write(outside() / (user + ".tiff"), "not ours");
    // The link leads to a file with a matching name outside the root, so a search that followed it
    // would delete that file.
    fs::create_symlink(outside(), root() / "avatar" / "linked");

    files_.removeAtPath("avatar", "");  // an empty name part matches nothing
    EXPECT_TRUE(fs::exists(root() / "avatar" / (user + ".tiff")));

    files_.removeAtPath("avatar", user);
    EXPECT_FALSE(fs::exists(root() / "avatar" / (user + ".tiff")));
    EXPECT_FALSE(fs::exists(root() / "avatar" / (user + "_thumb.tiff")));
    EXPECT_FALSE(fs::exists(root() / "avatar" / "old" / (user + ".tiff")));
    EXPECT_TRUE(fs::exists(root() / "avatar" / (other + ".tiff")));
    EXPECT_EQ(TempFolder::read(outside() / (user + ".tiff")), "not ours");
}

}  // namespace
