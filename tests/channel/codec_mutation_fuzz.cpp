// Feeds mutated real messages to every decoder for a bounded time. Under the sanitizer build any
// out-of-bounds read or undefined behaviour aborts the run; a decoder may only succeed or throw
// DecodeError. Decoded values must encode and decode back to the same bytes, and a message cut
// into parts must decode as it does in one piece.
#include "codec.h"
#include "seed_messages.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

namespace {

using namespace velto::channel;

QByteArray mutate(QByteArray m, std::mt19937_64& rng) {
    const int edits = 1 + int(rng() % 4);
    for (int i = 0; i < edits; ++i) {
        const qsizetype pos = m.isEmpty() ? 0 : qsizetype(rng() % m.size());
        switch (rng() % 6) {
            case 0:
                if (!m.isEmpty()) m[pos] = char(rng());
                break;
            case 1:
                if (!m.isEmpty()) m[pos] = char(m[pos] ^ (1 << (rng() % 8)));
                break;
            case 2:
                m.truncate(pos);
                break;
            case 3:
                m.insert(pos, char(rng()));
                break;
            case 4:
                if (!m.isEmpty()) m.remove(pos, 1 + qsizetype(rng() % 8));
                break;
            case 5:
                m.insert(pos, QByteArray::fromHex("ffffffff0f"));
                break;
        }
    }
    return m;
}

// The value's wire form, or nothing when the message does not decode.
std::optional<QByteArray> reencoded(const Message& m) {
    try {
        return encodeValue(decodeValue(m)).flatten();
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

Message cut(const QByteArray& m, std::mt19937_64& rng) {
    const qsizetype a = qsizetype(rng() % (m.size() + 1));
    const qsizetype b = a + qsizetype(rng() % (m.size() - a + 1));
    Message parts;
    parts.append(Bytes(m.left(a)));
    parts.append(Bytes(m.mid(a, b - a)));
    parts.append(Bytes(m.mid(b)));
    return parts;
}

void check(const QByteArray& m, std::mt19937_64& rng, long& accepted) {
    const auto once = reencoded(m);
    if (once) {
        ++accepted;
        // Compared as bytes: a NaN never equals itself as a value.
        if (reencoded(*once) != once) {
            std::fprintf(stderr, "re-encoding changed a value: %s\n", m.toHex().constData());
            std::abort();
        }
    }
    if (reencoded(cut(m, rng)) != once) {
        std::fprintf(stderr, "a cut message decoded differently: %s\n", m.toHex().constData());
        std::abort();
    }
    try {
        decodeCall(m);
        ++accepted;
    } catch (const DecodeError&) {
    }
    try {
        decodeReply(m);
        ++accepted;
    } catch (const DecodeError&) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const auto seeds = seedMessages();
    std::mt19937_64 rng(std::random_device{}());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long runs = 0, accepted = 0;
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 256; ++i, ++runs) {
            QByteArray m = seeds[rng() % seeds.size()];
            for (int depth = int(rng() % 3); depth >= 0; --depth) m = mutate(m, rng);
            check(m, rng, accepted);
        }
    }
    std::printf("codec mutation fuzz: %ld inputs in %d s, %ld decodes accepted, no faults\n", runs,
                seconds, accepted);
    return 0;
}
