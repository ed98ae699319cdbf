#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

class QWidget;

namespace velto {

// One app of the maker's catalogue. A store id stays empty until the product is published: an
// invented id could open someone else's product.
struct VeltoApp {
    const char* key;  // also names the icon ":/assets/apps/<key>.png"
    const char* nameFr;
    const char* nameEn;
    const char* storeId;
    const char* descFr;
    const char* descEn;
};

extern const std::array<VeltoApp, 8> veltoApps;

// The catalogue entry with that key, or null.
const VeltoApp* findVeltoApp(const QString& key);

// The maker's download server ("https://" + the host chosen at build time).
QUrl downloadServer();
// Where the installer of the app lies on the server: the Linux package beside the Windows one,
// told apart by the suffix (installerSuffix() of the platform built for).
QUrl installerUrl(const QUrl& server, const QString& appKey, const QString& suffix);

// Whether the program at that path was installed from the Store (its path, in any case,
// contains "\windowsapps\"); isStoreInstall() asks it of the running program.
bool isStoreInstallPath(const QString& path);
bool isStoreInstall();

// The product version carried by an executable's bytes (the UTF-16 "ProductVersion" record),
// without its build suffix: "1.4.0+5" gives "1.4.0". ownVersion() reads the running program.
std::optional<QString> versionInExecutable(const QByteArray& data);
std::optional<QString> ownVersion(const QString& executable);

// Whether remote is a greater version than own: dot-separated integer parts, the first four
// compared, a part that is not an integer counting as 0.
bool isNewer(const QString& remote, const QString& own);

// Opens the apps page of the app appKey as a modal dialog over context's window, dimmed, in
// English or in French; returns when it is closed.
void showAppsPage(QWidget* context, const QString& appKey, bool english);

}  // namespace velto
