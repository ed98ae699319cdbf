// The redaction's mosaic and the two tools that make marks of their own: redaction and steps.
#include "ui/editor/redaction.h"
#include "ui/editor/editor_session.h"
#include "ui/editor/flatten.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velto::editor {
namespace {

// Pixels that differ from their neighbours, as text does: a pattern no block is uniform in.
QImage busy(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) * 5 % 256));
    return image;
}

void drag(EditorSession& s, QPointF from, QPointF to) {
    s.down(from);
    s.move(to);
    s.up();
}

template <typename T>
const T* last(const EditorSession& s) {
    if (s.current().annots.empty()) return nullptr;
    return dynamic_cast<const T*>(s.current().annots.back().get());
}

class MosaicBlocks : public testing::TestWithParam<int> {};

// Every block is one colour, near its average, and equals no pixel it hides.
TEST_P(MosaicBlocks, HideEveryPixelOfTheirBlock) {
    const int block = GetParam();
    const QImage region = busy(70, 45);  // partial blocks at the right and the bottom
    const QImage out = mosaicOf(region, block, 42);
    ASSERT_EQ(out.size(), region.size());
    for (int by = 0; by < region.height(); by += block)
        for (int bx = 0; bx < region.width(); bx += block) {
            const QRect area = QRect(bx, by, block, block) & region.rect();
            const QRgb colour = out.pixel(bx, by);
            long sum[3] = {0, 0, 0};
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    ASSERT_EQ(out.pixel(x, y), colour) << x << "," << y;
                    ASSERT_NE(region.pixel(x, y), colour) << x << "," << y;
                    const QRgb c = region.pixel(x, y);
                    sum[0] += qRed(c), sum[1] += qGreen(c), sum[2] += qBlue(c);
                }
            const long n = long(area.width()) * area.height();
            EXPECT_LE(std::abs(qRed(colour) - sum[0] / n), 13);
            EXPECT_LE(std::abs(qGreen(colour) - sum[1] / n), 13);
            EXPECT_LE(std::abs(qBlue(colour) - sum[2] / n), 13);
        }
}

INSTANTIATE_TEST_SUITE_P(Redaction, MosaicBlocks, testing::ValuesIn(redactBlocks));

TEST(Redaction, OffsetsDifferFromBlockToBlockAndFromSeedToSeed) {
    QImage grey(48, 12, QImage::Format_ARGB32_Premultiplied);
    grey.fill(0xFF808080);
    const QImage a = mosaicOf(grey, 12, 1), b = mosaicOf(grey, 12, 2);
    EXPECT_NE(a.pixel(0, 0), 0xFF808080u);  // even a block of one colour is moved
    EXPECT_FALSE(a.pixel(0, 0) == a.pixel(12, 0) && a.pixel(12, 0) == a.pixel(24, 0) &&
                 a.pixel(24, 0) == a.pixel(36, 0));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, mosaicOf(grey, 12, 1));
    QImage clear(12, 12, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EXPECT_EQ(mosaicOf(clear, 12, 1).pixel(3, 3), 0u);  // nothing to hide, nothing added
}

// What the file gets: the blocks of the redaction with the box drawn before it under them.
TEST(Redaction, FlattenedPictureHoldsTheMosaicOfWhatWasDrawnBefore) {
    EditorSession s(busy(120, 80));
    s.selectColor(0xFF111111);
    drag(s, {10, 10}, {60, 60});  // a pen line
    s.selectTool(Tool::redact);
    s.selectWidth(0);
    drag(s, {4.6, 5.2}, {80.3, 70});
    const Redact* r = last<Redact>(s);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rect, QRect(4, 5, 77, 65));  // widened to whole pixels
    EXPECT_EQ(r->width, 12);
    const Step before{s.current().image, {s.current().annots.front()}};
    const QImage under = render(before), file = imageOf(rgba(s.current()));
    const QImage expected = file.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = r->rect.top(); y <= r->rect.bottom(); ++y)
        for (int x = r->rect.left(); x <= r->rect.right(); ++x) {
            ASSERT_EQ(expected.pixel(x, y), r->mosaic.pixel(x - 4, y - 5));
            ASSERT_NE(expected.pixel(x, y), under.pixel(x, y));
        }
    EXPECT_EQ(expected.pixel(100, 75), s.current().image.pixel(100, 75));  // outside: untouched
    // The near-black line drawn before darkens a block it crosses diagonally, beyond any offset.
    const QRect crossed(4 + 12, 5 + 12, 12, 12);
    int plain = 0;
    for (int y = crossed.top(); y <= crossed.bottom(); ++y)
        for (int x = crossed.left(); x <= crossed.right(); ++x) {
            const QRgb c = s.current().image.pixel(x, y);
            plain += qRed(c) + qGreen(c) + qBlue(c);
        }
    const QRgb block = r->mosaic.pixel(12, 12);
    EXPECT_LT((qRed(block) + qGreen(block) + qBlue(block)) * 144, plain - 144 * 100);
}

