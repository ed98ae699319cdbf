/*
 * Builds the side column from a picture and a button, and slides it open or shut beside a narrow
 * strip. The settings are the shared state: a click on the strip only writes the `sidebar`
 * setting, and the frame animates when Settings::changed tells it of a new value. The animation
 * changes the width of a clipping widget alone, while the side bar inside keeps its full width, so
 * its content is not laid out again at every step. The same signal makes the side bar switch
 * language and repaint in the current accent.
 */
#include "sidebar.h"

#include "apps_button.h"
#include "settings/settings.h"
#include "theme/app_theme.h"
#include "ui/widgets/transparent_scroll.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {
namespace {

constexpr int margin = 12;
constexpr int shadowRoom = 8;
constexpr double radius = 12;

// The product picture in the interface language, scaled to the column's width, with rounded
// corners and a soft shadow.
class SidePicture : public QWidget {
public:
    explicit SidePicture(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void setPicture(const QString& path) {
        if (path == path_) return;
        path_ = path;
        // Reads the size without decoding the picture; the layout needs only its proportions, and
        // the pixels wait for the first paint.
        own_ = QImageReader(path).size();
        // shownAt compares sizes only, so without this a new picture shown at the same size would
        // never replace the old one.
        shown_ = QPixmap();
        // The new picture may have other proportions, so the layout has to ask for the height
        // again.
        updateGeometry();
        update();
    }
    const QString& path() const { return path_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        if (own_.isEmpty()) return 0;
        // For a picture of 400 x 600 and a width of 216: 200 * 600 / 400 + 16 = 316. An unreadable
        // picture has an empty size and takes no height, which also avoids a division by zero.
        return (width - 2 * shadowRoom) * own_.height() / own_.width() + 2 * shadowRoom;
    }
    QSize sizeHint() const override { return {216, heightForWidth(216)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The box takes 8 off each side, 4 off the top and 12 off the bottom. The vertical total
        // is still 16, as heightForWidth counts it, so the proportions hold; the larger part lies
        // below, where the shadow reaches 3 + 8 = 11.
        const QRectF box =
            QRectF(rect()).adjusted(shadowRoom, shadowRoom / 2.0, -shadowRoom, -shadowRoom * 1.5);
        p.setPen(Qt::NoPen);
        // Four faint layers, 8, 6, 4 and 2 pixels larger than the box on each side, overlap and so
        // darken towards the picture.
        for (int i = shadowRoom; i >= 1; i -= 2) {
            p.setBrush(QColor(0, 0, 0, 14));
            p.drawRoundedRect(box.translated(0, 3).adjusted(-i, -i, i, i), radius + i, radius + i);
        }
        QPainterPath corners;
        corners.addRoundedRect(box, radius, radius);
        p.setClipPath(corners);
        // The box is in logical pixels: at a ratio of 1.5, one of 200 x 300 needs 300 x 450 device
        // pixels to look sharp.
        const QPixmap& shown = shownAt((box.size() * devicePixelRatioF()).toSize());
        p.drawPixmap(box, shown, shown.rect());
    }

private:
    // The picture decoded at the size it is shown in device pixels: the column is narrow, and
    // the picture at its own size would be kept for nothing (1.5 MB).
    const QPixmap& shownAt(QSize pixels) {
        // Decodes again only when the wanted size changes, as after a resize or a move to a screen
        // with another ratio. A failed read leaves a null pixmap, so the next paint tries again.
        if (shown_.size() != pixels && !pixels.isEmpty() && !own_.isEmpty()) {
            QImageReader reader(path_);
            reader.setScaledSize(pixels);
            shown_ = QPixmap::fromImage(reader.read());
        }
        return shown_;
    }

    QString path_;
    QSize own_;
    QPixmap shown_;
};

// The thin strip at the column's right edge that opens and closes it.
class ToggleStrip : public QWidget {
public:
    explicit ToggleStrip(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sidebarStrip"));
        setFixedWidth(SideBarFrame::stripWidth);
        setCursor(Qt::PointingHandCursor);
    }
    // Called by the frame, at construction and on every settings change: the tooltip depends on
    // the language and the open state, the painting on the accent too.
    void follow() {
        setToolTip(Settings::instance().sidebar()
                       ? velto::tr("Replier la colonne", "Collapse the column")
                       : velto::tr("Déplier la colonne", "Expand the column"));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), lerp(Settings::instance().color(), Qt::black, 0.2));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = QRectF(rect()).center();
        const double d = Settings::instance().sidebar() ? 2.5 : -2.5;  // points left when open
        p.drawPolyline(QPolygonF({c + QPointF(d, -5), c + QPointF(-d, 0), c + QPointF(d, 5)}));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the strip does nothing, so a press can be called off by sliding away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            Settings::instance().update({.sidebar = !Settings::instance().sidebar()});
    }
};

// Clips the side bar to the animated width; the side bar keeps its own width inside.
class ColumnClip : public QWidget {
public:
    explicit ColumnClip(QWidget* parent) : QWidget(parent) {}

protected:
    void resizeEvent(QResizeEvent*) override {
        // The clip has no layout, so it places its child itself. The fixed columnWidth holds even
        // when the clip is 0 wide; only the height follows.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(0, 0, SideBar::columnWidth, height());
    }
};

}  // namespace

