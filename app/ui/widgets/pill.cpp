#include "pill.h"

#include "pill_button.h"

#include <QHBoxLayout>
#include <QPainter>

#include <vector>

namespace velto::overlay {
namespace {

constexpr int padding = 4;
constexpr double radius = 12;
const QColor bodyColor(0x20, 0x22, 0x27, 0xF0);
const QColor borderColor(255, 255, 255, 0x1F);
constexpr double shadowOffset = 6;
constexpr double shadowAlpha = 0.5;
// Three passes of a box this wide approach the Gaussian of an 18-unit blur (sigma ≈ 10.9).
constexpr int boxRadius = 10;
constexpr int boxPasses = 3;

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedSize(9, 22); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(4, 0, 1, height()), QColor(255, 255, 255, 61));
    }
};

// One sliding-window average along rows (step 1) or columns (step w) of a w × h plane, with
// transparent surroundings.
void boxPass(std::vector<float>& plane, int w, int h, bool rows) {
    const int lines = rows ? h : w, length = rows ? w : h;
    const int step = rows ? 1 : w, lineStep = rows ? w : 1;
    std::vector<float> line(length);
    const float scale = 1.0f / (2 * boxRadius + 1);
    for (int l = 0; l < lines; ++l) {
        float* base = plane.data() + l * lineStep;
        for (int i = 0; i < length; ++i) line[i] = base[i * step];
        float sum = 0;
        for (int i = 0; i < boxRadius && i < length; ++i) sum += line[i];
        for (int i = 0; i < length; ++i) {
            if (i + boxRadius < length) sum += line[i + boxRadius];
            if (i - boxRadius - 1 >= 0) sum -= line[i - boxRadius - 1];
            base[i * step] = sum * scale;
        }
    }
}

// The blurred shadow of a rounded body, black with alpha, computed once per pill size.
QImage softShadow(QSize size, const QRectF& body) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, shadowAlpha));
        p.drawRoundedRect(body.translated(0, shadowOffset), radius, radius);
    }
    const int w = size.width(), h = size.height();
    std::vector<float> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = float(qAlpha(row[x]));
    }
    for (int i = 0; i < boxPasses; ++i) {
        boxPass(alpha, w, h, true);
        boxPass(alpha, w, h, false);
    }
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = qRgba(0, 0, 0, qRound(alpha[size_t(y) * w + x]));
    }
    return image;
}

}  // namespace

// The blur reaches about 1.7 sigma beyond the body before it fades out; the offset pushes it down.
const QMargins Pill::shadowMargins{20, 14, 20, 26};

Pill::Pill(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(shadowMargins + QMargins(padding, padding, padding, padding));
    row_->setSpacing(0);
    row_->setSizeConstraint(QLayout::SetFixedSize);
}

PillButton* Pill::addButton(Icon icon, const QString& label) {
    auto* button = new PillButton(icon, label, this);
    row_->addWidget(button);
    return button;
}

void Pill::addDivider() {
    row_->addWidget(new Divider(this), 0, Qt::AlignVCenter);
}

void Pill::moveBodyTo(QPointF pos) {
    move(pos.toPoint() - QPoint(shadowMargins.left(), shadowMargins.top()));
}

void Pill::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    shadow_ = softShadow(size(), QRectF(rect() - shadowMargins));
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, shadow_);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(borderColor, 1));
    p.setBrush(bodyColor);
    p.drawRoundedRect(QRectF(rect() - shadowMargins).adjusted(0.5, 0.5, -0.5, -0.5), radius,
                      radius);
}

}  // namespace velto::overlay