TEST(Redaction, WidthsPickTheBlockAndTinyDragsAreDropped) {
    EditorSession s(busy(200, 200));
    s.selectTool(Tool::redact);
    for (int i = 0; i < 3; ++i) {
        s.selectWidth(i);
        drag(s, {0, 0}, {100, 100});
        ASSERT_NE(last<Redact>(s), nullptr);
        const QImage& m = last<Redact>(s)->mosaic;
        const int block = redactBlocks[size_t(i)];
        EXPECT_EQ(m.pixel(0, 0), m.pixel(block - 1, block - 1));
        EXPECT_NE(m.pixel(0, 0), m.pixel(block, block));
    }
    const int steps = s.history().size();
    drag(s, {50, 50}, {52, 90});      // 2 pixels wide
    drag(s, {-30, -30}, {-10, -10});  // beside the picture: held on its corner
    EXPECT_EQ(s.history().size(), steps);
    s.undo();
    s.redo();
    EXPECT_EQ(last<Redact>(s)->rect, QRect(0, 0, 100, 100));
}

TEST(Steps, NumbersFollowCreationAcrossUndoRedoAndCrop) {
    EditorSession s(busy(300, 200));
    s.selectTool(Tool::steps);
    s.tap({20, 20});
    s.tap({60, 20});
    drag(s, {100, 20}, {120, 40});  // dragged into place
    ASSERT_NE(last<StepMark>(s), nullptr);
    EXPECT_EQ(last<StepMark>(s)->number, 3);
    EXPECT_EQ(last<StepMark>(s)->center, QPointF(120, 40));
    EXPECT_EQ(last<StepMark>(s)->width, 32);
    s.undo();
    EXPECT_EQ(s.nextStepNumber(), 3);
    s.redo();
    EXPECT_EQ(last<StepMark>(s)->number, 3);
    s.selectTool(Tool::crop);
    drag(s, {0, 0}, {200, 150});
    ASSERT_TRUE(s.applyCrop());
    s.selectTool(Tool::steps);
    s.selectWidth(2);
    s.tap({500, 10});  // held on the picture
    EXPECT_EQ(last<StepMark>(s)->number, 4);
    EXPECT_EQ(last<StepMark>(s)->center, QPointF(200, 10));
    EXPECT_EQ(last<StepMark>(s)->width, 44);
}

// The disc has the diameter of the width; its number is black on a light colour, white on a
// dark one, and centred.
TEST(Steps, DiscAndNumberFollowTheColour) {
    struct Case {
        QRgb colour;
        QRgb ink;
    };
    for (const Case c : {Case{0xFFFFB300, 0xFF000000}, Case{0xFFFFFFFF, 0xFF000000},
                         Case{0xFF2F6BFF, 0xFFFFFFFF}, Case{0xFFE53935, 0xFFFFFFFF}}) {
        QImage white(60, 60, QImage::Format_ARGB32_Premultiplied);
        white.fill(0xFF7F7F7F);
        const QImage out =
            render(Step{white, {std::make_shared<StepMark>(c.colour, 44, QPointF(30, 30), 8)}});
        EXPECT_EQ(out.pixel(30 - 20, 30), c.colour);
        EXPECT_EQ(out.pixel(30 + 20, 30), c.colour);
        EXPECT_EQ(out.pixel(30, 30 - 23), 0xFF7F7F7Fu);
        int ink = 0, left = 60, right = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if (out.pixel(x, y) == c.ink) {
                    ++ink;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GT(ink, 30) << std::hex << c.colour;
        EXPECT_LE(std::abs((left + right) - 60), 2) << std::hex << c.colour;
    }
}

}  // namespace
}  // namespace velto::editor
