#include "file_move.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtConcurrent>

namespace velto {
namespace {

bool copyWhole(const QString& from, const QString& to) {
    QFile in(from);
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return false;
        if (out.write(chunk) != chunk.size()) return false;
    }
    return out.commit();
}

}  // namespace

// QFile::rename would fall back to copying straight into the target, which others could see
// half-written; QDir::rename never copies.
QCoro::Task<bool> moveFileWhole(QString from, QString to) {
    if (QFileInfo::exists(to)) co_return false;
    if (QDir().rename(from, to)) co_return true;
    const bool copied = co_await QtConcurrent::run(copyWhole, from, to);
    if (copied) QFile::remove(from);
    co_return copied;
}

}  // namespace velto
