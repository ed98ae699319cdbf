/*
 * Builds a fixed set of wire-format byte arrays: ordinary calls and replies first, then extreme
 * lists that probe the decoder's limits. The ordinary ones are encoded as messages and flattened
 * together, while the extremes are added directly as bare values or raw bytes. The result is the
 * same on every call.
 */
#include "seed_messages.h"

#include "codec.h"

namespace velto::channel {

std::vector<QByteArray> seedMessages() {
    // 8 × 4 pixels at four bytes each make 128 bytes, which agrees with the w and h sent beside
    // them in the capture reply and in saveImage.
    const Bytes pixels(QByteArray(8 * 4 * 4, '\x7f'));
    const Value captureReply =
        Map{{"x", -1920}, {"y", 0},           {"w", 8},
            {"h", 4},     {"scale", 1.5},     {"cx", 3},
            {"cy", 2},    {"pixels", pixels}, {"windows", List{0, 0, 8, 4, 1, 1, 5, 3}}};
    // The arguments vary in type on purpose-relevant points: int64_t(-1) is a 64-bit value next to
    // a plain int, and the é in the path takes two bytes in UTF-8, so its byte length differs from
    // its character count.
    const std::vector<Message> messages{
        encodeCall({"capture", {}}),
        encodeCall(
            {"cover", Map{{"x", 0}, {"y", 0}, {"w", 1920}, {"h", 1080}, {"activate", true}}}),
        encodeCall({"hotkeys", Map{{"keys", List{1, 6, 65, 2, 6, 69, 3, 0, 44}}}}),
        encodeCall({"saveImage", Map{{"pixels", pixels},
                                     {"w", 8},
                                     {"h", 4},
                                     {"rgba", false},
                                     {"path", "/home/é/Captures VELTO/Capture.png"},
                                     {"jpg", false}}}),
        encodeCall({"loopbackStart", Map{{"path", "/tmp/rec/sys.wav"}}}),
        encodeCall({"outputIndex", Map{{"x", int64_t(-1)}, {"y", 0}}}),
        encodeCall({"hotkey", 2}),
        encodeReply(Reply::success(captureReply)),
        encodeReply(Reply::success(Map{{"pictures", "/home/u/Images"}, {"videos", ""}})),
        encodeReply(Reply::success(List{true, false, true})),
        encodeReply(Reply::success({})),
        encodeReply(Reply::error("e", "message")),
        encodeReply(Reply::notImplemented()),
    };
    std::vector<QByteArray> wires;
    for (const Message& m : messages) wires.push_back(m.flatten());
    // As deep as the decoder accepts, so that mutations cross the limit both ways.
    Value deep = List{};
    // The empty list is already one level, so 63 wraps give 64 nested lists.
    for (int level = 0; level < 63; ++level) deep = List{deep};
    wires.push_back(encodeValue(deep).flatten());
    // A list whose count claims every byte after it, and a long one whose count a mutation
    // can inflate.
    wires.push_back(QByteArray::fromHex("0c0a") + QByteArray(10, char(0)));
    // Parentheses select 300 copies of an empty Value; braces would make a list of two elements,
    // 300 and an empty one.
    wires.push_back(encodeValue(List(300, Value{})).flatten());
    return wires;
}

}  // namespace velto::channel
