// The update check against a local HTTPS server made by the test, downloaded by the built
// program's child mode: what is offered, what ends silently, and when the server is never asked.
#include "ui/apps/velto_update_check.h"

#include "services/shell_open.h"
#include "support/wait_for.h"
#include "tls_test_server.h"
#include "ui/apps/update_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

void send(QSslSocket& socket, const QByteArray& raw) {
    socket.write(raw);
    socket.disconnectFromHost();
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.ready()) << "openssl or the local server failed"; }

    UpdateCheckOptions options(std::chrono::milliseconds timeout = 8000ms) const {
        UpdateCheckOptions o;
        o.server = server.url();
        o.fetcher = QStringLiteral(VELTO_CAPTURE_EXE);
        o.extraCaFile = server.certificateFile();
        o.timeout = timeout;
        o.delay = 0ms;
        return o;
    }
    std::optional<QString> fetch(std::chrono::milliseconds timeout = 8000ms) {
        return test::waitFor(fetchRemoteVersion(options(timeout), QStringLiteral("capture")));
    }
    void answerWith(const QByteArray& raw) {
        server.setResponder([raw](QSslSocket& s, const QByteArray&) { send(s, raw); });
    }

    test::TlsTestServer server;
};

// Everything that is not a 200 answer holding a JSON object with a string member ends silently.
TEST_F(UpdateCheckTest, DocumentAnswersAndTheVersionTheyGive) {
    const QByteArray big(VeltoUpdateCheck::maxDocumentBytes + 1, ' ');
    QByteArray exact = R"({"capture":"1.4.0"})";
    exact += QByteArray(VeltoUpdateCheck::maxDocumentBytes - exact.size(), ' ');
    const struct {
        const char* what;
        QByteArray raw;
        std::optional<QString> version;
    } cases[] = {
        {"object", test::TlsTestServer::answer(200, R"({"other":"9.9","capture":"1.10"})"), "1.10"},
        {"without length", test::TlsTestServer::answer(200, R"({"capture":"2.0"})", false), "2.0"},
        {"64 KiB exactly", test::TlsTestServer::answer(200, exact), "1.4.0"},
        {"status 404", test::TlsTestServer::answer(404, R"({"capture":"9"})"), std::nullopt},
        {"status 204", test::TlsTestServer::answer(204, ""), std::nullopt},
        {"array", test::TlsTestServer::answer(200, R"(["capture","9"])"), std::nullopt},
        {"number member", test::TlsTestServer::answer(200, R"({"capture":9})"), std::nullopt},
        {"absent member", test::TlsTestServer::answer(200, R"({"other":"9"})"), std::nullopt},
        {"not JSON", test::TlsTestServer::answer(200, "<html>"), std::nullopt},
        {"invalid UTF-8", test::TlsTestServer::answer(200, "{\"capture\":\"1.\xff\"}"),
         std::nullopt},
        {"over 64 KiB with length", test::TlsTestServer::answer(200, "{}" + big), std::nullopt},
        {"over 64 KiB without length", test::TlsTestServer::answer(200, "{}" + big, false),
         std::nullopt},
    };
    for (const auto& c : cases) {
        answerWith(c.raw);
        EXPECT_EQ(fetch(), c.version) << c.what;
    }
}

// Without a certificate file of its own, the child trusts the system's certificates only: not the
// test's, so a valid document from that server is never read.
TEST_F(UpdateCheckTest, UnsetConfigurationTrustsOnlyTheSystemsCertificates) {
    answerWith(test::TlsTestServer::answer(200, R"({"capture":"1.4.0"})"));
    UpdateCheckOptions unset = options();
    unset.extraCaFile.clear();
    EXPECT_EQ(test::waitFor(fetchRemoteVersion(unset, QStringLiteral("capture"))), std::nullopt);
    EXPECT_EQ(fetch(), QStringLiteral("1.4.0"));
}

