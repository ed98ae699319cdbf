#pragma once

#include <QDateTime>
#include <QString>

namespace velto {

// One screenshot or recording of the capture folders, as the last listing found it.
class Capture {
public:
    Capture(QString file, QDateTime modified)
        : file_(std::move(file)), modified_(std::move(modified)) {}

    const QString& file() const { return file_; }
    // Local time of the last change, read by the listing.
    const QDateTime& modified() const { return modified_; }
    // The extension is ".mp4" in any case.
    bool isVideo() const;
    // The file name with its extension.
    QString name() const;
    // The recording's thumbnail: "thumbs" in the data folder, the file name without its last
    // extension, then ".jpg". A screenshot of the same base name shares it.
    QString thumb() const;

    friend bool operator==(const Capture&, const Capture&) = default;

private:
    QString file_;
    QDateTime modified_;
};

}  // namespace velto
