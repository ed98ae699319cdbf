/*
 * Reads a WAV file into WavContents so that tests can judge what a writer produced. It accepts one
 * layout: the format chunk first and the data chunk right after it. Sizes are kept as the header
 * states them, not corrected, and sizesConsistent compares them with the real file length.
 */
#include "tests/host/wav_reader.h"

#include <cstring>

#include <QFile>
#include <QtEndian>

namespace velto::host::test {
namespace {

constexpr uint16_t kExtensible = 0xFFFE;
constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;

// Neither this nor u32 checks bounds; callers make sure the bytes exist.
uint16_t u16(const QByteArray& bytes, qint64 at) {
    return qFromLittleEndian<uint16_t>(bytes.constData() + at);
}
uint32_t u32(const QByteArray& bytes, qint64 at) {
    return qFromLittleEndian<uint32_t>(bytes.constData() + at);
}

// Relies on readWav having checked for 44 bytes, since it reads the chunk size before any check of
// its own.
bool readFormat(const QByteArray& file, WavContents& wav) {
    const uint32_t formatSize = u32(file, 16);
    // The sum is done in 64 bits so that a huge stated size cannot wrap and pass.
    if (formatSize < 16 || file.size() < 28 + qint64(formatSize)) return false;
    wav.formatTag = u16(file, 20);
    wav.channels = u16(file, 22);
    wav.sampleRate = u32(file, 24);
    wav.blockAlign = u16(file, 32);
    wav.bitsPerSample = u16(file, 34);
    wav.encoding = wav.formatTag;
    // The record starts at byte 20 and its sub-format GUID 24 bytes later; the GUID's first two
    // bytes hold the actual encoding.
    if (wav.formatTag == kExtensible && formatSize >= 40) wav.encoding = u16(file, 20 + 24);
    wav.dataOffset = 28 + formatSize;
    return file.mid(20 + formatSize, 4) == "data";
}

// Scales PCM to -1 up to 1, so a 16-bit 16384 becomes 0.5. Other formats, such as 24-bit PCM, give
// 0.
float sampleAt(const char* at, uint16_t encoding, uint16_t bits) {
    if (encoding == kFloat && bits == 32) {
        float value;
        std::memcpy(&value, at, 4);
        return value;
    }
    if (encoding == kPcm && bits == 16) return qFromLittleEndian<int16_t>(at) / 32768.0f;
    if (encoding == kPcm && bits == 32) return float(qFromLittleEndian<int32_t>(at) / 2147483648.0);
    return 0.0f;
}

}  // namespace

bool WavContents::sizesConsistent() const {
    const qint64 dataEnd = dataOffset + dataSize;
    // An odd chunk is followed by a pad byte that dataSize leaves out: 99 data bytes after a 68
    // byte header make a file of 168.
    const qint64 pad = dataSize % 2;
    return qint64(riffSize) == fileSize - 8 && fileSize == dataEnd + pad;
}

double WavContents::seconds() const {
    if (blockAlign == 0 || sampleRate == 0) return 0.0;
    // The integer division drops an incomplete last frame.
    return double(dataSize / blockAlign) / sampleRate;
}

std::vector<float> WavContents::firstChannel() const {
    std::vector<float> samples;
    // A zero step would keep the loop below from ever ending.
    if (blockAlign == 0) return samples;
    for (qint64 at = 0; at + blockAlign <= data.size(); at += blockAlign) {
        samples.push_back(sampleAt(data.constData() + at, encoding, bitsPerSample));
    }
    return samples;
}

std::optional<WavContents> readWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt ") {
        return std::nullopt;
    }
    WavContents wav;
    wav.fileSize = bytes.size();
    wav.riffSize = u32(bytes, 4);
    if (!readFormat(bytes, wav)) return std::nullopt;
    wav.dataSize = u32(bytes, wav.dataOffset - 4);
    // mid stops at the end of the file, so data can be shorter than the stated dataSize.
    wav.data = bytes.mid(wav.dataOffset, wav.dataSize);
    return wav;
}

}  // namespace velto::host::test
