#include "services/text_bands.h"

#include <cstdlib>
#include <optional>

namespace velto {
namespace {

constexpr int minBand = 64;
constexpr int quietRun = 3;
// A change of grey between neighbours larger than this is an edge, as the strokes of text make.
constexpr int edgeStep = 40;

// Rows with no more edges than a few borders of panels would make.
std::vector<bool> quietRows(const QImage& grey) {
    const int w = grey.width();
    const int allowed = 4 + w / 256;
    std::vector<bool> quiet(size_t(grey.height()));
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        int edges = 0;
        for (int x = 1; x < w && edges <= allowed; ++x)
            edges += std::abs(int(row[x]) - int(row[x - 1])) > edgeStep;
        quiet[size_t(y)] = edges <= allowed;
    }
    return quiet;
}

// The middle rows of the runs of quiet rows long enough to cut through.
std::vector<int> cutCandidates(const std::vector<bool>& quiet) {
    std::vector<int> cuts;
    const int h = int(quiet.size());
    for (int y = 0; y < h;) {
        if (!quiet[size_t(y)]) {
            ++y;
            continue;
        }
        int end = y;
        while (end < h && quiet[size_t(end)]) ++end;
        if (end - y >= quietRun) cuts.push_back((y + end) / 2);
        y = end;
    }
    return cuts;
}

std::optional<int> nearestCut(const std::vector<int>& candidates, int target, int from, int to) {
    std::optional<int> best;
    for (int c : candidates)
        if (c >= from && c <= to && (!best || std::abs(c - target) < std::abs(*best - target)))
            best = c;
    return best;
}

}  // namespace

std::vector<QRect> textBands(const QImage& grey, int count) {
    const int w = grey.width(), h = grey.height();
    if (count <= 1 || h < 2 * minBand || grey.format() != QImage::Format_Grayscale8)
        return {grey.rect()};
    const std::vector<int> candidates = cutCandidates(quietRows(grey));
    std::vector<QRect> bands;
    int top = 0;
    for (int k = 1; k < count; ++k) {
        const auto cut = nearestCut(candidates, k * h / count, top + minBand, h - minBand);
        if (!cut) continue;
        bands.emplace_back(0, top, w, *cut - top);
        top = *cut;
    }
    bands.emplace_back(0, top, w, h - top);
    return bands;
}

}  // namespace velto
