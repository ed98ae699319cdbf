#include "thumb.h"

#include "delete_dialog.h"
#include "flows/detached_flow.h"
#include "services/library.h"
#include "services/shell_open.h"
#include "settings/settings.h"
#include "theme/app_theme.h"
#include "thumb_cache.h"
#include "ui/widgets/icon_font.h"
#include "ui/widgets/overlay_style.h"
#include "when_label.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace velto::home {
namespace {

constexpr double grown = 1.03, radius = 14;
constexpr int captionHeight = 40;

}  // namespace

Thumb::Thumb(Capture capture, std::function<void()> open, QWidget* parent)
    : QWidget(parent), capture_(std::move(capture)), open_(std::move(open)) {
    setCursor(Qt::PointingHandCursor);
    grow_.setDuration(140);
    connect(&grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scale_ = v.toDouble();
        update();
    });
    connect(&Settings::instance(), &Settings::changed, this, qOverload<>(&QWidget::update));
    ThumbCache& cache = ThumbCache::instance();
    connect(&cache, &ThumbCache::ready, this, &Thumb::onReady);
    // A picture read at once is handed over through onReady, inside find: keep it.
    if (auto found = cache.find(capture_)) picture_ = std::move(found);
}

// A picture not read yet is not worth reading for a tile that has gone (page closed, capture
// deleted); a tile of the same capture on a new page asks for it again.
Thumb::~Thumb() {
    if (!picture_) ThumbCache::instance().forget(capture_);
}

void Thumb::onReady(const QString& file) {
    if (file != capture_.file() || picture_) return;
    picture_ = ThumbCache::instance().find(capture_);
    face_ = QImage();
    update();
}

int Thumb::growRoomFor(int tileWidth) {
    return int(std::ceil(tileWidth * (grown - 1) / 2)) + 2;
}

void Thumb::setTile(const QRect& tile) {
    growRoom_ = growRoomFor(tile.width());
    setGeometry(tile.adjusted(-growRoom_, -growRoom_, growRoom_, growRoom_));
}

QString Thumb::dateText() const {
    return whenLabel(capture_.modified(), QDateTime::currentDateTime());
}

void Thumb::paintEvent(QPaintEvent*) {
    // Painted means in view: its picture goes before those of tiles out of view.
    if (!picture_) ThumbCache::instance().hurry(capture_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double g = growRoom_;
    QRectF tile = QRectF(rect()).adjusted(g, g, -g, -g);
    const QPointF centre = tile.center();
    tile.setSize(tile.size() * scale_);
    tile.moveCenter(centre);

    QPainterPath shape;
    shape.addRoundedRect(tile, radius, radius);
    p.save();
    p.setClipPath(shape);
    paintPicture(p, tile);
    paintCaption(p, tile);
    p.restore();
    const double stroke = hover_ ? 2 : 1;
    p.setPen(QPen(hover_ ? Accent::accent() : Accent::line(), stroke));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(tile.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), radius,
                      radius);
}

// The picture covers the tile, cropped around its centre; a missing picture shows an icon.
void Thumb::paintPicture(QPainter& p, const QRectF& tile) const {
    p.fillRect(tile, Accent::tile());
    if (picture_ && picture_->kind == ThumbPicture::Kind::picture) {
        const QImage& face = faceFor(rect().size() - QSize(2 * growRoom_, 2 * growRoom_));
        if (scale_ == 1.0)
            p.drawImage(tile.topLeft(), face);
        else
            p.drawImage(tile, face);
    } else if (picture_) {
        const Glyph icon =
            picture_->kind == ThumbPicture::Kind::broken ? Glyph::brokenPicture : Glyph::film;
        QRectF box(0, 0, 40, 40);
        // Above the play badge of a video.
        box.moveCenter(tile.center() - QPointF(0, capture_.isVideo() ? 48 : captionHeight / 4.0));
        paintGlyph(p, icon, box, Accent::faint());
    }
    if (!capture_.isVideo()) return;
    QRectF badge(0, 0, 46, 46);
    badge.moveCenter(tile.center());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 153));
    p.drawEllipse(badge);
    paintGlyph(p, Glyph::play, badge.adjusted(10, 10, -10, -10), Qt::white);
}

