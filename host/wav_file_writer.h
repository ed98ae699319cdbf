#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

namespace velto::host {

// Writes one WAV file: "RIFF" and its size, "WAVEfmt ", the size F and bytes of a format record,
// then "data", its size D and the sample frames. Both sizes are written as 0 first and set by
// finish(). They are 32-bit fields, so the data stops growing at the last whole frame that keeps
// the RIFF size (20 + F + D) within the limit; the file stays valid when that happens.
// Standard C++ only: every platform's sound recorder shares it.
class WavFileWriter {
public:
    static constexpr uint64_t kSizeFieldMax = 0xFFFFFFFFu;

    // sizeFieldMax is the largest RIFF size allowed; tests lower it to reach the limit cheaply.
    explicit WavFileWriter(uint64_t sizeFieldMax = kSizeFieldMax);
    // Completes a file still open.
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates or replaces the file at path and writes the header with both sizes 0. On failure
    // no file is left behind.
    bool open(const std::filesystem::path& path, std::string_view formatRecord,
              uint16_t blockAlign);
    // Appends whole sample frames. False once the file is full or a write failed: the frames that
    // fitted are kept and nothing more is taken.
    bool append(const char* data, size_t size);
    // Appends size bytes of zeros, the samples of silence in every linear format.
    bool appendSilence(size_t size);
    // Sets both sizes and closes the file; false if it could not be completed.
    bool finish();

    bool isOpen() const { return file_ != nullptr; }
    // D: the sample bytes written so far.
    uint64_t dataSize() const { return dataSize_; }

private:
    bool writeHeader(std::string_view formatRecord);
    bool writeSizeAt(uint64_t offset, uint64_t value);
    bool writeAt(uint64_t offset, const void* data, size_t size);
    uint64_t dataOffset() const { return 28 + formatSize_; }

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    const uint64_t sizeFieldMax_;
    uint64_t dataCapacity_ = 0;
    uint64_t dataSize_ = 0;
    uint32_t formatSize_ = 0;
    uint16_t blockAlign_ = 1;
    bool accepting_ = false;
    // Reused for every stretch of silence; grows to the longest one.
    std::vector<char> zeros_;
};

}  // namespace velto::host
