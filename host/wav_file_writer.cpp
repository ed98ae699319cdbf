#include "host/wav_file_writer.h"

#include <algorithm>

#include <QtEndian>

namespace velto::host {
namespace {

// Bytes the RIFF size counts besides the format record and the data: "WAVE", "fmt ", F, "data", D.
constexpr uint64_t kRiffOverhead = 20;

QByteArray littleEndian32(uint32_t value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The most data bytes, in whole frames, whose RIFF size (plus the pad byte that an odd-sized
// chunk needs) stays within sizeFieldMax.
uint64_t dataCapacity(uint64_t sizeFieldMax, uint32_t formatSize, uint16_t blockAlign) {
    const uint64_t reserved = kRiffOverhead + formatSize + blockAlign % 2;
    if (sizeFieldMax <= reserved) return 0;
    return (sizeFieldMax - reserved) / blockAlign * blockAlign;
}

}  // namespace

WavFileWriter::WavFileWriter(uint64_t sizeFieldMax) : sizeFieldMax_(sizeFieldMax) {}

WavFileWriter::~WavFileWriter() {
    if (isOpen()) finish();
}

bool WavFileWriter::open(const QString& path, const QByteArray& formatRecord, uint16_t blockAlign) {
    if (isOpen() || blockAlign == 0) return false;
    file_.setFileName(path);
    // Unbuffered, so a failed write is seen at once and D counts only bytes that reached the file.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        return false;
    }
    if (!writeHeader(formatRecord)) {
        file_.remove();
        return false;
    }
    formatSize_ = static_cast<uint32_t>(formatRecord.size());
    blockAlign_ = blockAlign;
    dataCapacity_ = dataCapacity(sizeFieldMax_, formatSize_, blockAlign);
    dataSize_ = 0;
    accepting_ = true;
    return true;
}

bool WavFileWriter::writeHeader(const QByteArray& formatRecord) {
    QByteArray header;
    header += "RIFF" + littleEndian32(0) + "WAVEfmt ";
    header += littleEndian32(static_cast<uint32_t>(formatRecord.size())) + formatRecord;
    header += "data" + littleEndian32(0);
    return file_.write(header) == header.size();
}

bool WavFileWriter::append(const char* data, size_t size) {
    if (!accepting_) return false;
    const auto fitting = static_cast<qint64>(std::min<uint64_t>(size, dataCapacity_ - dataSize_));
    const qint64 written = file_.write(data, fitting);
    if (written > 0) dataSize_ += static_cast<uint64_t>(written);
    accepting_ = written == fitting && static_cast<size_t>(fitting) == size;
    return accepting_;
}

bool WavFileWriter::appendSilence(size_t size) {
    if (static_cast<size_t>(zeros_.size()) < size) zeros_.fill('\0', static_cast<qsizetype>(size));
    return append(zeros_.constData(), size);
}

bool WavFileWriter::finish() {
    if (!isOpen()) return false;
    accepting_ = false;
    // A failed write may have left part of a frame; the data chunk ends at the last whole one.
    dataSize_ -= dataSize_ % blockAlign_;
    const uint64_t pad = dataSize_ % 2;
    const auto end = static_cast<qint64>(dataOffset() + dataSize_);
    bool ok = file_.resize(end) && file_.seek(end);
    if (ok && pad != 0) ok = file_.write("\0", 1) == 1;
    ok = ok && writeSizeAt(4, kRiffOverhead + formatSize_ + dataSize_ + pad);
    ok = ok && writeSizeAt(24 + formatSize_, dataSize_);
    file_.close();
    return ok;
}

bool WavFileWriter::writeSizeAt(qint64 offset, uint64_t value) {
    const QByteArray field = littleEndian32(static_cast<uint32_t>(value));
    return file_.seek(offset) && file_.write(field) == field.size();
}

}  // namespace velto::host
