#include "services/text_bands.h"

#include <cstdlib>
#include <numeric>
#include <optional>

namespace velto {
namespace {

constexpr int minBand = 64;
constexpr int quietRun = 3;
// A change of grey between neighbours larger than this is an edge, as the strokes of text make.
constexpr int edgeStep = 40;

// The edges along each row: the strokes of text make them, so that their sum over some rows tells
// how much text those rows hold.
std::vector<int> rowEdges(const QImage& grey) {
    const int w = grey.width();
    std::vector<int> edges(size_t(grey.height()));
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        int n = 0;
        for (int x = 1; x < w; ++x) n += std::abs(int(row[x]) - int(row[x - 1])) > edgeStep;
        edges[size_t(y)] = n;
    }
    return edges;
}

// Rows with no more edges than a few borders of panels would make.
std::vector<bool> quietRows(const std::vector<int>& edges, int width) {
    const int allowed = 4 + width / 256;
    std::vector<bool> quiet(edges.size());
    for (size_t y = 0; y < edges.size(); ++y) quiet[y] = edges[y] <= allowed;
    return quiet;
}

// The rows where each k-th part of the text ends, k = 1 … count - 1: the slowest band sets the
// time of the whole, and the recognition's work follows the amount of text, not the height.
// Equal heights when there are no edges at all.
std::vector<int> equalShares(const std::vector<int>& edges, int count) {
    const qint64 total = std::accumulate(edges.begin(), edges.end(), qint64(0));
    const int h = int(edges.size());
    std::vector<int> ends;
    qint64 sum = 0;
    int y = 0;
    for (int k = 1; k < count; ++k) {
        if (total == 0) {
            ends.push_back(k * h / count);
            continue;
        }
        while (y < h && sum * count < total * k) sum += edges[size_t(y++)];
        ends.push_back(y);
    }
    return ends;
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
    const std::vector<int> edges = rowEdges(grey);
    const std::vector<int> candidates = cutCandidates(quietRows(edges, w));
    const std::vector<int> targets = equalShares(edges, count);
    std::vector<QRect> bands;
    int top = 0;
    for (int k = 1; k < count; ++k) {
        const auto cut = nearestCut(candidates, targets[size_t(k - 1)], top + minBand, h - minBand);
        if (!cut) continue;
        bands.emplace_back(0, top, w, *cut - top);
        top = *cut;
    }
    bands.emplace_back(0, top, w, h - top);
    return bands;
}

}  // namespace velto
