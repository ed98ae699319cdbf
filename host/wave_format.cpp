/*
 * Serialises a WaveFormat into the bytes a WAV format chunk holds, by appending one field after
 * another with no padding, so the order of the calls is itself the layout.
 */
#include "host/wave_format.h"

#include <QtEndian>

namespace velto::host {
namespace {

constexpr uint16_t kExtensibleTag = 0xFFFE;
constexpr uint16_t kExtensibleExtraSize = 22;
// The GUID of every sub-format after its first two bytes, which hold the encoding's tag.
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The width written follows T, so each argument must already have its field's exact type: a
// uint16_t gives 2 bytes, while a plain int would give 4 and shift every field after it.
template <class T>
void appendLittleEndian(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

}  // namespace

QByteArray WaveFormat::extensibleRecord() const {
    QByteArray record;
    appendLittleEndian(record, kExtensibleTag);
    appendLittleEndian(record, channels);
    appendLittleEndian(record, sampleRate);
    // Bytes per second: at 48000 frames of 8 bytes this is 384000.
    appendLittleEndian(record, sampleRate * blockAlign());
    appendLittleEndian(record, blockAlign());
    appendLittleEndian(record, containerBits);
    appendLittleEndian(record, kExtensibleExtraSize);
    appendLittleEndian(record, validBits);
    appendLittleEndian(record, channelMask);
    appendLittleEndian(record, static_cast<uint16_t>(encoding));
    record.append(reinterpret_cast<const char*>(kSubFormatTail), sizeof(kSubFormatTail));
    return record;
}

}  // namespace velto::host
