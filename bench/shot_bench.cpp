// A 3840 × 2160 shot: building it from the reply, decodeBgra, a full-frame crop (handed out
// shared) and a crop one pixel smaller on each side (copied row by row into a fresh buffer).
#include "services/image_decoder.h"
#include "services/shot.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace velto;
using Clock = std::chrono::steady_clock;
constexpr int width = 3840, height = 2160, runs = 15;

template <typename F>
double medianMs(F&& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

channel::Value captureReply() {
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
    const double build = medianMs([&] { Shot s(reply); });
    const Shot shot(reply);
    const double decode = medianMs([&] {
        const QImage image = QCoro::waitFor(decodeBgra(shot.pixels(), width, height));
        if (image.constBits() != shot.pixels().data()) std::abort();
    });
    const double full = medianMs([&] { shot.crop(QRectF(0, 0, width, height)); });
    const double copied = medianMs([&] { shot.crop(QRectF(1, 1, width - 2, height - 2)); });
    const double memcpyMs = medianMs([&] {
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
