// Pixel checks of the annotation painting, the flattening and the canvas on offscreen images.
#include "ui/editor/annot_painter.h"
#include "ui/editor/canvas_painter.h"
#include "ui/editor/flatten.h"
#include "ui/editor/redaction.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace velto::editor {
namespace {

constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb red = 0xFFE53935;

QImage picture(int w, int h, QRgb fill = white) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// A picture whose pixels tell their own position: red = x, green = y (both below 256).
QImage coordinates(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // qRgb sets alpha to 255, so a transparent pixel in a result cannot have come from this
    // picture.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 0));
    return image;
}

// Runs the annotations through render, the same call that flattens a finished step, so the tests
// below read output pixels and not painter state.
QImage flat(QImage image, std::initializer_list<AnnotPtr> annots) {
    return render(Step{std::move(image), AnnotList(annots)});
}

TEST(Rendering, OnePointStrokeIsADiscOfTheWidth) {
    const QImage out =
        flat(picture(40, 40), {std::make_shared<Stroke>(red, 11, QPointF(20, 20), false)});
    // Pixel centres sit at half positions and the radius is 5.5, so a sampled pixel has to lie
    // wholly inside or outside to be free of antialiasing. The nearest corner of pixel (24, 24) is
    // 5.66 from the centre, just out of reach.
    EXPECT_EQ(out.pixel(20, 20), red);
    EXPECT_EQ(out.pixel(24, 20), red);  // 4.5 from the centre
    EXPECT_EQ(out.pixel(20, 15), red);
    EXPECT_EQ(out.pixel(26, 20), white);  // 6.5 from the centre
    EXPECT_EQ(out.pixel(24, 24), white);  // a disc, not a square
}

TEST(Rendering, HighlighterCrossingItselfDoesNotDarken) {
    auto stroke = std::make_shared<Stroke>(highlighterColor(red), 19.2, QPointF(10, 50), true);
    // The last leg runs up x = 50 from y = 90 to y = 10 and meets the first leg at (50, 50). Only
    // the first leg covers (30, 50), which makes it the single-coat reference.
    stroke->points = {{10, 50}, {90, 50}, {90, 90}, {50, 90}, {50, 10}};
    const QImage once = flat(picture(100, 100), {stroke});
    EXPECT_NE(once.pixel(30, 50), white);
    EXPECT_EQ(once.pixel(50, 50), once.pixel(30, 50));  // where it crosses itself

    // Two separate strokes over each other do darken.
    auto second = std::make_shared<Stroke>(highlighterColor(red), 19.2, QPointF(50, 20), true);
    second->points.push_back({50, 80});
    const QImage twice = flat(picture(100, 100), {stroke, second});
    // Here the first stroke's last leg lies under the second stroke. Green is compared because the
    // white ground has it in full and red has little, so each coat lowers it.
    EXPECT_LT(qGreen(twice.pixel(50, 30)), qGreen(once.pixel(50, 30)));
}

TEST(Rendering, HighlighterEndsAreSquareAndPenEndsRound) {
    auto pen = std::make_shared<Stroke>(red, 11, QPointF(20, 20), false);
    pen->points.push_back({60, 20});
    // Plain red instead of highlighterColor keeps this stroke opaque, so its cap can be compared
    // with the exact colour.
    auto marker = std::make_shared<Stroke>(red, 11, QPointF(20, 20), true);
    marker->points.push_back({60, 20});
    // 5 pixels beyond the end and 4 to the side: inside a square cap, outside a round one.
    EXPECT_EQ(flat(picture(80, 40), {pen}).pixel(64, 24), white);
    // Half the width is 5.5, so a square cap reaches x = 65.5 and y = 25.5 and fills this pixel.
    // Its nearest corner is 5.66 from the line's end, outside a round cap.
    EXPECT_EQ(flat(picture(80, 40), {marker}).pixel(64, 24), red);
}

TEST(Rendering, ArrowHeadsFollowTheWidth) {
    for (double width : {3.0, 11.0}) {
        // For width 11 the head is 46.2 long and 25.41 to each side, so its base is at x = 173.8
        // and the first sample is (175, 82). Taking the length from arrowHeadLength ties the
        // painted head to that function; the fixed values at the end pin the function itself.
        const double h = arrowHeadLength(width);
        const double half = h * 0.55;
        const QImage out =
            flat(picture(240, 120),
                 {std::make_shared<Arrow>(red, width, QPointF(20, 60), QPointF(220, 60))});
        const double base = 220 - h;
        // Near the base corners, inside the head.
        EXPECT_EQ(out.pixel(int(base + 2), int(60 + half - 3)), red) << width;
        EXPECT_EQ(out.pixel(int(base + 2), int(60 - half + 3)), red) << width;
        // Just behind the base, beside the shaft: empty.
        EXPECT_EQ(out.pixel(int(base - 3), int(60 + half - 3)), white) << width;
        // Beyond the head's sides: empty.
        EXPECT_EQ(out.pixel(int(base + 2), int(60 + half + 3)), white) << width;
        EXPECT_EQ(out.pixel(100, 60), red) << width;
    }
    // The length is not simply proportional: 46.2 is 4.2 times 11, while 4.2 times 3 would give
    // 12.6 and not 14.
    EXPECT_DOUBLE_EQ(arrowHeadLength(3), 14);
    EXPECT_DOUBLE_EQ(arrowHeadLength(11), 46.2);
}

TEST(Rendering, ArrowShorterThanOnePixelDrawsNothing) {
    const QImage out = flat(picture(40, 40),
                            {std::make_shared<Arrow>(red, 11, QPointF(20, 20), QPointF(20.5, 20))});
    // Comparing whole pictures also catches a lone cap or a faint antialiased pixel.
    EXPECT_EQ(out, picture(40, 40));
}

TEST(Rendering, BoxCornersAreRoundedByTheWidth) {
    const QImage out =
        flat(picture(120, 120), {std::make_shared<Box>(red, 11, QRectF(20, 20, 80, 80))});
    // The outline is centred on the rectangle's edge: with width 11 the left side covers x from
    // 14.5 to 25.5. Pixel (16, 16) is therefore inside the band of a sharp corner, and only
    // rounding leaves it white.
    EXPECT_EQ(out.pixel(60, 20), red);
    EXPECT_EQ(out.pixel(20, 60), red);
    EXPECT_EQ(out.pixel(60, 60), white);
    EXPECT_EQ(out.pixel(16, 16), white);  // the sharp corner's outer tip is cut
}

TEST(Rendering, LabelHaloFollowsTheColoursLuminance) {
    const struct {
        QRgb color;
        QRgb halo;
    } cases[] = {{0xFFFFFFFF, 0x99000000}, {0xFFFFB300, 0x99000000}, {0xFFE53935, 0x99FFFFFF},
                 {0xFF1FA35B, 0x99FFFFFF}, {0xFF2F6BFF, 0x99FFFFFF}, {0xFF111111, 0x99FFFFFF}};
    // The halo is the opposite of the text, black behind light colours and white behind dark ones,
    // at alpha 0x99, which is 60 %. Amber and green bracket the point where it switches.
    for (const auto& c : cases) EXPECT_EQ(LabelShape::haloColor(c.color), c.halo) << c.color;
}

TEST(Rendering, LabelSitsBelowAndRightOfItsPositionWithAHalo) {
    const auto label = std::make_shared<Label>(red, 6, QPointF(10, 10), QStringLiteral("HH"));
    const QRectF box = label->shape->box();
    // The box starts 4 pixels in from the position on both axes. The halo may use that margin, but
    // nothing may be painted left of or above the position itself, as the loop below checks.
    EXPECT_EQ(box.topLeft(), QPointF(14, 14));
    EXPECT_DOUBLE_EQ(box.height(), 35 * 1.15);
    const QImage out = flat(picture(200, 80, 0xFF000000), {label});
    int coloured = 0, halo = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            if (p == red) ++coloured;
            // Equal red and green cannot come from the letters, whose red is far above their green
            // even when blended with black.
            if (qRed(p) > 0 && qRed(p) == qGreen(p)) ++halo;  // grey: the light halo on black
            if (p != 0xFF000000) {
                EXPECT_GE(x, 10) << x;
                EXPECT_GE(y, 10) << y;
            }
        }
    EXPECT_GT(coloured, 50);
    EXPECT_GT(halo, 50);
}

