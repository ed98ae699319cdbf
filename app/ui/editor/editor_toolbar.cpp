/*
 * Arranges the editor's buttons in rows and keeps them in step with the session. Tools, colours,
 * widths, undo, redo and crop act on the session directly, while the copy, save and hand-over
 * commands leave as signals. refresh() reads the session back into the buttons and has to be
 * called when it changes. relayout() places the children by hand, without a QLayout, sets the
 * bar's height from the rows it needed and leaves the separators for paintEvent() to draw.
 */
#include "ui/editor/editor_toolbar.h"

#include "settings/settings.h"
#include "theme/app_theme.h"
#include "ui/editor/action_button.h"
#include "ui/editor/color_swatch.h"
#include "ui/editor/editor_session.h"
#include "ui/editor/text_entry.h"
#include "ui/editor/tool_button.h"

#include <QEvent>
#include <QPainter>

namespace velto::editor {
namespace {

constexpr int edge = 12;       // space at both ends of a row
constexpr int separator = 17;  // a separator and the space around it
constexpr int rightGap = 24;   // least space between the left groups and the commands

// Same order as allTools, since one index serves both; the tool tips in retranslate() follow it
// too. A new tool needs its place in all three.
constexpr std::array<Glyph, allTools.size()> toolIcons{
    Glyph::edit,   Glyph::marker,   Glyph::arrow, Glyph::square,
    Glyph::mosaic, Glyph::numbered, Glyph::text,  Glyph::crop};

int groupWidth(const std::vector<QWidget*>& group) {
    int w = 0;
    for (QWidget* item : group)
        if (!item->isHidden()) w += item->sizeHint().width();
    return w;
}

}  // namespace

EditorToolbar::EditorToolbar(EditorSession& session, QWidget* parent)
    : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("editorToolbar"));
    for (size_t i = 0; i < tools_.size(); ++i) {
        tools_[i] = new ToolButton(toolIcons[i], this);
        connect(tools_[i], &QAbstractButton::clicked, this,
                [this, i] { session_.selectTool(allTools[i]); });
    }
    for (int i = 0; i < 6; ++i) {
        swatches_[i] = new ColorSwatch(editor::palette[i], this);
        // Colour and width also restyle an open text entry, so their buttons get this treatment; a
        // tool button does not need it, as selectTool() commits the entry.
        TextEntry::keepOpenOnPress(swatches_[i]);
        connect(swatches_[i], &QAbstractButton::clicked, this,
                [this, i] { session_.selectColor(editor::palette[i]); });
    }
    for (int i = 0; i < 3; ++i) {
        // Dots of 6, 11 and 16 pixels.
        const double diameter = i * 5 + 6;
        widths_[i] = new ToolButton(
            [diameter](QPainter& p, const QRectF& r, const QColor&) {
                p.setPen(Qt::NoPen);
                p.setBrush(Accent::text());
                p.drawEllipse(r.center(), diameter / 2, diameter / 2);
            },
            this);
        TextEntry::keepOpenOnPress(widths_[i]);
        connect(widths_[i], &QAbstractButton::clicked, this,
                [this, i] { session_.selectWidth(i); });
    }
    undo_ = new ToolButton(Glyph::undo, this);
    connect(undo_, &QAbstractButton::clicked, this, [this] { session_.undo(); });
    redo_ = new ToolButton(Glyph::redo, this);
    connect(redo_, &QAbstractButton::clicked, this, [this] { session_.redo(); });

    crop_ = new ActionButton(Glyph::check, this);
    crop_->setFilled(true);
    connect(crop_, &QAbstractButton::clicked, this, [this] { session_.applyCrop(); });
    copy_ = new ActionButton(Glyph::copy, this);
    connect(copy_, &QAbstractButton::clicked, this, &EditorToolbar::copyClicked);
    copyText_ = new ActionButton(Glyph::scanText, this);
    connect(copyText_, &QAbstractButton::clicked, this, &EditorToolbar::copyTextClicked);
    save_ = new ActionButton(Glyph::save, this);
    connect(save_, &QAbstractButton::clicked, this, &EditorToolbar::saveClicked);
    saveAs_ = new ActionButton(Glyph::saveAs, this);
    connect(saveAs_, &QAbstractButton::clicked, this, &EditorToolbar::saveAsClicked);
    tintora_ = new ActionButton(Glyph::magicWand, this);
    connect(tintora_, &QAbstractButton::clicked, this, &EditorToolbar::tintoraClicked);

    // Both calls touch every button, so they come after the last one is made.
    retranslate();
    refresh();
}

void EditorToolbar::retranslate() {
    const QString toolTips[] = {
        velto::tr("Crayon", "Pen"),     velto::tr("Surligneur", "Highlighter"),
        velto::tr("Flèche", "Arrow"),   velto::tr("Rectangle", "Rectangle"),
        velto::tr("Masquer", "Redact"), velto::tr("Étapes", "Steps"),
        velto::tr("Texte", "Text"),     velto::tr("Recadrer", "Crop")};
    for (size_t i = 0; i < tools_.size(); ++i) tools_[i]->setToolTip(toolTips[i]);
    widths_[0]->setToolTip(velto::tr("Fin", "Thin"));
    widths_[1]->setToolTip(velto::tr("Moyen", "Medium"));
    widths_[2]->setToolTip(velto::tr("Épais", "Thick"));
    undo_->setToolTip(velto::tr("Annuler (Ctrl+Z)", "Undo (Ctrl+Z)"));
    redo_->setToolTip(velto::tr("Rétablir (Ctrl+Y)", "Redo (Ctrl+Y)"));
    crop_->setFullText(velto::tr("Recadrer", "Crop"));
    copy_->setFullText(velto::tr("Copier (Ctrl+C)", "Copy (Ctrl+C)"));
    copyText_->setFullText(velto::tr("Copier le texte (Ctrl+Maj+C)", "Copy text (Ctrl+Shift+C)"));
    save_->setFullText(velto::tr("Enregistrer (Ctrl+S)", "Save (Ctrl+S)"));
    saveAs_->setFullText(velto::tr("Enregistrer sous", "Save as"));
    tintora_->setFullText(velto::tr("Ouvrir dans VELTO TINTORA", "Open in VELTO TINTORA"));
    // Texts of another language have other widths, so the groups may wrap differently.
    relayout();
    update();
}

