// Every decoder of channel bytes on one input: each may only succeed or throw DecodeError, and a
// decoded value must encode and decode back to the same bytes.
#include "codec.h"

#include <cstdint>
#include <cstdlib>

using namespace velto::channel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QByteArray once = encodeValue(decodeValue(bytes)).flatten();
        if (encodeValue(decodeValue(once)).flatten() != once) std::abort();
    } catch (const DecodeError&) {
    }
    try {
        decodeCall(bytes);
    } catch (const DecodeError&) {
    }
    try {
        decodeReply(bytes);
    } catch (const DecodeError&) {
    }
    return 0;
}
