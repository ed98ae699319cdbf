#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace velto::channel {

// An immutable view into a shared, reference-counted byte buffer. Decoding a message hands out
// slices of the message itself, so a 33 MB frame crosses the channel without being copied again.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(QByteArray whole) : owner_(std::move(whole)), size_(owner_.size()) {}

    // A view of [offset, offset + size) of owner; the caller guarantees the range lies inside.
    static Bytes slice(QByteArray owner, qsizetype offset, qsizetype size) {
        Bytes b;
        b.owner_ = std::move(owner);
        b.offset_ = offset;
        b.size_ = size;
        return b;
    }

    // A view of bytes that someone else owns; keepAlive holds them for as long as any view does.
    static Bytes external(const uint8_t* data, qsizetype size,
                          std::shared_ptr<const void> keepAlive) {
        Bytes b(QByteArray::fromRawData(reinterpret_cast<const char*>(data), size));
        b.keepAlive_ = std::move(keepAlive);
        return b;
    }

    // A view of [offset, offset + size) of this view; the caller guarantees the range lies inside.
    Bytes mid(qsizetype offset, qsizetype size) const {
        Bytes b = slice(owner_, offset_ + offset, size);
        b.keepAlive_ = keepAlive_;
        return b;
    }

    const uint8_t* data() const {
        return reinterpret_cast<const uint8_t*>(owner_.constData()) + offset_;
    }
    qsizetype size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The bytes as a QByteArray of their own; shares the buffer when the view covers all of it
    // and the buffer is not borrowed.
    QByteArray toByteArray() const {
        if (!keepAlive_ && offset_ == 0 && size_ == owner_.size()) return owner_;
        return QByteArray(owner_.constData() + offset_, size_);
    }

    friend bool operator==(const Bytes& a, const Bytes& b) {
        return a.size_ == b.size_ &&
               (a.size_ == 0 || std::memcmp(a.data(), b.data(), a.size_) == 0);
    }

private:
    QByteArray owner_;
    qsizetype offset_ = 0;
    qsizetype size_ = 0;
    std::shared_ptr<const void> keepAlive_;
};

}  // namespace velto::channel
