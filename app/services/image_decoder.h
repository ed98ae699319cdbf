#pragma once

#include "bytes.h"

#include <QCoroTask>
#include <QImage>
#include <QString>

#include <stdexcept>

namespace velto {

// Pixels or a file that cannot be turned into a displayable image.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A w × h image over BGRA rows from the top (alpha 255), sharing the bytes: the image keeps
// them alive and copies them only if it is ever painted on. Throws ImageError when the bytes do
// not cover w × h pixels.
QCoro::Task<QImage> decodeBgra(channel::Bytes pixels, int w, int h);

// The first frame of the image file (any format the image reader accepts), read and decoded
// away from the UI thread. Throws ImageError when the file cannot be read, is not an image, or
// is cut short.
QCoro::Task<QImage> decodeFile(QString file);

}  // namespace velto