// Scaled once per tile size rather than at every paint, and kept with the picture for the next
// page: a smooth scaling of the whole picture through the rounded clip is the costliest part of a
// tile's paint, and the page repaints tiles often (pictures arriving, scrolling, the pointer
// growing a neighbour) and is built again after each capture.
const QImage& Thumb::faceFor(QSize tile) const {
    const qreal ratio = devicePixelRatio();
    const QSize pixels = tile * ratio;
    if (face_.size() == pixels || pixels.isEmpty()) return face_;
    ThumbCache& cache = ThumbCache::instance();
    if (QImage kept = cache.face(capture_); kept.size() == pixels) {
        face_ = std::move(kept);
        face_.setDevicePixelRatio(ratio);
        return face_;
    }
    const QImage& img = picture_->image;
    const QSize cover = img.size().scaled(pixels, Qt::KeepAspectRatioByExpanding);
    const QImage scaled = img.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    face_ = scaled.copy(
        QRect(QPoint((cover.width() - pixels.width()) / 2, (cover.height() - pixels.height()) / 2),
              pixels));
    face_.setDevicePixelRatio(ratio);
    cache.keepFace(capture_, face_);
    return face_;
}

void Thumb::paintCaption(QPainter& p, const QRectF& tile) const {
    const QRectF band(tile.left(), tile.bottom() - captionHeight, tile.width(), captionHeight);
    QLinearGradient fade(band.topLeft(), band.bottomLeft());
    fade.setColorAt(0, Qt::transparent);
    fade.setColorAt(1, QColor::fromRgba(0xCC000000));
    p.fillRect(band, fade);
    const QRectF icon(band.left() + 11, band.bottom() - 25, 15, 15);
    paintGlyph(p, capture_.isVideo() ? Glyph::videoCamera : Glyph::picture, icon, Qt::white);
    const QFont font = overlay::unitFont(*this, 11.5, QFont::DemiBold);
    p.setFont(font);
    p.setPen(Qt::white);
    const QRectF text(icon.right() + 6, icon.top() - 3, band.right() - icon.right() - 16,
                      icon.height() + 6);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(dateText(), Qt::ElideRight, text.width()));
}

void Thumb::enterEvent(QEnterEvent* event) {
    hover_ = true;
    grow_.stop();
    grow_.setStartValue(scale_);
    grow_.setEndValue(grown);
    grow_.start();
    QWidget::enterEvent(event);
}

void Thumb::leaveEvent(QEvent* event) {
    hover_ = false;
    grow_.stop();
    grow_.setStartValue(scale_);
    grow_.setEndValue(1.0);
    grow_.start();
    QWidget::leaveEvent(event);
}

void Thumb::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open_();
}

void Thumb::contextMenuEvent(QContextMenuEvent* event) {
    openMenu(event->globalPos());
}

void Thumb::openMenu(QPoint global) {
    // Not a child: the gallery may drop this tile while the menu is open.
    QMenu menu;
    const auto item = [&menu](Glyph icon, const QString& text, const char* key) {
        QPixmap pix(40, 40);
        pix.fill(Qt::transparent);
        {
            QPainter p(&pix);
            paintGlyph(p, icon, QRectF(4, 4, 32, 32), Accent::text());
        }
        QAction* action = menu.addAction(QIcon(pix), text);
        action->setData(QString::fromLatin1(key));
    };
    item(capture_.isVideo() ? Glyph::play : Glyph::edit,
         capture_.isVideo() ? velto::tr("Lire", "Play") : velto::tr("Modifier", "Edit"), "open");
    item(Glyph::folderOpen, velto::tr("Afficher dans le dossier", "Show in folder"), "folder");
    item(Glyph::trash, velto::tr("Supprimer", "Delete"), "delete");
    menu.setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 18px 0 8px; }"));
    // The menu and the dialog it may open run their own event loops: the gallery retires a tile
    // only once they are over, but a page replaced meanwhile deletes it under them.
    inMenu_ = true;
    const QPointer<Thumb> self(this);
    QAction* chosen = menu.exec(global);
    if (!self) return;
    if (chosen && !retired_) choose(chosen->data().toString());
    if (!self) return;
    inMenu_ = false;
    if (retired_) deleteLater();
}

void Thumb::retire() {
    retired_ = true;
    hide();
    if (!inMenu_) deleteLater();
}

void Thumb::choose(const QString& key) {
    if (key == QLatin1String("open")) {
        open_();
    } else if (key == QLatin1String("folder")) {
        showInFolder(capture_.file());
    } else if (key == QLatin1String("delete")) {
        const Capture capture = capture_;
        if (DeleteDialog::ask(capture.name(), window()))
            runDetached(Library::instance().deleteCapture(capture), "deleting a capture");
    }
}

}  // namespace velto::home