TEST(Rendering, RgbaIsPremultipliedTopDownWithoutGaps) {
    QImage image = picture(800, 600);
    image.setPixel(1, 0, red);
    image.setPixel(0, 1, 0);  // transparent
    const RgbaPixels px = rgba(Step{image, {}});
    // 800 * 600 * 4 bytes exactly, so no row carries padding and the second row starts at byte
    // 3200.
    ASSERT_EQ(px.bytes.size(), 1'920'000);
    EXPECT_EQ(px.width, 800);
    EXPECT_EQ(px.height, 600);
    const uint8_t* b = px.bytes.data();
    EXPECT_EQ((std::array<int, 4>{b[4], b[5], b[6], b[7]}),
              (std::array<int, 4>{0xE5, 0x39, 0x35, 255}));
    const uint8_t* row1 = b + 800 * 4;
    EXPECT_EQ((std::array<int, 4>{row1[0], row1[1], row1[2], row1[3]}),
              (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(Rendering, CropStartsAtItsUnroundedCornerAndBurnsAnnotationsIn) {
    const Step step{coordinates(250, 250),
                    {std::make_shared<Box>(red, 3, QRectF(110, 60, 100, 100))}};
    // The rectangle measures 200.5 by 199.5 and comes out as 201 by 200 pixels. Output pixel (0,
    // 0) has its centre at (100.75, 51.25) in the picture, which is inside source pixel (100, 51).
    const QImage out = cropPicture(step, QRectF(QPointF(100.25, 50.75), QPointF(300.75, 250.25)));
    EXPECT_EQ(out.size(), QSize(201, 200));
    EXPECT_EQ(out.pixel(0, 0), qRgb(100, 51, 0));
    EXPECT_EQ(out.pixel(20, 5), qRgb(120, 56, 0));
    EXPECT_EQ(out.pixel(10, 50), red);  // the box's left side, burnt in
    // Beyond the picture's right edge (x 250) the crop is transparent.
    EXPECT_EQ(qAlpha(out.pixel(148, 20)), 255);
    // Column 151 starts at 100.25 + 151 = 251.25, past the edge, while column 148 ends at 249.25,
    // still inside.
    EXPECT_EQ(qAlpha(out.pixel(151, 20)), 0);
}

TEST(Rendering, CropReachingLeftOfThePictureLeavesATransparentBand) {
    const QImage out = cropPicture(Step{picture(50, 50), {}}, QRectF(-10, 0, 30, 20));
    EXPECT_EQ(out.size(), QSize(30, 20));
    // The crop starts at x = -10, so columns 0 to 9 have no picture under them and column 10 shows
    // source column 0.
    EXPECT_EQ(qAlpha(out.pixel(9, 5)), 0);
    EXPECT_EQ(out.pixel(10, 5), white);
}

TEST(Rendering, ScreenAndOutputAgreeAtFactorOne) {
    auto stroke = std::make_shared<Stroke>(red, 6, QPointF(5, 5), false);
    stroke->points.insert(stroke->points.end(), {{40, 30}, {80, 10}, {120, 70}});
    const Step step{
        coordinates(160, 100),
        {stroke, std::make_shared<Arrow>(0xFF2F6BFF, 3, QPointF(10, 90), QPointF(150, 20)),
         std::make_shared<Box>(0xFF1FA35B, 11, QRectF(30, 30, 60, 40)),
         std::make_shared<Label>(0xFFFFFFFF, 3, QPointF(100, 60), QStringLiteral("Ok")),
         std::make_shared<StepMark>(0xFFFFB300, 24, QPointF(140, 80), 7),
         redactionOf(coordinates(160, 100), QRectF(3, 50, 40, 30), 12, 5)}};
    QImage screen(160, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the comparison below covers every pixel.
    screen.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&screen);
        CanvasCache cache;
        paintCanvas(p, CanvasScene{&step, nullptr, std::nullopt, {}, 1.0, 1.0}, cache);
    }
    // Exact equality with one annotation of each kind used here: a change to how one is painted
    // must reach both the canvas and the flattened output.
    EXPECT_EQ(screen, render(step));
}

TEST(Rendering, CanvasShadesOutsideTheCropAndKeepsItsFrameTwoPixelsWide) {
    const QRgb grey = 0xFF808080;
    const Step step{picture(200, 200, grey), {}};
    QImage screen(100, 100, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::transparent);
    {
        QPainter p(&screen);
        CanvasCache cache;
        // Half size: the frame is 4 picture pixels, 2 on screen.
        paintCanvas(p, CanvasScene{&step, nullptr, QRectF(40, 40, 120, 120), {}, 0.5, 1.0}, cache);
    }
    // 40 % of 0x80 (128) is 51, which is 0x33.
    EXPECT_EQ(screen.pixel(5, 5), qRgb(0x33, 0x33, 0x33));  // grey under 60 % black
    EXPECT_EQ(screen.pixel(30, 30), grey);                  // inside, off the thirds
    // The crop's left edge, picture x = 40, falls on screen x = 20, and the frame covers one pixel
    // on each side of it.
    EXPECT_EQ(screen.pixel(20, 50), white);                 // the frame
    EXPECT_EQ(screen.pixel(19, 50), white);
    EXPECT_NE(screen.pixel(17, 50), white);
    EXPECT_GT(qRed(screen.pixel(40, 30)), 0x80);  // a third line: 40 + 120 / 3 = 80 picture pixels
}

// A state that adds one annotation is drawn onto the kept layer; it must look the same as a
// state drawn from scratch, and undo must not keep the added annotation.
TEST(Rendering, KeptCanvasLayerMatchesAFreshOne) {
    const QImage image = coordinates(200, 160);
    const AnnotPtr box = std::make_shared<Box>(red, 6, QRectF(20, 20, 100, 80));
    const AnnotPtr arrow = std::make_shared<Arrow>(white, 3, QPointF(10, 150), QPointF(190, 10));
    // Both steps share the image and the same box object, so the second is the first plus one
    // annotation.
    const Step before{image, {box}, 1}, after{image, {box, arrow}, 2};
    auto frame = [](const Step& step, CanvasCache& cache) {
        QImage screen(100, 80, QImage::Format_ARGB32_Premultiplied);
        screen.fill(Qt::transparent);
        QPainter p(&screen);
        paintCanvas(p, CanvasScene{&step, nullptr, std::nullopt, {}, 0.5, 1.0}, cache);
        return screen;
    };
    CanvasCache kept, fresh, other;
    const QImage first = frame(before, kept);
    // The kept cache has already drawn the earlier step, while the fresh one starts here with the
    // later step.
    EXPECT_EQ(frame(after, kept), frame(after, fresh));
    EXPECT_EQ(frame(before, kept), first);
    // Proves that the arrow shows at this size; without it the comparisons above could pass with
    // the arrow missing.
    EXPECT_NE(frame(after, other), first);
}

TEST(Rendering, CanvasDrawsNothingOutsideThePicture) {
    const Step step{picture(50, 50), {std::make_shared<Box>(red, 11, QRectF(-20, -20, 100, 100))}};
    QImage screen(100, 100, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::transparent);
    {
        QPainter p(&screen);
        CanvasCache cache;
        // The offset puts the 50-pixel picture on screen columns 25 to 74, so 24 and 75 are its
        // nearest outside neighbours.
        paintCanvas(p, CanvasScene{&step, nullptr, std::nullopt, {25, 25}, 1.0, 1.0}, cache);
    }
    EXPECT_EQ(qAlpha(screen.pixel(24, 50)), 0);
    EXPECT_EQ(qAlpha(screen.pixel(75, 50)), 0);
    EXPECT_EQ(screen.pixel(25, 50), white);
}

}  // namespace
}  // namespace velto::editor
