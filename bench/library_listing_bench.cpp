// Listing the capture folders: a folder of 10 000 foreign files beside 40 captures, and a
// folder of 10 000 captures of which the 40 newest are kept. Prints the median of the listing
// alone and of a whole Library::refresh (worker thread and hand-back included).
#include "services/capture_listing.h"
#include "services/library.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "median_time.h"

namespace {

constexpr int runs = 21;

void touch(const QString& file, const QDateTime& modified) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.setFileTime(modified, QFileDevice::FileModificationTime);
}

void fill(const QString& folder, int foreign, int captures) {
    QDir().mkpath(folder);
    const QDateTime t0 = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < foreign; ++i) touch(folder + QStringLiteral("/notes %1.txt").arg(i), t0);
    for (int i = 0; i < captures; ++i)
        touch(folder + QStringLiteral("/Capture %1.%2").arg(i).arg(i % 3 ? "png" : "jpg"),
              t0.addSecs(i));
}

void report(const char* what, const QString& images, const QString& videos) {
    velto::Library library;
    library.setFolders({images, videos});
    const double listing = velto::bench::medianMs(runs, [&] {
        const auto l = velto::listCaptures(images, videos, velto::Library::maxItems);
        if (l.items.size() != velto::Library::maxItems) std::abort();
    });
    const double refresh = velto::bench::medianMs(runs, [&] { QCoro::waitFor(library.refresh()); });
    std::printf("%-44s listing %6.2f ms   refresh %6.2f ms\n", what, listing, refresh);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    const QString foreign = root.filePath("foreign"), many = root.filePath("many");
    fill(foreign, 10000, 40);
    fill(many, 0, 10000);
    report("10 000 foreign files + 40 captures", foreign, root.filePath("none"));
    report("10 000 captures, 40 newest kept", many, root.filePath("none"));
    return 0;
}
