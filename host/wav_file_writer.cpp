#include "host/wav_file_writer.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace velto::host {
namespace {

// Bytes the RIFF size counts besides the format record and the data: "WAVE", "fmt ", F, "data", D.
constexpr uint64_t kRiffOverhead = 20;

std::string littleEndian32(uint64_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char(uint8_t(value >> (8 * i)));
    return bytes;
}

// The most data bytes, in whole frames, whose RIFF size (plus the pad byte that an odd-sized
// chunk needs) stays within sizeFieldMax.
uint64_t dataCapacity(uint64_t sizeFieldMax, uint32_t formatSize, uint16_t blockAlign) {
    const uint64_t reserved = kRiffOverhead + formatSize + blockAlign % 2;
    if (sizeFieldMax <= reserved) return 0;
    return (sizeFieldMax - reserved) / blockAlign * blockAlign;
}

std::FILE* openForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"w+b");
#else
    return std::fopen(path.c_str(), "w+b");
#endif
}

bool seekTo(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

}  // namespace

WavFileWriter::WavFileWriter(uint64_t sizeFieldMax) : sizeFieldMax_(sizeFieldMax) {}

WavFileWriter::~WavFileWriter() {
    if (isOpen()) finish();
}

bool WavFileWriter::open(const std::filesystem::path& path, std::string_view formatRecord,
                         uint16_t blockAlign) {
    if (isOpen() || blockAlign == 0) return false;
    file_ = openForWriting(path);
    if (!file_) return false;
    // Unbuffered, so a failed write is seen at once and D counts only bytes that reached the file.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    path_ = path;
    if (!writeHeader(formatRecord)) {
        std::fclose(file_);
        file_ = nullptr;
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        return false;
    }
    formatSize_ = static_cast<uint32_t>(formatRecord.size());
    blockAlign_ = blockAlign;
    dataCapacity_ = dataCapacity(sizeFieldMax_, formatSize_, blockAlign);
    dataSize_ = 0;
    accepting_ = true;
    return true;
}

bool WavFileWriter::writeHeader(std::string_view formatRecord) {
    std::string header = "RIFF" + littleEndian32(0) + "WAVEfmt ";
    header += littleEndian32(formatRecord.size());
    header += formatRecord;
    header += "data" + littleEndian32(0);
    return std::fwrite(header.data(), 1, header.size(), file_) == header.size();
}

bool WavFileWriter::append(const char* data, size_t size) {
    if (!accepting_) return false;
    const auto fitting = static_cast<size_t>(std::min<uint64_t>(size, dataCapacity_ - dataSize_));
    const size_t written = fitting == 0 ? 0 : std::fwrite(data, 1, fitting, file_);
    dataSize_ += written;
    accepting_ = written == fitting && fitting == size;
    return accepting_;
}

bool WavFileWriter::appendSilence(size_t size) {
    if (zeros_.size() < size) zeros_.assign(size, '\0');
    return append(zeros_.data(), size);
}

bool WavFileWriter::finish() {
    if (!isOpen()) return false;
    accepting_ = false;
    // A failed write may have left part of a frame; the data chunk ends at the last whole one.
    dataSize_ -= dataSize_ % blockAlign_;
    const uint64_t pad = dataSize_ % 2;
    const uint64_t end = dataOffset() + dataSize_;
    bool ok = pad == 0 || writeAt(end, "\0", 1);
    ok = ok && writeSizeAt(4, kRiffOverhead + formatSize_ + dataSize_ + pad);
    ok = ok && writeSizeAt(24 + formatSize_, dataSize_);
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    // Bytes of a partial frame beyond the chunk's end go.
    std::error_code error;
    if (std::filesystem::file_size(path_, error) > end + pad && !error) {
        std::filesystem::resize_file(path_, end + pad, error);
    }
    return ok && !error;
}

bool WavFileWriter::writeSizeAt(uint64_t offset, uint64_t value) {
    const std::string field = littleEndian32(value);
    return writeAt(offset, field.data(), field.size());
}

bool WavFileWriter::writeAt(uint64_t offset, const void* data, size_t size) {
    return seekTo(file_, offset) && std::fwrite(data, 1, size, file_) == size;
}

}  // namespace velto::host