TEST_F(UpdateCheckTest, RedirectsFollowHttpsOnlyAndNeverReachPlainHttp) {
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    int plainConnections = 0;
    QObject::connect(&plain, &QTcpServer::newConnection, [&] { ++plainConnections; });
    const QByteArray toPlain =
        "http://127.0.0.1:" + QByteArray::number(plain.serverPort()) + "/v.json";
    const QByteArray toHttps = server.url().toEncoded() + "/moved.json";
    server.setResponder([&](QSslSocket& s, const QByteArray& path) {
        if (path == "/moved.json")
            send(s, test::TlsTestServer::answer(200, R"({"capture":"3.1"})"));
        else if (path.endsWith("velto-versions.json") && plainConnections == 0)
            send(s, test::TlsTestServer::answer(302, "", true, "Location: " + toPlain + "\r\n"));
    });
    EXPECT_EQ(fetch(), std::nullopt);
    QTest::qWait(100);
    EXPECT_EQ(plainConnections, 0);

    server.setResponder([&](QSslSocket& s, const QByteArray& path) {
        if (path == "/moved.json")
            send(s, test::TlsTestServer::answer(200, R"({"capture":"3.1"})"));
        else
            send(s, test::TlsTestServer::answer(301, "", true, "Location: " + toHttps + "\r\n"));
    });
    EXPECT_EQ(fetch(), QStringLiteral("3.1"));
}

// One timer covers the whole exchange: a server that never answers and one that trickles its
// body both end the check (the test shortens the 8 s).
TEST_F(UpdateCheckTest, StalledOrTricklingServerEndsAtTheDeadline) {
    server.setResponder([](QSslSocket&, const QByteArray&) {});
    EXPECT_EQ(fetch(400ms), std::nullopt);

    // A valid document that would be whole after about a second.
    const QByteArray head = R"({"capture":"9.0")";
    const int spaces = 20;
    QTimer drip;
    QPointer<QSslSocket> dripping;
    int dripped = 0;
    server.setResponder([&](QSslSocket& s, const QByteArray&) {
        s.write("HTTP/1.1 200 OK\r\nContent-Length: " +
                QByteArray::number(head.size() + spaces + 1) + "\r\n\r\n" + head);
        dripping = &s;
        drip.start(50);
    });
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (dripping) dripping->write(++dripped <= spaces ? " " : "}");
        if (dripped > spaces) drip.stop();
    });
    EXPECT_EQ(fetch(400ms), std::nullopt);
    EXPECT_LT(dripped, spaces);
    drip.stop();
}

// The child's side fails in every way a process can: only a whole base64 document followed by a
// clean exit gives a version. Stand-ins for the program (shell scripts) play each child; the first
// row shows that they speak the child's output as the program does.
TEST_F(UpdateCheckTest, FetchingChildThatFailsGivesNoVersion) {
    const QString valid = QByteArray(R"({"capture":"9.9"})").toBase64();
    const struct {
        const char* what;
        QString script;  // none: the program is not there
        std::optional<QString> version;
    } cases[] = {
        {"whole document, exit 0", "printf '%s' " + valid, "9.9"},
        {"not there", {}, std::nullopt},
        {"whole document, exit 1", "printf '%s' " + valid + "; exit 1", std::nullopt},
        {"whole document, then a crash", "printf '%s' " + valid + "; kill -SEGV $$", std::nullopt},
        {"output over the cap", "head -c 200000 /dev/zero | tr '\\0' A", std::nullopt},
        {"raw document, not base64", R"(printf '{"capture":"9.9"}')", std::nullopt},
        {"never ends", "printf '%s' " + valid + "; exec sleep 30", std::nullopt},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        UpdateCheckOptions o = options(300ms);
        o.fetcher = dir.filePath(QString::fromLatin1(c.what).replace(' ', '_'));
        if (!c.script.isEmpty()) {
            QFile script(o.fetcher);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(("#!/bin/sh\n" + c.script + "\n").toUtf8());
            script.close();
            script.setPermissions(script.permissions() | QFile::ExeOwner);
        }
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(test::waitFor(fetchRemoteVersion(o, QStringLiteral("capture"))), c.version)
            << c.what;
        EXPECT_LT(clock.elapsed(), 8000) << c.what;  // the one that never ends sleeps 30 s
    }
}

