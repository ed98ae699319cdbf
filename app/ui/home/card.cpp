/*
 * Builds and paints a home page card: child widgets in nested layouts over a panel and shadow that
 * the card draws itself. The constructor lays out the header, an empty options area and the bottom
 * row, and addOption fills the middle afterwards. A settings change reaches the icon tile and
 * restyle, which refresh colours and wording in place. A resize fetches a shadow image of the new
 * size, which paintEvent draws beneath the panel.
 */
#include "card.h"

#include "settings/settings.h"
#include "start_button.h"
#include "text.h"
#include "theme/app_theme.h"
#include "ui/widgets/overlay_style.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto::home {
namespace {

// Shared by the shadow drawing, the content margins and the panel rectangle, which must agree or
// the content would no longer sit evenly inside the panel.
constexpr int shadowReach = 14;  // logical pixels around the panel left for its shadow
constexpr double radius = 20;

// The card's icon in white on a diagonal gradient of the accent colour.
class IconTile : public QWidget {
public:
    IconTile(Glyph icon, QWidget* parent) : QWidget(parent), icon_(icon) {
        setFixedSize(52, 52);
        connect(&Settings::instance(), &Settings::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor a = Settings::instance().color();
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, lerp(a, Qt::white, 0.25));
        g.setColorAt(1, lerp(a, Qt::black, 0.30));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), 15, 15);
        // The inset of 13 leaves a 26-unit square for the icon in the 52-unit tile.
        paintGlyph(p, icon_, QRectF(rect()).adjusted(13, 13, -13, -13), Qt::white);
    }

private:
    Glyph icon_;
};

// A blurred dark rounded rectangle, drawn once per size for all cards: both cards share a size,
// and the page is built again after each capture.
QImage drawShadow(QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF panel = QRectF(QPointF(0, 0), QSizeF(size)) -
                         QMarginsF(shadowReach, shadowReach - 4, shadowReach, shadowReach + 4);
    // Seven faint layers, grown by 14, 12 and so on down to 2, imitate a blur: the outermost ring
    // has alpha 5 alone, while next to the panel all seven overlap to a little under 35 of 255.
    for (int i = shadowReach; i > 0; i -= 2) {
        p.setBrush(QColor(0, 0, 0, 5));
        p.drawRoundedRect(panel + QMarginsF(i, i, i, i), radius + i, radius + i);
    }
    return img;
}

// Holds one size at a time: another size redraws and replaces the image. Cards that already took
// the old one keep it, since QImage shares its pixels by reference count. The static has no lock,
// so calls belong on the GUI thread.
QImage shadowFor(QSize size) {
    static QImage last;
    if (last.size() != size) last = drawShadow(size);
    return last;
}

}  // namespace

// The parameter is moved from before the body runs, so the body must read content_. options_
// starts without a parent and is adopted when it is added to the column.
Card::Card(CardContent content, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), options_(new QVBoxLayout) {
    auto* column = new QVBoxLayout(this);
    // 14 + 22 = 36 units from the widget's edge, which is 22 inside the painted panel.
    column->setContentsMargins(shadowReach + 22, shadowReach + 22, shadowReach + 22,
                               shadowReach + 22);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new IconTile(content_.icon, this), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addStretch(1);
    titles->addWidget(
        new Text(content_.titleFr, content_.titleEn, 19, QFont::ExtraBold, Accent::text, this));
    auto* subtitle = new Text(content_.subtitleFr, content_.subtitleEn, 12.5, QFont::Normal,
                              Accent::muted, this);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    titles->addStretch(1);
    header->addLayout(titles, 1);
    column->addLayout(header);

    options_->setContentsMargins(0, 0, 0, 0);
    options_->setSpacing(0);
    column->addLayout(options_);
    // The stretch takes up spare height and so keeps the bottom row down; the spacing after it is
    // the least gap when there is none to spare.
    column->addStretch(1);
    column->addSpacing(22);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    button_ = new StartButton(content_.buttonIcon, content_.buttonFr, content_.buttonEn,
                              content_.buttonColour, this);
    // The action must not be empty: calling an empty std::function throws std::bad_function_call.
    connect(button_, &QAbstractButton::clicked, this, [this] { content_.action(); });
    hotkey_ = new QLabel(this);
    hotkey_->setObjectName(QStringLiteral("hotkey"));
    hotkey_->setTextFormat(Qt::PlainText);
    bottom->addWidget(button_, 1);
    bottom->addWidget(hotkey_);
    column->addLayout(bottom);

    connect(&Settings::instance(), &Settings::changed, this, &Card::restyle);
    restyle();
}

// Rows appear in the order of the calls. Adding the widgets to a layout inside the card also makes
// the card their parent.
void Card::addOption(Label* caption, QWidget* row) {
    options_->addSpacing(18);
    options_->addWidget(caption);
    options_->addSpacing(8);
    options_->addWidget(row);
}

// The label holds finished strings and colours, so it would keep the old language and theme unless
// they were set again. The constructor calls this once for the first state.
void Card::restyle() {
    hotkey_->setText(velto::tr(content_.hotkeyFr, content_.hotkeyEn));
    hotkey_->setToolTip(
        velto::tr("Raccourci, même logiciel réduit", "Shortcut, even when minimized"));
    hotkey_->setFont(overlay::unitFont(*this, 11.5, QFont::Bold));
    // HexArgb keeps the alpha of the translucent colours, which a plain name() would drop.
    hotkey_->setStyleSheet(
        QStringLiteral("QLabel { color: %1; border: 1px solid %2;"
                       " border-radius: 8px; padding: 5px 9px; }")
            .arg(Accent::muted().name(QColor::HexArgb), Accent::line().name(QColor::HexArgb)));
    update();
}

void Card::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The image matches the widget's size, so paintEvent can draw it at 0, 0 unscaled.
    shadow_ = shadowFor(size());
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!shadow_.isNull()) p.drawImage(0, 0, shadow_);
    const QRectF panel =
        QRectF(rect()) - QMarginsF(shadowReach, shadowReach, shadowReach, shadowReach);
    p.setPen(QPen(Accent::line(), 1));
    p.setBrush(withAlpha(Accent::panel(), Accent::dark() ? 0.86 : 0.94));
    // Half a unit inwards puts the 1-unit outline on whole pixels at ratio 1: the left edge at 14
    // is drawn from 14 to 15.
    p.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace velto::home
