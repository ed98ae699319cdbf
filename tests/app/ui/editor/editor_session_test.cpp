// The editing state without widgets: history, drags, the text entry and the crop.
#include "ui/editor/editor_session.h"

#include <gtest/gtest.h>

namespace velto::editor {
namespace {

// QImage::fill with a QRgb stores the value as it is, and the format is premultiplied, so a
// translucent fill has to be premultiplied by the caller. The opaque values used here need no such
// care.
QImage picture(int w, int h, QRgb fill = 0xFFFFFFFF) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// up() takes no position, so the shape ends where the last move() went. The single move makes the
// end point exact, while a test that needs more points calls down, move and up itself.
void drag(EditorSession& s, QPointF from, QPointF to) {
    s.down(from);
    s.move(to);
    s.up();
}

// Leaves the entry open on return. The text becomes a label when something commits it:
// commitText(), undo() or a tap elsewhere.
void typeLabel(EditorSession& s, QPointF at, const QString& text) {
    s.selectTool(Tool::text);
    s.tap(at);
    s.setText(text);
}

// Gives nullptr both for an empty step and when the newest annotation is of another type, so tests
// assert on it before reading. The pointer is borrowed from the step's annotation list.
const Label* lastLabel(const EditorSession& s) {
    if (s.current().annots.empty()) return nullptr;
    return dynamic_cast<const Label*>(s.current().annots.back().get());
}

// Later tests lean on these defaults: strokes drawn without choosing a style are expected in
// 0xFFE53935 and with widths worked out from 6.
TEST(EditorSession, FreshDocumentHasOneCleanStep) {
    EditorSession s(picture(40, 30));
    EXPECT_EQ(s.history().size(), 1);
    EXPECT_EQ(s.history().index(), 0);
    EXPECT_FALSE(s.dirty());
    EXPECT_FALSE(s.history().canUndo());
    EXPECT_FALSE(s.history().canRedo());
    EXPECT_EQ(s.tool(), Tool::pen);
    EXPECT_EQ(s.color(), 0xFFE53935u);
    EXPECT_EQ(s.width(), 6.0);
}

TEST(EditorSession, AddingAfterUndoDropsTheRedoTail) {
    EditorSession s(picture(100, 100));
    // Three strokes make four steps, 0 to 3, and two undos land on step 1. The next drag replaces
    // steps 2 and 3 with one new step, so the size is 3 again: blank, first stroke, new stroke.
    for (int i = 0; i < 3; ++i) drag(s, {10.0 + i, 10}, {50.0 + i, 50});
    // Held from before the undos, so that the comparison at the end is by identity: an equal
    // stroke copied into the new step would fail it.
    const AnnotPtr first = s.current().annots[0];
    s.undo();
    s.undo();
    EXPECT_TRUE(s.history().canRedo());
    drag(s, {5, 5}, {90, 90});
    EXPECT_EQ(s.history().size(), 3);
    EXPECT_FALSE(s.history().canRedo());
    ASSERT_EQ(s.current().annots.size(), 2u);
    EXPECT_EQ(s.current().annots[0], first);  // shared, not copied
    EXPECT_TRUE(s.dirty());
}

TEST(EditorSession, UndoAndRedoLeaveDirtyAlone) {
    EditorSession s(picture(100, 100));
    drag(s, {10, 10}, {50, 50});
    s.markSaved(s.current().id);
    // The undo leaves the step that was saved, yet dirty stays false. The flag is raised by edits
    // and is not worked out by comparing the current step with the saved one.
    s.undo();
    EXPECT_FALSE(s.dirty());
    s.redo();
    EXPECT_FALSE(s.dirty());
    drag(s, {10, 10}, {60, 50});
    EXPECT_TRUE(s.dirty());
}

TEST(EditorSession, UndoCommitsTheOpenEntryThenStepsBackOverIt) {
    EditorSession s(picture(200, 100));
    typeLabel(s, {20, 20}, QStringLiteral("hi"));
    // The commit comes first and makes step 1, then the undo goes back to step 0. The typed text
    // is therefore not lost but waits in the redo tail.
    s.undo();
    EXPECT_FALSE(s.textAt());
    EXPECT_EQ(s.history().index(), 0);
    ASSERT_TRUE(s.history().canRedo());
    s.redo();
    ASSERT_NE(lastLabel(s), nullptr);
    EXPECT_EQ(lastLabel(s)->text, QStringLiteral("hi"));
}

TEST(EditorSession, UndoWithABlankEntryJustClosesItAndStepsBack) {
    EditorSession s(picture(200, 100));
    drag(s, {10, 10}, {50, 50});
    // Three spaces trim to nothing, so no step is added. The undo then takes back the stroke, from
    // index 1 to 0, and the size stays 2.
    typeLabel(s, {20, 20}, QStringLiteral("   "));
    s.undo();
    EXPECT_FALSE(s.textAt());
    EXPECT_EQ(s.history().index(), 0);
    EXPECT_EQ(s.history().size(), 2);
}

TEST(EditorSession, RedoKeepsTheEntryOpenAndTheLabelLandsOnTheRedoneStep) {
    EditorSession s(picture(200, 100));
    drag(s, {10, 10}, {50, 50});
    drag(s, {10, 60}, {50, 90});
    s.undo();
    s.undo();
    typeLabel(s, {20, 20}, QStringLiteral("note"));
    // Committing before the redo would add a step and drop the tail that redo needs. So the redo
    // goes from step 0 to 1 with the entry open, and the later commit replaces the second stroke's
    // step.
    s.redo();
    EXPECT_TRUE(s.textAt());
    s.commitText();
    EXPECT_EQ(s.history().size(), 3);  // first, redone, redone + label
    ASSERT_EQ(s.current().annots.size(), 2u);
    EXPECT_NE(lastLabel(s), nullptr);
    EXPECT_FALSE(s.history().canRedo());
}

TEST(EditorSession, TextIsTrimmedAndBlankTextAddsNothing) {
    EditorSession s(picture(200, 100));
    typeLabel(s, {20, 20}, QStringLiteral("  hello  "));
    s.commitText();
    ASSERT_NE(lastLabel(s), nullptr);
    EXPECT_EQ(lastLabel(s)->text, QStringLiteral("hello"));
    EXPECT_EQ(lastLabel(s)->pos, QPointF(20, 20));

    // The text tool is still selected after a commit, so a tap is enough to open the next entry.
    s.tap({30, 30});
    s.setText(QStringLiteral("  "));
    s.commitText();
    EXPECT_FALSE(s.textAt());
    EXPECT_EQ(s.history().size(), 2);
}

TEST(EditorSession, AnotherTextClickCommitsAndOpensAnEmptyEntryThere) {
    EditorSession s(picture(200, 100));
    typeLabel(s, {20, 20}, QStringLiteral("one"));
    s.tap({120, 60});
    ASSERT_NE(lastLabel(s), nullptr);
    EXPECT_EQ(lastLabel(s)->text, QStringLiteral("one"));
    EXPECT_EQ(s.textAt(), QPointF(120, 60));
    EXPECT_TRUE(s.text().isEmpty());
}

TEST(EditorSession, LabelTakesTheStyleCurrentAtCommit) {
    EditorSession s(picture(200, 100));
    typeLabel(s, {20, 20}, QStringLiteral("x"));
    s.selectColor(palette[3]);
    // The argument picks a preset and is not a width: 2 gives the label a width of 11.
    s.selectWidth(2);
    EXPECT_TRUE(s.textAt());  // style changes do not commit
    s.commitText();
    ASSERT_NE(lastLabel(s), nullptr);
    EXPECT_EQ(lastLabel(s)->color, palette[3]);
    EXPECT_EQ(lastLabel(s)->width, 11.0);
}

TEST(EditorSession, BoxDragsNormaliseInEveryDirection) {
    struct Case {
        QPointF from, to;
        QRectF rect;
    };
    const Case cases[] = {
        {{200, 200}, {100, 100}, QRectF(QPointF(100, 100), QPointF(200, 200))},
        {{200, 200}, {260, 120}, QRectF(QPointF(200, 120), QPointF(260, 200))},
        {{100, 200}, {160, 290}, QRectF(QPointF(100, 200), QPointF(160, 290))},
        {{260, 120}, {200, 200}, QRectF(QPointF(200, 120), QPointF(260, 200))},
    };
    // A new session for each case, so the box under test is the sole annotation. Between them the
    // cases drag up-left, up-right, down-right and down-left.
    for (const Case& c : cases) {
        EditorSession s(picture(400, 300));
        s.selectTool(Tool::box);
        drag(s, c.from, c.to);
        ASSERT_EQ(s.current().annots.size(), 1u);
        const auto* box = dynamic_cast<const Box*>(s.current().annots[0].get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->rect, c.rect) << c.from.x() << "," << c.from.y();
    }
}

TEST(EditorSession, TinyArrowsAndFlatBoxesAreDropped) {
    struct Case {
        Tool tool;
        QPointF from, to;
        bool kept;
    };
    const Case cases[] = {
        {Tool::arrow, {10, 10}, {13, 10}, false}, {Tool::arrow, {10, 10}, {14, 10}, true},
        {Tool::box, {10, 10}, {60, 12}, false},   {Tool::box, {10, 10}, {13, 13}, true},
        {Tool::pen, {10, 10}, {10, 10}, true},
    };
    // The cases sit on both sides of each limit. An arrow 3 long goes and one 4 long stays; a box
    // 50 by 2 goes, since one thin side is enough, and one 3 by 3 stays. A pen drag with no length
    // is kept.
    for (const Case& c : cases) {
        EditorSession s(picture(100, 100));
        s.selectTool(c.tool);
        int redraws = 0;
        QObject::connect(&s, &EditorSession::changed, [&] { ++redraws; });
        drag(s, c.from, c.to);
        EXPECT_EQ(s.history().size(), c.kept ? 2 : 1) << int(c.tool) << " " << c.to.x();
        EXPECT_EQ(s.pending(), nullptr);
        // One signal each for down, move and up. The last must also come when the shape is
        // dropped, or its preview would stay on screen.
        EXPECT_EQ(redraws, 3);  // the dropped one vanishes at once
    }
}

TEST(EditorSession, DragPointsAfterThePressStayOnThePicture) {
    EditorSession s(picture(100, 80));
    s.down({-10, 40});  // the press may lie in the margin
    s.move({50, 40});
    s.move({150, 40});
    // Moves are clamped to the picture's edges, 100 by 80 here: x 150 becomes 100 and y -30
    // becomes 0. The press keeps its -10.
    s.move({150, -30});
    s.up();
    const auto* stroke = dynamic_cast<const Stroke*>(s.current().annots.at(0).get());
    ASSERT_NE(stroke, nullptr);
    const std::vector<QPointF> expected{{-10, 40}, {50, 40}, {100, 40}, {100, 0}};
    EXPECT_EQ(stroke->points, expected);
}

TEST(EditorSession, HighlighterIsTranslucentAndWide) {
    EditorSession s(picture(100, 80));
    s.selectTool(Tool::marker);
    drag(s, {10, 10}, {50, 10});
    const auto* stroke = dynamic_cast<const Stroke*>(s.current().annots.at(0).get());
    ASSERT_NE(stroke, nullptr);
    EXPECT_TRUE(stroke->highlighter);
    // The default colour with its alpha lowered to 0x66. The red, green and blue parts are
    // unchanged, so the colour is not premultiplied.
    EXPECT_EQ(stroke->color, 0x66E53935u);
    EXPECT_DOUBLE_EQ(stroke->width, 6 * 3.2);
}

TEST(EditorSession, TextToolDoesNotDrawOnDragAndDrawingToolsIgnoreClicks) {
    EditorSession s(picture(100, 80));
    s.tap({10, 10});
    EXPECT_FALSE(s.textAt());
    s.selectTool(Tool::text);
    drag(s, {10, 10}, {50, 50});
    // Covers both halves: neither the pen tap nor the text drag added a step.
    EXPECT_EQ(s.history().size(), 1);
}

TEST(EditorSession, CropCutsTheFlattenedPictureAndUndoBringsTheAnnotationsBack) {
    EditorSession s(picture(1920, 1080, 0xFF808080));
    drag(s, {150, 100}, {250, 200});
    s.selectTool(Tool::crop);
    // The area is 200.5 by 199.5 and the result 201 by 200, so the lengths are rounded up.
    // Rounding each edge instead would give a height of 199, from 51 to 250.
    drag(s, {100.25, 50.75}, {300.75, 250.25});
    ASSERT_TRUE(s.cropReady());
    ASSERT_TRUE(s.applyCrop());
    EXPECT_EQ(s.current().image.size(), QSize(201, 200));
    EXPECT_TRUE(s.current().annots.empty());
    EXPECT_EQ(s.tool(), Tool::pen);
    EXPECT_FALSE(s.crop());
    EXPECT_TRUE(s.dirty());
    // The stroke is burnt in.
    EXPECT_EQ(s.current().image.pixel(100, 99), 0xFFE53935u);

    // Picture and annotations change together in the crop's one step, so a single undo restores
    // both. The second undo takes back the stroke itself.
    s.undo();
    EXPECT_EQ(s.current().image.size(), QSize(1920, 1080));
    EXPECT_EQ(s.current().annots.size(), 1u);
    s.undo();
    EXPECT_TRUE(s.current().annots.empty());
}

TEST(EditorSession, CropUnderTwoPixelsIsIgnoredAndKept) {
    EditorSession s(picture(100, 100));
    s.selectTool(Tool::crop);
    // The area is 1.5 by 40: one side that is too short is enough to refuse it. The selection
    // survives the refusal.
    drag(s, {10, 10}, {11.5, 50});
    EXPECT_FALSE(s.cropReady());
    EXPECT_FALSE(s.applyCrop());
    EXPECT_TRUE(s.crop());
    EXPECT_EQ(s.history().size(), 1);
}

TEST(EditorSession, CropButtonNeedsMoreThanTwoPixelsOfWidth) {
    EditorSession s(picture(100, 100));
    s.selectTool(Tool::crop);
    drag(s, {10, 10}, {12, 50});
    EXPECT_FALSE(s.cropReady());
    // A second drag replaces the selection. Exactly 2 was not enough; 2.5 is, and each side is
    // rounded up to 3.
    drag(s, {10, 10}, {12.5, 12.5});
    EXPECT_TRUE(s.cropReady());
    EXPECT_TRUE(s.applyCrop());
    EXPECT_EQ(s.current().image.size(), QSize(3, 3));
}

TEST(EditorSession, ToolChangeAndEscapeClearTheCrop) {
    EditorSession s(picture(100, 100));
    s.selectTool(Tool::crop);
    drag(s, {10, 10}, {50, 50});
    s.selectTool(Tool::crop);
    EXPECT_TRUE(s.crop());  // choosing crop again keeps it
    s.selectTool(Tool::box);
    EXPECT_FALSE(s.crop());

    s.selectTool(Tool::crop);
    drag(s, {10, 10}, {50, 50});
    s.escape();
    EXPECT_FALSE(s.crop());
    EXPECT_EQ(s.tool(), Tool::pen);

    // Escape goes back to the pen from the crop tool, not from a drawing tool.
    s.selectTool(Tool::arrow);
    s.escape();
    EXPECT_EQ(s.tool(), Tool::arrow);
}

// A write that ends after more edits saved an older step: the document stays dirty.
TEST(EditorSession, SavingAStepNoLongerCurrentLeavesDirty) {
    EditorSession s(picture(100, 100));
    drag(s, {10, 10}, {50, 50});
    const quint64 written = s.current().id;
    drag(s, {10, 60}, {50, 90});
    s.markSaved(written);
    EXPECT_TRUE(s.dirty());
    // Back on the written step, dirty is still set by the second drag. It clears when markSaved()
    // gets the id of the current step.
    s.undo();
    s.markSaved(written);
    EXPECT_FALSE(s.dirty());
}

// Steps share the picture: a long history of a 4K screenshot holds one copy of its pixels.
TEST(EditorSession, StepsSharePixelsInsteadOfCopyingThem) {
    const QImage big = picture(3840, 2160);
    EditorSession s(big);
    for (int i = 0; i < 200; ++i) drag(s, {10.0 + i, 10}, {20.0 + i, 30});
    EXPECT_EQ(s.history().size(), 201);
    // constBits() does not detach, whereas bits() would copy the shared pixels and spoil the
    // comparison. One picture is 3840 × 2160 × 4 bytes, about 33 MB, so a copy in each of 201
    // steps would take over 6 GB.
    EXPECT_EQ(s.current().image.constBits(), big.constBits());
    s.undo();
    EXPECT_EQ(s.current().image.constBits(), big.constBits());
}

}  // namespace
}  // namespace velto::editor
