#pragma once

#include "ui/widgets/icon_font.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace velto::editor {

// A command on the right of the toolbar. Compact: the icon alone in the text colour; otherwise
// the icon and a short label in weight 600. The full text is the tooltip. The marker is a small
// accent dot on the icon (unsaved changes).
class ActionButton : public QAbstractButton {
    Q_OBJECT
public:
    ActionButton(Glyph icon, QWidget* parent);

    // The full text ("Copy (Ctrl+C)"); the label is derived from it.
    void setFullText(const QString& text);
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }
    // The main action of the moment: an accent background behind the icon and label.
    void setFilled(bool filled);
    void setMarker(bool marker);
    bool hasMarker() const { return marker_; }
    // Work under way: a turning arc instead of the icon, and clicks ignored.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // The text shown beside the icon in the wide form.
    QString label() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    Glyph icon_;
    QString fullText_;
    bool compact_ = false;
    bool marker_ = false;
    bool filled_ = false;
    bool hovered_ = false;
    bool busy_ = false;
    QVariantAnimation turn_;
};

// The label of a command: its text up to " (", or "TINTORA" for the sibling app.
QString actionLabel(const QString& fullText);

}  // namespace velto::editor