QList<UpdateDialog*> openDialogs() {
    QList<UpdateDialog*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<UpdateDialog*>(w); d && d->isVisible()) out << d;
    return out;
}

// The run-wide flag makes the order matter: a Store install, and a program (this test) whose main
// does not answer the download's child mode, check nothing and leave the flag; the first ordinary
// wrapper checks once; any later wrapper does not.
TEST_F(UpdateCheckTest, OncePerRunNeverForAStoreInstallAndOnlyWhenTheWindowMayShowIt) {
    answerWith(test::TlsTestServer::answer(200, R"({"capture":"1.4.0"})"));
    QStringList opened;
    const ProgramLauncher before =
        setProgramLauncher([&](const QString& program, const QStringList& args) {
            opened << program + " " + args.join(' ');
            return true;
        });

    UpdateCheckOptions store = options();
    store.executable = R"(C:\Program Files\WindowsApps\Velto.Capture_1.0.2\velto_capture.exe)";
    VeltoUpdateCheck storeCheck(
        "capture", [] { return true; }, new QWidget, nullptr, store);
    UpdateCheckOptions noFetcher = options();
    noFetcher.fetcher.clear();
    VeltoUpdateCheck selfCheck(
        "capture", [] { return true; }, new QWidget, nullptr, noFetcher);
    QTest::qWait(200);
    EXPECT_FALSE(storeCheck.scheduled());
    EXPECT_FALSE(selfCheck.scheduled());
    EXPECT_EQ(server.requests(), 0);

    bool mayShow = false;
    UpdateCheckOptions normal = options();
    normal.executable = QStringLiteral(VELTO_CAPTURE_EXE);
    normal.canOffer = [&] { return mayShow; };
    VeltoUpdateCheck check(
        "capture", [] { return true; }, new QWidget, nullptr, normal);
    EXPECT_TRUE(check.scheduled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests() == 1; }, 5000));
    QTest::qWait(700);
    EXPECT_TRUE(openDialogs().isEmpty());  // the overlay or the record bar is up
    mayShow = true;
    ASSERT_TRUE(QTest::qWaitFor([] { return openDialogs().size() == 1; }, 3000));
    UpdateDialog* dialog = openDialogs().first();
    EXPECT_EQ(dialog->findChild<QLabel*>("message")->text(),
              "VELTO CAPTURE 1.4.0 is available (you have 1.0.2).\n"
              "Download and run the installer: your settings and files are kept.");
    dialog->findChild<QPushButton*>("download")->click();
    EXPECT_EQ(opened, QStringList{"xdg-open " + server.url().toString() +
                                  "/telechargements/VELTO-CAPTURE-Installation.deb"});
    EXPECT_TRUE(openDialogs().isEmpty());

    VeltoUpdateCheck again(
        "capture", [] { return true; }, new QWidget, nullptr, normal);
    QTest::qWait(300);
    EXPECT_FALSE(again.scheduled());
    EXPECT_EQ(server.requests(), 1);
    setProgramLauncher(before);
}

TEST(UpdateDialogTest, MessageInBothLanguagesWithTheRemoteVersionBounded) {
    EXPECT_EQ(UpdateDialog::message("VELTO CAPTURE", "1.4.0", "1.0.2", false),
              QStringLiteral("VELTO CAPTURE 1.4.0 est disponible (vous avez la 1.0.2).\n"
                             "Téléchargez et lancez l'installeur : vos réglages et vos fichiers "
                             "sont conservés."));
    const QString shown =
        UpdateDialog::message("X", "9." + QString(500, u'9') + "\n<b>", "1", true);
    EXPECT_LT(shown.size(), 120);
    EXPECT_EQ(shown.count(u'\n'), 1);
}

}  // namespace
}  // namespace velto
