/*
 * Packs a launch request behind its length and takes one apart again from bytes that arrive in any
 * portions. feed gathers the header, then the body, and finish decodes it. Once the status leaves
 * incomplete it stays there, so a reader serves one message.
 */
#include "request_frame.h"

#include "codec.h"

#include <QtEndian>

namespace velto::host {
namespace {

constexpr qsizetype kHeaderBytes = 4;

}  // namespace

QByteArray frameRequest(const LaunchRequest& request) {
    const QByteArray body = channel::encodeValue(toValue(request)).flatten();
    QByteArray frame(kHeaderBytes, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), frame.data());
    return frame + body;
}

qsizetype RequestFrameReader::wanted() const {
    if (status_ != Status::incomplete) return 0;
    // After a header announcing 10 bytes the total is 14, so with 6 buffered 8 are still wanted.
    return (length_ < 0 ? kHeaderBytes : kHeaderBytes + length_) - buffer_.size();
}

RequestFrameReader::Status RequestFrameReader::feed(const QByteArray& bytes) {
    qsizetype offset = 0;
    while (status_ == Status::incomplete && offset < bytes.size()) {
        const qsizetype take = std::min(wanted(), bytes.size() - offset);
        buffer_.append(bytes.constData() + offset, take);
        offset += take;
        if (length_ < 0 && buffer_.size() == kHeaderBytes) {
            const quint32 length = qFromBigEndian<quint32>(buffer_.constData());
            // Checked before any of the body is buffered, and unsigned, so a huge length cannot
            // pass as negative.
            if (length == 0 || length > quint32(kMaxRequestBytes)) return status_ = Status::invalid;
            length_ = qsizetype(length);
        }
        if (length_ >= 0 && wanted() == 0) return finish();
    }
    return status_;
}

RequestFrameReader::Status RequestFrameReader::finish() {
    try {
        request_ = launchRequestFrom(channel::decodeValue(buffer_.mid(kHeaderBytes)));
    } catch (const std::exception&) {  // DecodeError, or no memory for what it claims
        request_.reset();
    }
    buffer_.clear();
    return status_ = request_ ? Status::complete : Status::invalid;
}

}  // namespace velto::host
