/*
 * Checks the settings from file text to the live object, along with the duration text and the
 * choice of data folder. The SettingsFile and LastAreas tests work on plain values: reading skips
 * what is invalid, writing has one fixed form, and remembered areas are tied to a monitor's
 * geometry. The store tests give Settings a path in a temporary folder. There an update changes
 * memory and signals at once, while the file is written later by the event loop or by flush, so a
 * test must run one of them before looking at the disk.
 */
#include "settings/settings.h"
#include "services/duration_text.h"
#include "settings/data_dir.h"
#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened reads as empty, so a missing file makes the content checks fail
// rather than crash.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

SettingsValues loaded(const QByteArray& file) {
    SettingsValues v;
    // Set before reading, so a refused language shows as "en" whatever the default is.
    v.lang = "en";
    applySettingsFile(v, file);
    return v;
}

TEST(SettingsFile, AppliesValidKeysAndIgnoresTheRest) {
    struct Case {
        const char* file;
        std::function<bool(const SettingsValues&)> check;
    };
    // A bad value costs only its own key: delay 4 leaves 0, and "Full" is refused because the case
    // matters. Damage to the document costs all of it: with an invalid UTF-8 byte or a cut-off
    // end, even the valid "fr" before the damage is not applied. A delay of 4.0, unlike 3.0, is
    // merely skipped and the keys after it are still read.
    const std::vector<Case> cases{
        {R"({"lang":"fr"})", [](auto& v) { return v.lang == "fr"; }},
        {R"({"lang":"de"})", [](auto& v) { return v.lang == "en"; }},
        {R"({"accent":"gold"})", [](auto& v) { return v.accent == "caramel"; }},
        {R"({"accent":"teal"})", [](auto& v) { return v.accent == "teal"; }},
        {R"({"delay":4})", [](auto& v) { return v.delay == 0; }},
        {R"({"delay":10})", [](auto& v) { return v.delay == 10; }},
        {R"({"mode":"full"})", [](auto& v) { return v.mode == ShotMode::full; }},
        {R"({"mode":"Full"})", [](auto& v) { return v.mode == ShotMode::rect; }},
        {R"({"micDevice":null})", [](auto& v) { return v.micDevice.isEmpty(); }},
        {R"({"micDevice":"Micro (USB) « 2 »"})",
         [](auto& v) { return v.micDevice == "Micro (USB) « 2 »"; }},
        // A string is not a boolean, whatever it says: the default (dark) stays.
        {R"({"dark":"false"})", [](auto& v) { return v.dark; }},
        {R"({"dark":false,"sidebar":false})", [](auto& v) { return !v.dark && !v.sidebar; }},
        {R"([{"dark":false}])", [](auto& v) { return v == loaded("{}"); }},
        {"{\"lang\":\"fr\",\"accent\":\"te\xff\"}", [](auto& v) { return v.lang == "en"; }},
        {R"({"lang":"fr",)", [](auto& v) { return v.lang == "en"; }},
        // A whole-number delay written as a real stops reading: later keys keep their defaults.
        {R"({"dark":false,"delay":3.0,"autoSave":false})",
         [](auto& v) { return !v.dark && v.delay == 0 && v.autoSave; }},
        {R"({"delay":4.0,"autoSave":false})", [](auto& v) { return !v.autoSave; }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.check(loaded(c.file))) << c.file;
}

TEST(SettingsFile, WritesEveryKeyInOrderWithoutWhiteSpace) {
    SettingsValues v;
    v.lang = "fr";
    EXPECT_EQ(
        settingsFileText(v),
        R"({"lang":"fr","accent":"caramel","sidebar":true,"dark":true,"mode":"rect","delay":0,)"
        R"("videoFull":false,"mic":false,"micDevice":"","sysAudio":true,"autoCopy":true,"autoSave":true,)"
        R"("lastAreas":[],"keysHintShown":false})");
    // The round trip covers non-ASCII text, an enum, two areas and fractions. The fractions are
    // exact in binary, so plain equality holds, and both areas fit their monitor's logical size;
    // otherwise reading would drop them.
    v.micDevice = "Micro « é »";
    v.mode = ShotMode::window;
    v.keysHintShown = true;
    v.lastAreas = {{{1920, 0, 2560, 1440}, 1.25, {10.5, 20, 300.25, 200}},
                   {{0, 0, 1920, 1080}, 1, {0, 0, 1920, 1080}}};
    SettingsValues back;
    applySettingsFile(back, settingsFileText(v));
    EXPECT_EQ(back, v);
}

// Each entry is read alone: a broken one is left out and the others stay, in their order.
TEST(SettingsFile, LastAreasKeepTheEntriesThatReadWhole) {
    const LastArea good{{0, 0, 1920, 1080}, 1, {100, 50, 400, 300}};
    // Fills its monitor exactly, since 3840 / 1.5 = 2560 and 2160 / 1.5 = 1440, which shows that
    // an area reaching the limit is still accepted.
    const LastArea scaled{{1920, 0, 3840, 2160}, 1.5, {0, 0, 2560, 1440}};
    const char* goodText = R"({"monitor":[0,0,1920,1080],"scale":1,"area":[100,50,400,300]})";
    const struct {
        const char* entries;  // besides the good one, which comes first
        std::vector<LastArea> expected;
    } cases[] = {
        {"", {good}},
        {R"({"monitor":[1920,0,3840,2160],"scale":1.5,"area":[0,0,2560,1440]})", {good, scaled}},
        {R"({"monitor":[1920,0,3840,2160],"area":[0,0,100,100]})", {good}},
        {R"({"monitor":[1920,0,3840,2160],"scale":"1","area":[0,0,100,100]})", {good}},
        {R"({"monitor":[1920.5,0,3840,2160],"scale":1,"area":[0,0,100,100]})", {good}},
        {R"({"monitor":[1920,0,0,2160],"scale":1,"area":[0,0,100,100]})", {good}},
        {R"({"monitor":[1920,0,3840,2160],"scale":0,"area":[0,0,100,100]})", {good}},
        {R"({"monitor":[1920,0,3840],"scale":1,"area":[0,0,100,100]})", {good}},
        {R"({"monitor":[1920,0,3840,2160],"scale":1,"area":[0,0,100,"100"]})", {good}},
        // Outside the monitor's logical size (2560 × 1440 at 1.5), or less than a unit wide.
        {R"({"monitor":[1920,0,3840,2160],"scale":1.5,"area":[0,0,2600,1440]})", {good}},
        {R"({"monitor":[1920,0,3840,2160],"scale":1.5,"area":[-5,0,100,100]})", {good}},
        {R"({"monitor":[1920,0,3840,2160],"scale":1,"area":[0,0,0.5,100]})", {good}},
        {R"([1,2,3])", {good}},
        {R"(null)", {good}},
    };
    for (const auto& c : cases) {
        // The comma is added only when an entry follows; a trailing one would make the whole file
        // invalid JSON.
        const QByteArray entries = *c.entries ? QByteArray(",") + c.entries : QByteArray();
        const QByteArray file = QByteArray(R"({"lastAreas":[)") + goodText + entries + "]}";
        EXPECT_EQ(loaded(file).lastAreas, c.expected) << file.constData();
    }
    EXPECT_TRUE(loaded(R"({"lastAreas":{"monitor":[0,0,1,1]}})").lastAreas.empty());
    EXPECT_TRUE(loaded(R"({"lastAreas":"none"})").lastAreas.empty());
    // Thirteen identical entries: reading does not merge them, it only cuts the list at the
    // maximum.
    QByteArray many = R"({"lastAreas":[)" + QByteArray(goodText);
    for (int i = 0; i < 12; ++i) many += QByteArray(",") + goodText;
    EXPECT_EQ(loaded(many + "]}").lastAreas.size(), maxLastAreas);
}

// Finding an area needs the same position, size and scale, but replacing goes by position alone.
// This keeps one entry per place on the desktop, and an area drawn for an old size is not offered
// on the new one.
TEST(LastAreas, OnlyTheSameMonitorGeometryFindsItsAreaAndTheLatestReplacesIt) {
    const QRect left(0, 0, 1920, 1080), right(1920, 0, 2560, 1440);
    std::vector<LastArea> areas = withLastArea({}, {left, 1, {10, 10, 100, 100}});
    areas = withLastArea(areas, {right, 1.25, {0, 0, 50, 50}});
    EXPECT_EQ(lastAreaOn(areas, left, 1), QRectF(10, 10, 100, 100));
    EXPECT_EQ(lastAreaOn(areas, right, 1.25), QRectF(0, 0, 50, 50));
    EXPECT_EQ(lastAreaOn(areas, right, 1), std::nullopt) << "another scale";
    EXPECT_EQ(lastAreaOn(areas, QRect(0, 0, 1280, 720), 1), std::nullopt) << "another size";
    // A new size of the monitor at the same place replaces its entry; the latest comes first.
    areas = withLastArea(areas, {QRect(0, 0, 1280, 720), 1, {1, 1, 5, 5}});
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].monitor, QRect(0, 0, 1280, 720));
    EXPECT_EQ(lastAreaOn(areas, left, 1), std::nullopt);
    // Each of the twenty monitors has its own position, so none replaces another and only the
    // maximum limits the list.
    for (int i = 0; i < 20; ++i)
        areas = withLastArea(areas, {QRect(i * 100, 5000, 10, 10), 1, {0, 0, 2, 2}});
    EXPECT_EQ(areas.size(), maxLastAreas);
}

class SettingsStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The parent folders do not exist yet, so saving has to create them. The initializer uses dir,
    // which must therefore stay declared first.
    QString file = dir.filePath("nested/VELTO CAPTURE/settings.json");
};

TEST_F(SettingsStore, MissingFileKeepsDefaults) {
    Settings s(file);
    s.load();
    // The language of the environment the run was given (a French one is run as a test of its
    // own), read here without the toolkit.
    QString locale;
    // The first variable with a non-empty value decides, so one that is set but empty counts as
    // unset.
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (locale.isEmpty()) locale = qEnvironmentVariable(name);
    EXPECT_EQ(s.lang(), locale.startsWith("fr") ? "fr" : "en") << locale.toStdString();
    EXPECT_EQ(s.accent(), "caramel");
    EXPECT_EQ(s.color(), QColor(0xB0, 0x7B, 0x52));
    EXPECT_TRUE(s.autoSave());
}

TEST_F(SettingsStore, UpdateNotifiesAtOnceAndWritesTheWholeStateOnce) {
    Settings s(file);
    QSignalSpy spy(&s, &Settings::changed);
    // Only the fields named here change; the others keep their values.
    s.update({.dark = false});
    s.update({.accent = QString("violet"), .delay = 5});
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(QFile::exists(file)) << "the write waits for the event loop";
    QCoreApplication::processEvents();
    // A second object on the same path shows what reached the disk, not what the first still holds
    // in memory.
    Settings reread(file);
    reread.load();
    EXPECT_EQ(reread.values(), s.values());
    // One colon for each of the 14 keys: lastAreas is empty and no value contains a colon, so the
    // count shows that the whole state was written, not just the changed fields.
    EXPECT_EQ(readAll(file).count(':'), 14);
}

