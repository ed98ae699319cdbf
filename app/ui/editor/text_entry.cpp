#include "ui/editor/text_entry.h"

#include "settings/settings.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace velto::editor {
namespace {

constexpr char keepsOpen[] = "veltoKeepsTextEntryOpen";

}  // namespace

void TextEntry::keepOpenOnPress(QWidget* control) {
    control->setProperty(keepsOpen, true);
}

TextEntry::TextEntry(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("textEntry"));
    setFrame(false);
    setTextMargins(padding, padding, padding, padding);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(this, &QLineEdit::returnPressed, this, &TextEntry::submitted);
    connect(this, &QLineEdit::textChanged, this, &TextEntry::fitWidth);
    retranslate();
}

void TextEntry::retranslate() {
    setPlaceholderText(velto::tr("Votre texte", "Your text"));
}

void TextEntry::restyle(double size, QRgb color) {
    QFont f = font();
    f.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    f.setWeight(QFont::Bold);
    f.setPixelSize(std::max(1, int(std::lround(size))));
    setFont(f);
    QPalette pal = palette();
    const QColor c = QColor::fromRgba(color);
    pal.setColor(QPalette::Text, c);  // also the caret
    pal.setColor(QPalette::PlaceholderText, withAlpha(c, 0.5));
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    // Line height 1.15 of the size, plus the inner spacing.
    setFixedHeight(int(std::ceil(size * 1.15)) + 2 * padding + 2);
    fitWidth();
    placeAt(at_);
}

void TextEntry::placeAt(QPointF at) {
    at_ = at;
    move(int(std::lround(at.x())), int(std::lround(at.y() - 4)));
}

void TextEntry::fitWidth() {
    const QFontMetricsF m(font());
    const QString shown = text().isEmpty() ? placeholderText() : text();
    const int w = int(std::ceil(m.horizontalAdvance(shown))) + 2 * padding + 12;
    setFixedWidth(std::max(minWidth, w));
}

void TextEntry::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = hasFocus() ? 2.0 : 1.5;
    p.setPen(QPen(Accent::accent(), w));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 4, 4);
}

void TextEntry::focusInEvent(QFocusEvent* event) {
    qApp->installEventFilter(this);
    QLineEdit::focusInEvent(event);
}

// A press that moves the keyboard elsewhere (a focusable widget or the editor behind a button
// that takes no focus) submits the field too.
void TextEntry::focusOutEvent(QFocusEvent* event) {
    qApp->removeEventFilter(this);
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::MouseFocusReason && isVisible()) emit submitted();
}

// A press outside the field on something that leaves the keyboard with it submits it, before
// the press reaches its target.
bool TextEntry::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && hasFocus() && watched->isWidgetType() &&
        watched != this && !watched->property(keepsOpen).toBool())
        emit submitted();
    return QLineEdit::eventFilter(watched, event);
}

}  // namespace velto::editor