void EditorToolbar::refresh() {
    for (size_t i = 0; i < tools_.size(); ++i)
        tools_[i]->setSelected(session_.tool() == allTools[i]);
    for (ColorSwatch* s : swatches_) s->setCurrent(s->color() == session_.color());
    for (int i = 0; i < 3; ++i) widths_[i]->setSelected(session_.widthIndex() == i);
    undo_->setEnabled(session_.history().canUndo());
    redo_->setEnabled(session_.history().canRedo());
    save_->setMarker(session_.dirty());
    const bool showCrop = session_.cropReady();
    const bool cropRoom = session_.tool() == Tool::crop;
    // True when the button's state differs from the wanted one, or the crop tool was just chosen
    // or left; other changes skip the layout. On the first call the button does not count as
    // hidden yet, so this is also what hides it at the start.
    if (crop_->isHidden() == showCrop || cropRoom != cropRoom_) {
        crop_->setVisible(showCrop);
        // Stored before relayout(), which reads it to reserve the button's room.
        cropRoom_ = cropRoom;
        relayout();
    }
    for (QWidget* w : findChildren<QWidget*>()) w->update();
}

bool EditorToolbar::event(QEvent* event) {
    // The compact form follows the window's width, which may change without this bar's.
    if (event->type() == QEvent::Show) relayout();
    return QWidget::event(event);
}

void EditorToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Groups flow left to right and wrap whole; the commands keep to the right of their row.
void EditorToolbar::relayout() {
    // Set before anything is measured, because the widths below come from the buttons' size hints.
    const bool compact = window()->width() < compactBelow;
    for (ActionButton* b : {copy_, copyText_, save_, saveAs_, tintora_}) b->setCompact(compact);

    const std::vector<std::vector<QWidget*>> left = {{tools_.begin(), tools_.end()},
                                                     {swatches_.begin(), swatches_.end()},
                                                     {widths_.begin(), widths_.end()},
                                                     {undo_, redo_}};
    const std::vector<QWidget*> right = {crop_, copy_, copyText_, save_, saveAs_, tintora_};
    const int limit = width() - edge;
    separators_.clear();
    int row = 0;
    int x = edge;
    // Places a group in the current row, each item centred in the row's height, and returns the x
    // after it. Hidden items take no room, and the crop button is followed by a gap of 8 that
    // groupWidth() does not count.
    auto place = [&](const std::vector<QWidget*>& group, int from) {
        for (QWidget* item : group) {
            if (item->isHidden()) continue;
            const QSize s = item->sizeHint();
            item->setGeometry(from, row * rowHeight + (rowHeight - s.height()) / 2, s.width(),
                              s.height());
            from += s.width() + (item == crop_ ? 8 : 0);
        }
        return from;
    };
    for (size_t g = 0; g < left.size(); ++g) {
        const int w = groupWidth(left[g]);
        // With x = 300, a group 200 wide and limit 500, 300 + 17 + 200 = 517 does not fit and the
        // group starts the next row at 12. With limit 520 it stays: the line is drawn at 308.5 and
        // the group starts at 317. The first group of a row is placed even if too wide, so no row
        // is left empty.
        if (x > edge && x + separator + w > limit) {
            ++row;
            x = edge;
        } else if (x > edge) {
            const double sx = x + separator / 2.0;
            const double cy = row * rowHeight + rowHeight / 2.0;
            separators_.emplace_back(sx, cy - 13, sx, cy + 13);
            x += separator;
        }
        x = place(left[g], x);
    }
    // The 8 is the gap place() adds after the crop button; the two must agree or the commands miss
    // the right edge.
    const int rw = groupWidth(right) + (crop_->isHidden() ? 0 : 8);
    // With the crop tool the crop button's room is kept from the start, so that the rows do not
    // change, and the picture does not move, when the button appears under a drag.
    const int reserved = cropRoom_ && crop_->isHidden() ? crop_->sizeHint().width() + 8 : 0;
    // For a crop button 90 wide, 98 is reserved while it is hidden and counted in rw once shown,
    // so the sum, and with it the row, stays the same.
    if (x + rightGap + rw + reserved > limit) ++row;
    // The reserved room does not shift the commands. In a bar too narrow for them they start at
    // the left edge and run over on the right.
    place(right, std::max(edge, limit - rw));
    // A new height brings a resize event and so a second relayout(). It stops there, because the
    // rows depend on the width alone and the same height comes out.
    setFixedHeight((row + 1) * rowHeight);
    update();
}

void EditorToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Accent::panel());
    p.setPen(QPen(Accent::line(), 1));
    for (const QLineF& s : separators_) p.drawLine(s);
    // One pixel high along the bottom, filled last so that it stays on top of the panel colour.
    p.fillRect(QRectF(0, height() - 1, width(), 1), Accent::line());
}

}  // namespace velto::editor