TEST_F(SettingsStore, SaveReplacesTheFileWhole) {
    Settings s(file);
    // The first save is over 5000 characters long, so writing the short one over it without
    // truncating would leave old text after the closing brace.
    s.update({.micDevice = QString(5000, QChar('m'))});
    s.flush();
    s.update({.micDevice = QString("short")});
    s.flush();
    EXPECT_TRUE(readAll(file).endsWith(R"("lastAreas":[],"keysHintShown":false})"));
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files).size(), 1)
        << "no temporary file stays behind";
}

TEST_F(SettingsStore, UnwritableFolderIsSilentAndMemoryStays) {
    // A plain file stands where the folder should be, so the folder cannot be created whatever
    // rights the test runs with.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    Settings s(dir.filePath("blocker/settings.json"));
    s.update({.lang = QString("fr")});
    s.flush();
    EXPECT_EQ(s.lang(), "fr");
}

TEST_F(SettingsStore, UnknownAccentInMemoryReadsAsCaramel) {
    Settings s(file);
    // In memory the unknown accent is not refused as it is when read from a file; the fallback
    // happens when the colour is asked for.
    s.update({.accent = QString("gold")});
    EXPECT_EQ(s.color(), QColor(0xB0, 0x7B, 0x52));
    s.update({.accent = QString("teal")});
    EXPECT_EQ(s.color(), QColor(0x00, 0xA3, 0xA3));
}

TEST(DurationText, FormatsMinutesAndHours) {
    // Part seconds are dropped, not rounded: 59900 ms gives 0:59. Hours appear from 3600 s on,
    // after which minutes take two digits, as in 3723 s = 1:02:03. Negative durations show as
    // zero.
    const std::vector<std::pair<std::chrono::milliseconds, const char*>> cases{
        {0ms, "0:00"},    {5s, "0:05"},       {59900ms, "0:59"},  {754s, "12:34"},
        {3599s, "59:59"}, {3600s, "1:00:00"}, {3723s, "1:02:03"}, {-5s, "0:00"},
    };
    for (const auto& [d, text] : cases) EXPECT_EQ(fmtDuration(d), text) << d.count();
}

TEST(DataDir, FollowsTheEnvironment) {
    // The environment belongs to the whole process, so the values are saved here and put back at
    // the end. The checks are EXPECTs, which do not leave the test early and skip that.
    const QByteArray appdata = qgetenv("APPDATA"), xdg = qgetenv("XDG_DATA_HOME");
    qputenv("APPDATA", "/a");
    qputenv("XDG_DATA_HOME", "/x");
    // APPDATA wins while both are set; the steps below remove one variable at a time to reach the
    // next choice.
    EXPECT_EQ(dataDir(), "/a/VELTO CAPTURE");
    qunsetenv("APPDATA");
    EXPECT_EQ(dataDir(), "/x/VELTO CAPTURE");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(dataDir(), QDir::homePath() + "/.local/share/VELTO CAPTURE");
    // A null value means that the variable was not set before, so it is left unset.
    if (!appdata.isNull()) qputenv("APPDATA", appdata);
    if (!xdg.isNull()) qputenv("XDG_DATA_HOME", xdg);
}

}  // namespace
}  // namespace velto
