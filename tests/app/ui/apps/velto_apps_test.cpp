// The catalogue's helpers: version comparison, the version record read from an executable's
// bytes, the installer address and the Store-install test.
#include "ui/apps/velto_apps.h"
#include "services/platform_names.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(VeltoAppsTest, IsNewerComparesTheFirstFourPartsAsNumbers) {
    const struct {
        const char* remote;
        const char* own;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"1.2", "1.2.0", false},
        {"1.2.0", "1.2", false},
        {"1.2.1", "1.2", true},
        {"1.2.3.4.9", "1.2.3.4", false},
        {"1.2.3.5", "1.2.3.4.9", true},
        {"2.0", "1.99.99", true},
        {"1.x", "1.0", false},  // a part that is not a number counts as 0
        {"1.x", "0.9", true},
        {"", "0.0.1", false},
        {"01.002", "1.2", false},
        {" 1 . 3", "1.2", true},
        // parts past any integer type compare exactly, without overflow
        {"1.99999999999999999999999999", "1.99999999999999999999999998", true},
        {"1.18446744073709551617", "1.18446744073709551616", true},
        {"1.-1", "1.0", false},
        {"1.0", "1.-1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNewer(c.remote, c.own), c.newer) << c.remote << " vs " << c.own;
}

// Two bytes per code unit in the machine's own byte order, with no terminator: callers append the
// zero unit themselves. The bytes are copied, so the result outlives the text.
QByteArray utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// In "odd then even" the first name starts at offset 1 and must be passed over. One byte, the
// 30-byte name, two for "9" and three zeros put the real record at offset 36, which is even, so
// its value is the one returned.
TEST(VeltoAppsTest, VersionRecordIsReadAfterItsNameAndZeroUnits) {
    const QByteArray name = utf16(QStringLiteral("ProductVersion")) + QByteArray(2, '\0');
    // The value carries a "+12" suffix that the expected "1.4.0" lacks, so the reader has to stop
    // at the plus sign.
    const QByteArray record = name + QByteArray(4, '\0') + utf16("1.4.0+12") + QByteArray(2, '\0');
    const struct {
        const char* what;
        QByteArray data;
        std::optional<QString> version;
    } cases[] = {
        {"record", QByteArray("MZ\x90\0", 4) + record + "tail", "1.4.0"},
        {"no record", QByteArray("MZ") + utf16("ProductName") + QByteArray(2, '\0'), std::nullopt},
        // at an odd offset the bytes are not a UTF-16 record
        {"odd offset only", QByteArray("M") + record, std::nullopt},
        {"odd then even", QByteArray("M") + name + utf16("9") + QByteArray(3, '\0') + record,
         "1.4.0"},
        {"cut at the end", name + utf16(" 2.1 "), "2.1"},
        {"nothing after the name", name + QByteArray(6, '\0'), std::nullopt},
        {"odd last byte", name + utf16("3.0") + QByteArray(1, '7'), "3.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(versionInExecutable(c.data), c.version) << c.what;
}

TEST(VeltoAppsTest, OwnVersionIsFoundInTheProgram) {
    EXPECT_EQ(ownVersion(QStringLiteral(VELTO_CAPTURE_EXE)), QStringLiteral("1.0.2"));
    EXPECT_EQ(ownVersion(QStringLiteral("/nonexistent/velto")), std::nullopt);
}

// The file is read a mebibyte at a time: a record across the end of a piece is read whole, and
// one at an odd offset of the file stays no record whichever piece holds it.
TEST(VeltoAppsTest, OwnVersionIsFoundAcrossThePiecesOfALargeFile) {
    // The name with its zero unit takes 30 bytes, and the whole record 42. Starting 10 bytes
    // before the mebibyte splits the name after five letters; starting 30 before puts the value at
    // the first byte of the second piece. Starting 9 before gives an odd offset, which must find
    // nothing even though the record crosses the same edge.
    const QByteArray record = utf16(QStringLiteral("ProductVersion")) + QByteArray(2, '\0') +
                              utf16("2.5.1") + QByteArray(2, '\0');
    const struct {
        const char* what;
        qsizetype before;
        std::optional<QString> version;
    } cases[] = {
        {"across the first piece's end", (1 << 20) - 10, "2.5.1"},
        {"value across the first piece's end", (1 << 20) - 30, "2.5.1"},
        {"in the third piece", (5 << 19) + 6, "2.5.1"},
        {"at an odd offset across the end", (1 << 20) - 9, std::nullopt},
    };
    for (const auto& c : cases) {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(QByteArray(c.before, 'x') + record + QByteArray(3000, 'y'));
        // Closing flushes the buffered bytes before ownVersion() opens the file by name; the file
        // itself stays until the QTemporaryFile is destroyed.
        file.close();
        EXPECT_EQ(ownVersion(file.fileName()), c.version) << c.what;
    }
}

TEST(VeltoAppsTest, InstallerAddressAndStoreInstall) {
    // The key is given in lower case and appears in capitals in the file name, and a port in the
    // server address is kept.
    EXPECT_EQ(
        installerUrl(QUrl("https://example.test:8443"), "capture", "-Installation.deb").toString(),
        "https://example.test:8443/telechargements/VELTO-CAPTURE-Installation.deb");
    EXPECT_EQ(installerUrl(QUrl("https://example.test"), "tintora", "-Installation.exe").toString(),
              "https://example.test/telechargements/VELTO-TINTORA-Installation.exe");
    EXPECT_EQ(installerSuffix(), "-Installation.deb");
    EXPECT_EQ(downloadServer().scheme(), "https");
    EXPECT_TRUE(isStoreInstallPath(R"(C:\Program Files\WindowsApps\Velto\velto_capture.exe)"));
    // The folder name matches whatever its case, but the last path below shows that the name alone
    // is not enough: a Unix path holding "windowsapps" is no Store install.
    EXPECT_TRUE(isStoreInstallPath(R"(c:\program files\WINDOWSAPPS\v\velto_capture.exe)"));
    EXPECT_FALSE(isStoreInstallPath(R"(C:\Program Files\VELTO CAPTURE\velto_capture.exe)"));
    EXPECT_FALSE(isStoreInstallPath("/opt/windowsapps/velto_capture"));
}

TEST(VeltoAppsTest, CatalogueHoldsThisAppAndNoInventedStoreId) {
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(findVeltoApp("capture"), nullptr);
    EXPECT_STREQ(findVeltoApp("capture")->nameEn, "VELTO CAPTURE");
    EXPECT_EQ(findVeltoApp("nothing"), nullptr);
    for (const VeltoApp& app : veltoApps) EXPECT_STREQ(app.storeId, "") << app.key;
}

}  // namespace
}  // namespace velto
