/*
 * Checks how user folders are looked up in the XDG user-dirs configuration. The first test feeds
 * text straight to the parser with a fixed home path. The second points HOME and XDG_CONFIG_HOME
 * at a temporary directory and goes through knownFolder, which must find and read the file itself.
 */
#include "known_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

// The last valid line wins, a trailing slash is dropped and backslash escapes are resolved.
// Relative paths, unterminated quotes and entries naming the home folder itself give an empty
// result.
TEST(UserDirFromConfigTest, ReadsTheLastValidEntry) {
    const QString home = "/home/u";
    const std::vector<std::pair<const char*, QString>> cases{
        {"XDG_PICTURES_DIR=\"$HOME/Images\"", "/home/u/Images"},
        {"# XDG_PICTURES_DIR=\"$HOME/Old\"\n  XDG_PICTURES_DIR=\"/data/Photos\"  ", "/data/Photos"},
        {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"", "/home/u/B"},
        {R"(XDG_PICTURES_DIR="$HOME/My \"Shots\" \\ here")", "/home/u/My \"Shots\" \\ here"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder/\"", "/home/u/Bilder"},
        {"XDG_PICTURES_DIR=\"$HOME/\"", ""},
        {"XDG_PICTURES_DIR=\"$HOME\"", ""},
        {"XDG_PICTURES_DIR=\"Pictures\"", ""},
        {"XDG_PICTURES_DIR=\"$HOME/unterminated", ""},
        {"XDG_VIDEOS_DIR=\"$HOME/Videos\"", ""},
        {"XDG_PICTURES_DIRX=\"$HOME/x\"", ""},
    };
    for (const auto& [file, expected] : cases)
        EXPECT_EQ(userDirFromConfig(file, "PICTURES", home), expected) << file;
}

TEST(KnownFolderTest, ReadsTheUserDirsFileOfTheConfigFolder) {
    QTemporaryDir dir;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", dir.filePath("home").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    EXPECT_EQ(knownFolder(KnownFolder::pictures), "") << "no file";

    QDir().mkpath(dir.filePath("config"));
    QFile file(dir.filePath("config/user-dirs.dirs"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("XDG_PICTURES_DIR=\"$HOME/Images\"\nXDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n");
    // Closing flushes the buffered text to disk before knownFolder reads it.
    file.close();
    EXPECT_EQ(knownFolder(KnownFolder::pictures), dir.filePath("home/Images"));
    EXPECT_EQ(knownFolder(KnownFolder::videos), dir.filePath("home/Vidéos"));

    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    // qgetenv returns an empty value for an unset variable, so an empty one is removed again
    // rather than left defined.
    if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace velto::host
