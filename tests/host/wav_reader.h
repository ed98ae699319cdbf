#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace velto::host::test {

// What a test needs to know of a WAV file: its two size fields against the real sizes, and the
// format of its samples.
struct WavContents {
    qint64 fileSize = 0;
    uint32_t riffSize = 0;
    uint16_t formatTag = 0;
    // The encoding tag inside the sub-format GUID of an extensible record, else formatTag.
    uint16_t encoding = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    qint64 dataOffset = 0;
    uint32_t dataSize = 0;
    QByteArray data;

    // Both size fields agree with the bytes in the file (allowing the pad byte of an odd chunk).
    bool sizesConsistent() const;
    double seconds() const;
    // The first channel of every frame, scaled to [-1, 1]; PCM 16/32-bit and 32-bit float only.
    std::vector<float> firstChannel() const;
};

// Empty when the file is missing or its RIFF/fmt/data layout does not hold together.
std::optional<WavContents> readWav(const QString& path);

}  // namespace velto::host::test
