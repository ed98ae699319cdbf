// One copy per user and display, on real local sockets.
#include "single_instance.h"

#include "request_frame.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace velto::host {
namespace {

using namespace std::chrono_literals;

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

using Claim = SingleInstance::Claim;
using Kind = LaunchRequest::Kind;

// A later start is a separate process blocked in claim() until the running copy answers; here
// it runs on a thread while this one serves the running copy's event loop.
Claim claimFromAnotherStart(const LaunchRequest& request, SingleInstance::Limits limits = {}) {
    std::optional<Claim> claim;
    std::unique_ptr<QThread> later(QThread::create([&] {
        SingleInstance second(limits);
        claim = second.claim(request);
    }));
    later->start();
    while (!later->wait(10)) QCoreApplication::processEvents();
    return *claim;
}

TEST_F(SingleInstanceTest, ALaterStartHandsItsRequestToTheFirst) {
    SingleInstance first;
    ASSERT_EQ(first.claim(), Claim::first);
    QSignalSpy asked(&first, &SingleInstance::requested);
    const LaunchRequest requests[] = {{},
                                      {Kind::screenshot, "full", 3, {}},
                                      {Kind::open, {}, {}, QStringLiteral("/tmp/a b.png")}};
    for (const LaunchRequest& request : requests) {
        EXPECT_EQ(claimFromAnotherStart(request), Claim::forwarded);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.takeFirst().at(0).value<LaunchRequest>(), request);
    }
}

// Any program of the user may connect: whatever it sends, or keeps sending, or never sends,
// the running copy drops it in bounded time and still takes a good request.
TEST_F(SingleInstanceTest, HostileClientsAreDroppedAndAGoodRequestStillAnswered) {
    SingleInstance first(SingleInstance::Limits{.deadline = 500ms, .clients = 3});
    ASSERT_EQ(first.claim(), Claim::first);
    QSignalSpy asked(&first, &SingleInstance::requested);
    auto connectClient = [] {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(SingleInstance::socketPath());
        EXPECT_TRUE(socket->waitForConnected(1000));
        return socket;
    };
    auto garbage = connectClient();
    garbage->write(QByteArray("\x00\x00\x00\x08\xfe\xfe\xfe\xfe\xfe\xfe\xfe\xfe", 12));
    auto tooMuch = connectClient();
    tooMuch->write(QByteArray(4, '\x7f') + QByteArray(1 << 20, 'x'));
    auto silent = connectClient();   // connects and never sends nor closes
    auto trickle = connectClient();  // a valid start, then nothing more
    trickle->write(frameRequest({Kind::record, {}, {}, {}}).left(6));
    for (auto* s : {garbage.get(), tooMuch.get(), trickle.get()}) s->flush();

    QElapsedTimer clock;
    clock.start();
    for (auto* s : {garbage.get(), tooMuch.get(), silent.get(), trickle.get()})
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return s->state() == QLocalSocket::UnconnectedState; }, 3000))
            << "a client was kept";
    EXPECT_LT(clock.elapsed(), 2500) << "kept well beyond the deadline";
    EXPECT_TRUE(asked.isEmpty());

    // More idle clients than the copy serves at once: the oldest make way.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 5; ++i) idle.push_back(connectClient());
    QTest::qWait(50);
    const LaunchRequest good{Kind::screenshot, {}, 5, {}};
    EXPECT_EQ(claimFromAnotherStart(good), Claim::forwarded);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.takeFirst().at(0).value<LaunchRequest>(), good);
}

// A copy that listens but never answers does not hold a later start for ever, which says so.
TEST_F(SingleInstanceTest, ACopyThatDoesNotAnswerIsReported) {
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(SingleInstance::socketPath()));
    ::testing::internal::CaptureStderr();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(claimFromAnotherStart({}, {.answer = 300ms}), Claim::unanswered);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("did not take the request"),
              std::string::npos);
}

TEST_F(SingleInstanceTest, EachDisplayHasItsOwnCopy) {
    env.set("DISPLAY", ":5");
    SingleInstance first;
    ASSERT_EQ(first.claim(), Claim::first);
    EXPECT_EQ(QFileInfo(SingleInstance::socketPath()).fileName(), "VELTO_CAPTURE_SINGLE-_5");
    env.set("DISPLAY", ":6");
    SingleInstance other;
    EXPECT_EQ(other.claim(), Claim::first) << "another session of the same user";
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
    EXPECT_EQ(copy.claim(), Claim::first) << "runs anyway";
}

TEST_F(SingleInstanceTest, ACopyThatCannotListenStillRunsAndSaysWhy) {
    env.set("XDG_RUNTIME_DIR", runtime.filePath("missing").toUtf8());
    SingleInstance copy;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(copy.claim(), Claim::first);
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
    const bool first = copy.claim() == SingleInstance::Claim::first;
    std::printf("CLAIM %s\n", first ? "first" : "second");
    std::fflush(stdout);
    if (first) QTest::qWait(1500);
}

}  // namespace
}  // namespace velto::host
