// The overlay's rectangle maths: which drag a press starts, the window under the pointer, and
// where the size label and the confirm bar go.
#include "ui/overlay/select_overlay_geometry.h"

#include <gtest/gtest.h>

namespace velto::overlay {
namespace {

struct HitCase {
    const char* name;
    QPointF p;
    Drag expected;
};

// A press 9 units outside an edge still grabs it and one 10 units away does not: x = 91 gives l, x
// = 90 gives create. Near a corner two edges are in reach, and the corner has to win or no
// diagonal resize could start.
TEST(SelectOverlayGeometryTest, APressStartsTheDragOfTheNearestEdgeOrCorner) {
    // Two points set the four edges directly; four plain numbers would be read as x, y, width and
    // height.
    const QRectF sel(QPointF(100, 100), QPointF(300, 200));
    const HitCase cases[] = {
        {"top-left corner", {105, 95}, Drag::tl},
        {"top-right corner", {295, 105}, Drag::tr},
        {"bottom-left corner", {95, 195}, Drag::bl},
        {"bottom-right corner", {305, 205}, Drag::br},
        {"left edge, 9 units out", {91, 150}, Drag::l},
        {"right edge", {309, 150}, Drag::r},
        {"top edge from inside", {150, 105}, Drag::t},
        {"bottom edge", {200, 209}, Drag::b},
        {"inside", {200, 150}, Drag::move},
        {"10 units left is too far", {90, 150}, Drag::create},
        {"beside the top edge's reach", {85, 100}, Drag::create},
        {"10 units right is too far", {310, 150}, Drag::create},
    };
    for (const HitCase& c : cases) EXPECT_EQ(hitTest(sel, c.p), c.expected) << c.name;
    EXPECT_EQ(hitTest(std::nullopt, {200, 150}), Drag::create);
    // A selection thinner than the tolerance: the corners and edges win over moving it.
    EXPECT_EQ(hitTest(QRectF(100, 100, 4, 4), {102, 102}), Drag::tl);
}

// Windows come in shot pixels while the pointer and the result are in view units, so the lookup
// has to divide by k: (200, 100)–(1000, 600) becomes (100, 50)–(500, 300). Right and bottom edges
// are exclusive, so x = 200 already belongs to the window behind.
TEST(SelectOverlayGeometryTest, TheWindowUnderThePointerIsTheTopmostHoldingIt) {
    // Shot pixels, topmost first; k = 2.
    const std::vector<QRectF> windows{QRectF(QPointF(0, 0), QPointF(400, 300)),
                                      QRectF(QPointF(200, 100), QPointF(1000, 600))};
    const QRectF top(QPointF(0, 0), QPointF(200, 150));
    const QRectF below(QPointF(100, 50), QPointF(500, 300));
    const struct {
        const char* name;
        QPointF p;
        std::optional<QRectF> expected;
    } cases[] = {
        {"only the top window", {50, 50}, top},
        {"both: the topmost", {150, 100}, top},
        {"on the top window's exclusive right edge", {200, 100}, below},
        {"only the lower window", {300, 200}, below},
        {"on the lower window's exclusive bottom edge", {300, 300}, std::nullopt},
        {"no window", {600, 350}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(windowAt(windows, 2, c.p), c.expected) << c.name;
}

// Each side is scaled first and rounded afterwards: 100.25 × 2 = 200.5 gives 201, and 0.2 × 2 =
// 0.4 gives 0.
TEST(SelectOverlayGeometryTest, TheSizeTextIsInShotPixelsRoundedHalfAway) {
    EXPECT_EQ(sizeText(QRectF(10, 10, 640, 360), 2), QStringLiteral("1280 × 720"));
    EXPECT_EQ(sizeText(QRectF(0, 0, 100.25, 0.2), 2), QStringLiteral("201 × 0"));
}

// A top at 35 puts the label at 35 − 30 = 5; a top at 34 would leave only 4, so the label goes to
// 34 + 6 = 40. Its left follows the rectangle up to 640 − 120 = 520.
TEST(SelectOverlayGeometryTest, TheSizeLabelSitsAboveTheRectangleOrInsideItsTop) {
    const struct {
        const char* name;
        QRectF rect;
        QPointF expected;
    } cases[] = {
        {"room above", {100, 100, 50, 50}, {100, 70}},
        {"top at 35: still above", {100, 35, 50, 50}, {100, 5}},
        {"top at 34: inside, 6 below the top", {100, 34, 50, 50}, {100, 40}},
        {"at the very top", {0, 0, 50, 50}, {0, 6}},
        {"near the right edge: kept 120 from it", {600, 100, 40, 40}, {520, 70}},
    };
    for (const auto& c : cases) EXPECT_EQ(sizeLabelPos(c.rect, 640), c.expected) << c.name;
}

// The bar's left is 236 before the selection's right, kept between 8 and the width minus 244: 400
// − 236 = 164, 100 − 236 is raised to 8, 640 − 236 = 404 is lowered to 396. Its top is 10 under
// the bottom when 58 units are free there, else 50 above the bottom, but at least 8: 330 − 50 =
// 280.
TEST(SelectOverlayGeometryTest, TheConfirmBarGoesUnderTheSelectionOrInsideIt) {
    const struct {
        const char* name;
        QSizeF area;
        QRectF sel;
        QPointF expected;
    } cases[] = {
        {"under the bottom-right corner", {640, 360}, {{100, 50}, QPointF(400, 200)}, {164, 210}},
        {"bottom 30 above the overlay's: inside the selection",
         {640, 360},
         {{100, 200}, QPointF(300, 330)},
         {64, 280}},
        {"bottom exactly 58 above: still under",
         {640, 360},
         {{100, 200}, QPointF(300, 302)},
         {64, 312}},
        {"narrow at the left: 8 from the left edge",
         {640, 360},
         {{0, 50}, QPointF(100, 100)},
         {8, 110}},
        {"at the right edge: 244 from it", {640, 360}, {{500, 50}, QPointF(640, 100)}, {396, 110}},
        {"no room above or below: 8 from the top", {640, 60}, {{0, 0}, QPointF(100, 20)}, {8, 8}},
    };
    for (const auto& c : cases) EXPECT_EQ(confirmBarPos(c.sel, c.area), c.expected) << c.name;
}

}  // namespace
}  // namespace velto::overlay
