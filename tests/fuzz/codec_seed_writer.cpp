// Writes each of the channel's seed messages to a file of its own in the given folder.
#include "seed_messages.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: codec_seed_writer FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    int n = 0;
    for (const QByteArray& message : velto::channel::seedMessages()) {
        QFile file(folder.filePath(QStringLiteral("seed-%1").arg(n++)));
        if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size()) return 1;
    }
    return 0;
}
