#include "velto_apps.h"

#include "apps_page.h"
#include "services/shell_open.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <algorithm>

#ifndef VELTO_DOWNLOAD_HOST
#error "VELTO_DOWNLOAD_HOST is set by the build"
#endif

namespace velto {
namespace {

// The searched bytes are made at run time, so that the search code itself never holds them.
QByteArray utf16Pattern(const char* ascii) {
    QByteArray out;
    for (const char* c = ascii; *c; ++c) out.append(*c).append('\0');
    return out.append(2, '\0');
}

// An integer part as (negative, digits without leading zeros); none when it is not an integer.
struct Part {
    bool negative = false;
    QString digits;
};

Part parsePart(const QString& text) {
    QString t = text.trimmed();
    Part part;
    if (t.startsWith(u'+') || t.startsWith(u'-')) {
        part.negative = t.front() == u'-';
        t.remove(0, 1);
    }
    if (t.isEmpty() ||
        !std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return {};
    while (t.size() > 1 && t.front() == u'0') t.remove(0, 1);
    if (t == u"0") part.negative = false;
    part.digits = t;
    return part;
}

// Compares integers of any length without converting them.
int compare(const Part& a, const Part& b) {
    const QString& x = a.digits.isEmpty() ? QStringLiteral("0") : a.digits;
    const QString& y = b.digits.isEmpty() ? QStringLiteral("0") : b.digits;
    const bool xn = a.negative && !a.digits.isEmpty(), yn = b.negative && !b.digits.isEmpty();
    if (xn != yn) return xn ? -1 : 1;
    int magnitude = x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : x.compare(y);
    magnitude = magnitude < 0 ? -1 : (magnitude > 0 ? 1 : 0);
    return xn ? -magnitude : magnitude;
}

}  // namespace

// Only this program and its sibling editor are named in the rest of the program; the other
// entries are the suite as it is planned. None is published yet: every store id is empty.
const std::array<VeltoApp, 8> veltoApps{{
    {"capture", "VELTO CAPTURE", "VELTO CAPTURE", "",
     "Captures d'écran, annotations et enregistrements vidéo en un raccourci.",
     "Screenshots, annotations and screen recordings in one shortcut."},
    {"tintora", "VELTO TINTORA", "VELTO TINTORA", "",
     "Retouchez et illustrez vos images avec calques, pinceaux et filtres.",
     "Retouch and illustrate your pictures with layers, brushes and filters."},
    {"nota", "VELTO NOTA", "VELTO NOTA", "",
     "Des notes rapides, classées et retrouvées en un instant.",
     "Quick notes, sorted and found again in an instant."},
    {"folio", "VELTO FOLIO", "VELTO FOLIO", "",
     "Lisez, annotez, fusionnez et signez vos documents PDF.",
     "Read, annotate, merge and sign your PDF documents."},
    {"sonora", "VELTO SONORA", "VELTO SONORA", "",
     "Enregistrez et découpez vos sons, de la voix au podcast.",
     "Record and trim your sounds, from voice memos to podcasts."},
    {"morpho", "VELTO MORPHO", "VELTO MORPHO", "",
     "Convertissez images, vidéos et sons d'un format à l'autre.",
     "Convert pictures, videos and sounds from one format to another."},
    {"coffre", "VELTO COFFRE", "VELTO COFFRE", "",
     "Gardez vos fichiers sensibles chiffrés dans un coffre local.",
     "Keep your sensitive files encrypted in a local vault."},
    {"horizon", "VELTO HORIZON", "VELTO HORIZON", "",
     "Parcourez et rangez vos photos par date, lieu et album.",
     "Browse and sort your photos by date, place and album."},
}};

const VeltoApp* findVeltoApp(const QString& key) {
    for (const VeltoApp& app : veltoApps)
        if (key == QLatin1String(app.key)) return &app;
    return nullptr;
}

QUrl downloadServer() {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral(VELTO_DOWNLOAD_HOST));
    return url;
}

QUrl installerUrl(const QUrl& server, const QString& appKey, const QString& suffix) {
    QUrl url = server;
    url.setPath(QStringLiteral("/telechargements/VELTO-") + appKey.toUpper() + suffix);
    return url;
}

bool isStoreInstallPath(const QString& path) {
    return path.toLower().contains(QStringLiteral("\\windowsapps\\"));
}

bool isStoreInstall() {
    return isStoreInstallPath(QCoreApplication::applicationFilePath());
}

std::optional<QString> versionInExecutable(const QByteArray& data) {
    const QByteArray pattern = utf16Pattern("ProductVersion");
    qsizetype at = -1;
    for (qsizetype from = 0;; from = at + 1) {
        at = data.indexOf(pattern, from);
        if (at < 0) return std::nullopt;
        if (at % 2 == 0) break;
    }
    const auto unit = [&data](qsizetype i) {
        return char16_t(uchar(data[i]) | (uchar(data[i + 1]) << 8));
    };
    qsizetype i = at + pattern.size();
    while (i + 1 < data.size() && unit(i) == 0) i += 2;
    QString text;
    for (; i + 1 < data.size() && unit(i) != 0; i += 2) text.append(QChar(unit(i)));
    const qsizetype plus = text.indexOf(u'+');
    if (plus >= 0) text.truncate(plus);
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The file is searched a piece at a time: an executable with its debugging data runs to tens of
// megabytes, all of which a whole read would hold in memory at once.
std::optional<QString> ownVersion(const QString& executable) {
    QFile file(executable);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    constexpr qsizetype piece = 1 << 20;
    // Room for the record's name and value: the end of each piece is searched again with the
    // next one, so a record cut by the piece's end is read whole there.
    constexpr qsizetype overlap = 512;
    const QByteArray pattern = utf16Pattern("ProductVersion");
    QByteArray window;
    while (true) {
        window = window.right(overlap) + file.read(piece);
        const bool last = file.atEnd() || file.error() != QFileDevice::NoError;
        const qsizetype start = file.pos() - window.size();
        const qsizetype searched = last ? window.size() : window.size() - overlap;
        for (qsizetype at = window.indexOf(pattern); at >= 0 && at < searched;
             at = window.indexOf(pattern, at + 1)) {
            if ((start + at) % 2 == 0) return versionInExecutable(window.mid(at));
        }
        if (last) return std::nullopt;
    }
}

bool isNewer(const QString& remote, const QString& own) {
    const QStringList r = remote.split(u'.'), o = own.split(u'.');
    for (int i = 0; i < 4; ++i) {
        const Part a = i < r.size() ? parsePart(r[i]) : Part{};
        const Part b = i < o.size() ? parsePart(o[i]) : Part{};
        if (const int c = compare(a, b); c != 0) return c > 0;
    }
    return false;
}

void showAppsPage(QWidget* context, const QString& appKey, bool english) {
    QWidget* top = context->window();
    // The page's backdrop: the window dimmed while the page is open.
    QPointer<QWidget> dim = new QWidget(top);
    dim->setObjectName(QStringLiteral("appsPageBackdrop"));
    dim->setAttribute(Qt::WA_TransparentForMouseEvents);
    dim->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 138);"));
    dim->setGeometry(top->rect());
    dim->show();
    dim->raise();
    AppsPage page(appKey, english, top);
    page.exec();
    delete dim.data();
}

}  // namespace velto
