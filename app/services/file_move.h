#pragma once

#include <QCoroTask>
#include <QString>

namespace velto {

// Moves a file to a path where nothing is, so that it appears there whole or not at all: a rename
// within one file system, otherwise a copy written beside the target and renamed onto it (on a
// worker, since a video can be large), then the source removed. False when it could not be moved;
// the source then stays.
QCoro::Task<bool> moveFileWhole(QString from, QString to);

}  // namespace velto
