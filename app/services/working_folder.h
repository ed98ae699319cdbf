#pragma once

#include <QDateTime>
#include <QString>

namespace velto {

// The folder a recording works in: its segments, the system sound, and the files of the assembly.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& path = {});

    const QString& path() const { return path_; }
    QString file(const QString& name) const;

    // Empties the folder: deletes it with its content, then creates it with missing parents.
    void recreate() const;
    // Deletes the folder with its content; a failure is ignored.
    void remove() const;
    // Renames the folder beside itself to "<name>-yyyy-MM-dd HH.mm.ss" (with " (2)", " (3)" …
    // when that is taken), so the next recording leaves it alone. Returns the new path, or the
    // old one when the rename fails.
    QString keepAside(const QDateTime& now) const;

private:
    QString path_;
};

}  // namespace velto
