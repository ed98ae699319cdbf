#pragma once

#include "launch_request.h"

#include <QByteArray>

#include <optional>

namespace velto::host {

// The single-instance socket's message: four bytes of big-endian length, then the request as a
// value in the channel's codec. Any local program may connect, so the reader trusts nothing.
inline constexpr qsizetype kMaxRequestBytes = 64 * 1024;

QByteArray frameRequest(const LaunchRequest& request);

// Reads one framed request from bytes that arrive in pieces.
class RequestFrameReader {
public:
    enum class Status { incomplete, complete, invalid };

    // How many more bytes the reader takes; a caller reads no more than this from its socket.
    qsizetype wanted() const;
    // Takes at most wanted() bytes of `bytes`; what lies beyond is left alone.
    Status feed(const QByteArray& bytes);
    Status status() const { return status_; }
    // The request once complete.
    const std::optional<LaunchRequest>& request() const { return request_; }

private:
    Status finish();

    QByteArray buffer_;
    qsizetype length_ = -1;  // the body's length once the header is read
    Status status_ = Status::incomplete;
    std::optional<LaunchRequest> request_;
};

}  // namespace velto::host
