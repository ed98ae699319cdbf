// One copy per user and display, on real local sockets.
#include "single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace velto::host {
namespace {

// Sets environment variables for the test's length.
class Env {
public:
    void set(const char* name, const QByteArray& value) {
        saved_.push_back({name, qEnvironmentVariableIsSet(name)
                                    ? std::optional<QByteArray>(qgetenv(name))
                                    : std::nullopt});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~Env() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { env.set("XDG_RUNTIME_DIR", runtime.path().toUtf8()); }

    QTemporaryDir runtime;
    Env env;
};

TEST_F(SingleInstanceTest, ALaterStartAsksTheFirstToComeForward) {
    SingleInstance first;
    ASSERT_TRUE(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    SingleInstance second;
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(asked.wait(3000));
}

TEST_F(SingleInstanceTest, EachDisplayHasItsOwnCopy) {
    env.set("DISPLAY", ":5");
    SingleInstance first;
    ASSERT_TRUE(first.claim());
    EXPECT_EQ(QFileInfo(SingleInstance::socketPath()).fileName(), "VELTO_CAPTURE_SINGLE-_5");
    env.set("DISPLAY", ":6");
    SingleInstance other;
    EXPECT_TRUE(other.claim()) << "another session of the same user";
}

// Without a runtime folder the socket goes to a folder of the temporary folder that only the
// user can enter, whatever its mode was; a link there is refused.
TEST_F(SingleInstanceTest, TheFallbackFolderIsPrivate) {
    QTemporaryDir tmp;
    env.set("XDG_RUNTIME_DIR", QByteArray());
    env.set("TMPDIR", tmp.path().toUtf8());
    env.set("USER", "ana");
    const QString folder = tmp.filePath("velto-capture-ana");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::Permissions(0x7777));
    EXPECT_EQ(QFileInfo(SingleInstance::socketPath()).absolutePath(), folder);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFileInfo(folder).permissions(), ownerOnly);

    env.set("USER", "bo");
    ASSERT_TRUE(QFile::link(tmp.path(), tmp.filePath("velto-capture-bo")));
    EXPECT_EQ(SingleInstance::socketPath(), QString());
    SingleInstance copy;
    EXPECT_TRUE(copy.claim()) << "runs anyway";
}

TEST_F(SingleInstanceTest, ACopyThatCannotListenStillRunsAndSaysWhy) {
    env.set("XDG_RUNTIME_DIR", runtime.filePath("missing").toUtf8());
    SingleInstance copy;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(copy.claim());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot listen"), std::string::npos);
}

// Several copies started at the same moment: exactly one stays.
TEST_F(SingleInstanceTest, CopiesStartedTogetherLeaveOne) {
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({"--gtest_filter=SingleInstanceCopy.*", "--gtest_also_run_disabled_tests"});
        copies.push_back(std::move(p));
    }
    for (auto& p : copies) p->start();
    int first = 0;
    for (auto& p : copies) {
        ASSERT_TRUE(p->waitForFinished(20000));
        if (p->readAllStandardOutput().contains("CLAIM first")) ++first;
    }
    EXPECT_EQ(first, 1);
}

// Run by the test above as a program of its own.
TEST(SingleInstanceCopy, DISABLED_Claims) {
    SingleInstance copy;
    const bool first = copy.claim();
    std::printf("CLAIM %s\n", first ? "first" : "second");
    std::fflush(stdout);
    if (first) QTest::qWait(1500);
}

}  // namespace
}  // namespace velto::host
