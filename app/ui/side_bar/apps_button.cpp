/*
 * Paints a picture button whose glow and size follow one number, hover_, and opens the apps page
 * on a click. Entering and leaving only start the animation; its value goes into hover_, and each
 * change asks for a repaint. The language selects the picture, tooltip and accessible name
 * together.
 */
#include "apps_button.h"

#include "ui/apps/velto_apps.h"

#include <QPainter>
#include <QPainterPath>

namespace velto {
namespace {

const QColor glowRed = QColor::fromRgba(0xFFE10600);
constexpr int glowRoom = 10;  // room around the picture for the glow, logical pixels
constexpr double radius = 12;

}  // namespace

// english_ starts as the opposite of what is asked, so that the setEnglish call at the end does
// not return early and loads the first picture and texts.
AppsButton::AppsButton(const QString& appKey, bool english, QWidget* parent)
    : QAbstractButton(parent), appKey_(appKey), english_(!english) {
    setObjectName(QStringLiteral("appsButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    animation_.setDuration(140);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hover_ = v.toDouble();
        update();
    });
    // The language is read at the click, so the page opens in the one last set.
    connect(this, &QAbstractButton::clicked, this,
            [this] { showAppsPage(this, appKey_, english_); });
    setEnglish(english);
}

void AppsButton::setEnglish(bool english) {
    if (english == english_) return;
    english_ = english;
    picture_ = QPixmap(english ? QStringLiteral(":/assets/apps/button_en.png")
                               : QStringLiteral(":/assets/apps/button.png"));
    setToolTip(english ? QStringLiteral("All VELTO apps")
                       : QStringLiteral("Tous les logiciels VELTO"));
    setAccessibleName(toolTip());
    update();
}

QSize AppsButton::sizeHint() const {
    return {216, heightForWidth(216)};
}

int AppsButton::heightForWidth(int width) const {
    // Without a picture only the glow's room is left, and the division by its width is avoided.
    if (picture_.isNull()) return 2 * glowRoom;
    const int inner = width - 2 * glowRoom;
    // For a picture of 400 x 200 and a width of 216: 196 * 200 / 400 + 20 = 118. The room must
    // match the one taken off in paintEvent, or the picture would be distorted.
    return inner * picture_.height() / picture_.width() + 2 * glowRoom;
}

void AppsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF base = QRectF(rect()).adjusted(glowRoom, glowRoom, -glowRoom, -glowRoom);
    const double scale = 1 + 0.03 * hover_;
    // Scaled about the centre: a base 196 wide becomes 201.88 at full hover, 2.94 more on each
    // side.
    const QRectF box(base.center() - QPointF(base.width(), base.height()) * scale / 2,
                     base.size() * scale);
    // The glow: soft rings fading outwards, wider and stronger under the mouse.
    const int rings = 6;
    const double reach = 3 + 5 * hover_;
    // Drawn from the largest ring to the smallest; they overlap, so the colour builds up towards
    // the picture. At rest the outermost has an alpha of 0.10 / 7, about 0.014, and the innermost
    // 0.10 * 6 / 7, about 0.086.
    for (int i = rings; i >= 1; --i) {
        const double grow = reach * i / rings;
        QColor c = glowRed;
        c.setAlphaF((0.10 + 0.16 * hover_) * (1 - double(i) / (rings + 1)));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    QPainterPath corners;
    corners.addRoundedRect(box, radius, radius);
    // Set only after the glow, which lies outside this shape and would be cut away.
    p.setClipPath(corners);
    p.drawPixmap(box, picture_, picture_.rect());
}

void AppsButton::enterEvent(QEnterEvent* event) {
    animateTo(1);
    QAbstractButton::enterEvent(event);
}

void AppsButton::leaveEvent(QEvent* event) {
    animateTo(0);
    QAbstractButton::leaveEvent(event);
}

void AppsButton::animateTo(double hover) {
    // A running animation ignores start(), so it is stopped first. Starting from the present
    // hover_ avoids a jump when the mouse leaves halfway.
    animation_.stop();
    animation_.setStartValue(hover_);
    animation_.setEndValue(hover);
    animation_.start();
}

}  // namespace velto
