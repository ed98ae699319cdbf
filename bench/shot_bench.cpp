// A 3840 × 2160 shot: building it from the reply, decodeBgra, a full-frame crop (handed out
// shared) and a crop one pixel smaller on each side (copied row by row into a fresh buffer).
#include "services/image_decoder.h"
#include "services/shot.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <vector>

#include "median_time.h"

namespace {

using namespace velto;
constexpr int width = 3840, height = 2160, runs = 15;

channel::Value captureReply() {
    // Writing a fill value touches all 33,177,600 bytes, so no measurement below is the first to
    // use these pages.
    QByteArray pixels(qsizetype(width) * height * 4, '\x7f');
    return channel::Map{{"x", 0},
                        {"y", 0},
                        {"w", width},
                        {"h", height},
                        {"scale", 1},
                        {"cx", 10},
                        {"cy", 10},
                        {"pixels", channel::Bytes(pixels)},
                        {"windows", channel::List{0, 0, 800, 600}}};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const channel::Value reply = captureReply();
    // The Shot is also destroyed inside the lambda, so the time covers construction and release.
    const double build = velto::bench::medianMs(runs, [&] { Shot s(reply); });
    const Shot shot(reply);
    const double decode = velto::bench::medianMs(runs, [&] {
        const QImage image = QCoro::waitFor(decodeBgra(shot.pixels(), width, height));
        // Compares addresses, not contents: a decoder that copied the pixels would return another
        // pointer and end the run, so the time printed as shared is known to be for a shared
        // buffer.
        if (image.constBits() != shot.pixels().data()) std::abort();
    });
    const double full =
        velto::bench::medianMs(runs, [&] { shot.crop(QRectF(0, 0, width, height)); });
    // Starting at 1, 1 and losing 2 in each dimension trims one pixel from every side, leaving
    // 3838 × 2158.
    const double copied =
        velto::bench::medianMs(runs, [&] { shot.crop(QRectF(1, 1, width - 2, height - 2)); });
    const double memcpyMs = velto::bench::medianMs(runs, [&] {
        // Allocated inside the timing and left unfilled, so this counts one allocation and one
        // pass of writes, a yardstick for the copying crop.
        QByteArray out(shot.pixels().size(), Qt::Uninitialized);
        std::memcpy(out.data(), shot.pixels().data(), size_t(out.size()));
    });
    std::printf("3840 x 2160 shot (%.1f MB)\n", shot.pixels().size() / 1e6);
    std::printf("Shot from reply            %8.3f ms\n", build);
    std::printf("decodeBgra (shared)        %8.3f ms\n", decode);
    std::printf("crop, full frame (shared)  %8.3f ms\n", full);
    std::printf("crop, 3838 x 2158 (copy)   %8.3f ms\n", copied);
    std::printf("memcpy into a new buffer   %8.3f ms\n", memcpyMs);
    return 0;
}
