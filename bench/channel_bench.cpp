// Round trip of a 4K "capture" reply through encode and decode, against plain memcpy of the
// pixel bytes, and how many times the pixel bytes were copied.
#include "codec.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "median_time.h"

namespace {

using namespace velto::channel;

constexpr int width = 3840, height = 2160, runs = 15;

Value captureReply(const Bytes& pixels) {
    return Map{{"x", 0},      {"y", 0},           {"w", width},
               {"h", height}, {"scale", 1.0},     {"cx", 10},
               {"cy", 10},    {"pixels", pixels}, {"windows", List{0, 0, 800, 600}}};
}

bool inside(const uint8_t* p, const QByteArray& buffer) {
    const auto* b = reinterpret_cast<const uint8_t*>(buffer.constData());
    return p >= b && p < b + buffer.size();
}

}  // namespace

int main() {
    const qsizetype size = qsizetype(width) * height * 4;
    QByteArray source(size, '\x5a');
    const Bytes pixels(source);
    std::vector<char> warm(size);

    const double memcpyWarm =
        velto::bench::medianMs(runs, [&] { std::memcpy(warm.data(), source.constData(), size); });
    const double memcpyFresh = velto::bench::medianMs(runs, [&] {
        QByteArray fresh(size, Qt::Uninitialized);
        std::memcpy(fresh.data(), source.constData(), size);
    });

    int copies = 0;
    const double roundTrip = velto::bench::medianMs(runs, [&] {
        const Message message = encodeReply(Reply::success(captureReply(pixels)));
        const Reply back = decodeReply(message);
        const Bytes& got = *back.value.find("pixels")->asBytes();
        copies = inside(got.data(), source) ? 0 : 1;
    });

    std::printf("capture reply round trip, %dx%d BGRA (%.1f MB), median of %d:\n", width, height,
                size / 1e6, runs);
    std::printf("  encode + decode          %7.2f ms\n", roundTrip);
    std::printf("  memcpy into a new buffer %7.2f ms   ratio %.2f\n", memcpyFresh,
                roundTrip / memcpyFresh);
    std::printf("  memcpy into a warm buffer%7.2f ms   ratio %.2f\n", memcpyWarm,
                roundTrip / memcpyWarm);
    std::printf("  full copies of the pixel bytes: %d\n", copies);
    return 0;
}