SideBar::SideBar(QWidget* parent)
    : QWidget(parent),
      picture_(new SidePicture(this)),
      apps_(new AppsButton("capture", !isFr(), this)) {
    setObjectName(QStringLiteral("sideBar"));
    setFixedWidth(columnWidth);
    auto* content = new QWidget;
    // Lets the gradient painted by the side bar show behind the picture and the button.
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(content);
    // The picture brings its own shadow room, which is taken off the margin: 12 - 8 = 4 on the
    // left, so the visible picture starts 4 + 8 = 12 from the edge.
    column->setContentsMargins(margin - shadowRoom, margin, margin - shadowRoom / 2, margin);
    column->setSpacing(6);
    column->addWidget(picture_);
    column->addWidget(apps_);
    column->addStretch(1);
    picture_->setParent(content);
    apps_->setParent(content);

    QScrollArea* scroll = transparentScrollArea(content, this);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);

    connect(&Settings::instance(), &Settings::changed, this, &SideBar::followSettings);
    // Nothing signals the settings as they already stand, so the first picture is set by hand.
    followSettings();
}

void SideBar::followSettings() {
    const bool fr = isFr();
    // The member is a plain QWidget because SidePicture is known in this file only; the cast holds
    // as the constructor creates nothing else there.
    static_cast<SidePicture*>(picture_)->setPicture(fr ? QStringLiteral(":/assets/side.jpg")
                                                       : QStringLiteral(":/assets/side_en.jpg"));
    picture_->setObjectName(fr ? QStringLiteral("sidePicture_fr")
                               : QStringLiteral("sidePicture_en"));
    apps_->setEnglish(!fr);
    update();
}

void SideBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor accent = Settings::instance().color();
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, accent);
    fill.setColorAt(1, lerp(accent, Qt::black, 0.35));
    p.fillRect(rect(), fill);
}

// clip_ must stay declared before sideBar_ in the class, since members are initialised in that
// order and the side bar takes the clip as its parent.
SideBarFrame::SideBarFrame(QWidget* parent)
    : QWidget(parent),
      clip_(new ColumnClip(this)),
      sideBar_(new SideBar(clip_)),
      strip_(new ToggleStrip(this)),
      open_(Settings::instance().sidebar()) {
    setObjectName(QStringLiteral("sideBarFrame"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(clip_);
    row->addWidget(strip_);
    // The first width is set directly, so the column appears open or shut without sliding.
    clip_->setFixedWidth(open_ ? SideBar::columnWidth : 0);
    animation_.setDuration(animationMs);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { clip_->setFixedWidth(v.toInt()); });
    connect(&Settings::instance(), &Settings::changed, this, &SideBarFrame::followSettings);
    static_cast<ToggleStrip*>(strip_)->follow();
}

// Leaves out the strip: an open frame is 240 + 16 = 256 wide, and this returns 240.
int SideBarFrame::columnWidth() const {
    return clip_->width();
}

void SideBarFrame::followSettings() {
    // Comes before the early return, because the strip must also follow a new accent or language
    // when the column stays as it is.
    static_cast<ToggleStrip*>(strip_)->follow();
    const bool open = Settings::instance().sidebar();
    // Settings::changed also comes for other settings; only a real change of the open state may
    // start the animation.
    if (open == open_) return;
    open_ = open;
    animation_.stop();
    // Starts from the width of the moment: a column reopened while closing, at 100, goes from 100
    // to 240 without a jump.
    animation_.setStartValue(clip_->width());
    animation_.setEndValue(open ? SideBar::columnWidth : 0);
    animation_.start();
}

}  // namespace velto
