/*
 * Shows the app catalogue as a modal, frameless dialog that draws its own chrome. The constructor
 * sizes the dialog from its parent's window, puts a gradient header on top and fills a scrolling
 * column with one card per entry; each card asks buildAction for its button. Painting is split:
 * the dialog draws the rounded body and border, the header covers the top band, and the cards are
 * styled by style sheets. Those style sheets take the theme colours once, while the cards are
 * built, whereas the body reads them at each paint.
 */
#include "apps_page.h"

#include "services/shell_open.h"
#include "theme/app_theme.h"
#include "ui/widgets/icon_font.h"
#include "ui/widgets/transparent_scroll.h"
#include "velto_apps.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {
namespace {

// fromRgba reads the number as ARGB, so the leading FF is the alpha and the colour is opaque.
const QColor red = QColor::fromRgba(0xFFE10600);
const QColor deepRed = QColor::fromRgba(0xFF7A0A12);
// Shared by the header, the window mask and the painted border; their corners line up only while
// the three use the same value.
constexpr double radius = 16;

// The header band, in the red gradient, with rounded top corners.
class Header : public QWidget {
public:
    explicit Header(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, width(), height());
        fill.setColorAt(0, red);
        fill.setColorAt(1, deepRed);
        QPainterPath shape;
        // The shape reaches one radius below the widget, so its lower rounded corners fall outside
        // and the clip leaves a straight bottom edge. For a header 70 high the shape ends at 86,
        // and its lower curves start just at 70.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
        p.setClipRect(rect());
        p.fillPath(shape, fill);
    }
};

// Plain text format shows any markup in the string literally instead of letting Qt detect it as
// rich text. The parent owns the label.
QLabel* label(const QString& text, QWidget* parent, const QString& style) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(style);
    return l;
}

}  // namespace

// Without a window frame there is no title bar, so the header has to supply the close button and
// showEvent the position.
AppsPage::AppsPage(const QString& appKey, bool english, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), appKey_(appKey), english_(english) {
    setObjectName(QStringLiteral("appsPage"));
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    const int available = parent ? parent->window()->width() - 48 : maxWidth;
    // A parent window 700 wide gives 652, one 1200 wide gives the 820 limit, and one 380 wide
    // gives 360, so the dialog may then be wider than the space reckoned. The lower bound must not
    // exceed maxWidth, as std::clamp requires.
    setFixedWidth(std::clamp(available, 360, maxWidth));
    if (parent) setMaximumHeight(std::max(320, parent->window()->height() - 48));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    auto* list = new QWidget;
    list->setAttribute(Qt::WA_TranslucentBackground);
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(20, 16, 20, 20);
    cards->setSpacing(10);
    for (const VeltoApp& app : veltoApps) cards->addWidget(buildCard(app));
    QScrollArea* scroll = transparentScrollArea(list, this);
    // Only the scroll area has a stretch factor, so it takes the spare height and the header keeps
    // its own.
    column->addWidget(scroll, 1);
    // Prefers a height of 640 but respects the limit set above: a parent window 600 high allows
    // 552, one 900 high gives 640. With no parent the limit is Qt's default maximum, so 640
    // applies.
    resize(width(), std::min(maximumHeight(), 640));
}

// Both strings must be UTF-8, since the accented French literals are decoded that way.
QString AppsPage::text(const char* fr, const char* en) const {
    return QString::fromUtf8(english_ ? en : fr);
}

QWidget* AppsPage::buildHeader() {
    auto* header = new Header(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 12, 16);
    row->setSpacing(14);
    auto* icon = new QLabel(header);
    icon->setPixmap(glyphIcon(Glyph::apps, Qt::white, 34).pixmap(34, 34));
    row->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(text("Nos applications", "Our apps"), header,
                            QStringLiteral("color: white; font-size: 20px; font-weight: bold;")));
    titles->addWidget(label(text("La suite VELTO pour Windows, gratuite sur le Microsoft Store",
                                 "The VELTO suite for Windows, free on the Microsoft Store"),
                            header, QStringLiteral("color: rgba(255,255,255,210);")));
    row->addLayout(titles, 1);
    auto* close = new QPushButton(header);
    close->setObjectName(QStringLiteral("close"));
    close->setToolTip(text("Fermer", "Close"));
    close->setIcon(glyphIcon(Glyph::close, Qt::white, 20));
    close->setCursor(Qt::PointingHandCursor);
    close->setFlat(true);
    close->setFixedSize(34, 34);
    // The radius is half the 34 pixel side, so the hover background is a circle.
    close->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 17px; }"
                       "QPushButton:hover { background: rgba(255,255,255,40); }"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget* AppsPage::buildCard(const VeltoApp& app) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card_") + QString::fromLatin1(app.key));
    // The selector names this one card because QLabel derives from QFrame: a bare QFrame rule
    // would also draw the border around the labels inside. HexArgb keeps the alpha of the theme
    // colours.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3;"
                                       " border-radius: 12px; }")
                            .arg(card->objectName(), Accent::tile().name(QColor::HexArgb),
                                 Accent::line().name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);
    auto* icon = new QLabel(card);
    // The key also names the image resource, so a new catalogue entry needs a matching PNG.
    icon->setPixmap(
        QIcon(QStringLiteral(":/assets/apps/%1.png").arg(QLatin1String(app.key))).pixmap(48, 48));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    const QString ink = Accent::text().name(QColor::HexArgb);
    texts->addWidget(
        label(text(app.nameFr, app.nameEn), card,
              QStringLiteral("font-weight: bold; font-size: 15px; color: %1;").arg(ink)));
    QLabel* desc = label(text(app.descFr, app.descEn), card,
                         QStringLiteral("color: %1;").arg(Accent::muted().name(QColor::HexArgb)));
    desc->setWordWrap(true);
    texts->addWidget(desc);
    row->addLayout(texts, 1);
    row->addWidget(buildAction(app, card));
    return card;
}

// One action per card: this app is installed; a published app opens its Store page; the others
// are not out yet.
QWidget* AppsPage::buildAction(const VeltoApp& app, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("action"));
    const QString outlined =
        QStringLiteral(
            "QPushButton { color: %1; border: 1px solid %2; border-radius: 8px;"
            " padding: 6px 12px; background: transparent; }")
            .arg(Accent::muted().name(QColor::HexArgb), Accent::line().name(QColor::HexArgb));
    // This test comes first, so the running app shows as installed even when it has a Store id.
    // Next, the first character of storeId is read: an empty string means not published, and the
    // pointer must not be null.
    if (appKey_ == QLatin1String(app.key)) {
        button->setText(text("Installé", "Installed"));
        button->setIcon(glyphIcon(Glyph::check, Accent::muted(), 18));
        button->setEnabled(false);
        button->setStyleSheet(outlined);
    } else if (*app.storeId) {
        button->setText(text("Télécharger", "Download"));
        button->setIcon(glyphIcon(Glyph::download, Qt::white, 18));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1;"
                                             " border: none; border-radius: 8px; padding: 7px 14px;"
                                             " font-weight: 600; }")
                                  .arg(red.name()));
        // The lambda captures its own copy of the id, so the click does not depend on the
        // catalogue entry.
        const QString id = QString::fromLatin1(app.storeId);
        connect(button, &QPushButton::clicked, this, [id] { openStorePage(id); });
    } else {
        button->setText(text("Bientôt", "Coming soon"));
        button->setIcon(glyphIcon(Glyph::schedule, Accent::muted(), 18));
        button->setEnabled(false);
        button->setStyleSheet(outlined);
    }
    return button;
}

// A frameless dialog is placed by nobody: centre it over the window it belongs to.
void AppsPage::showEvent(QShowEvent* event) {
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        // For a window at (100, 100) sized 1200 by 800 the centre is (699, 499), so a dialog of
        // 820 by 640 moves to (289, 179). This runs at each show and so follows a moved owner;
        // without a parent the position is left to Qt.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

// Rounded corners also without a compositor, where translucency shows black.
void AppsPage::resizeEvent(QResizeEvent* event) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    // A mask is tied to the size, so it is rebuilt on each resize. It works in whole pixels and
    // cannot smooth the curve; the antialiased edge comes from paintEvent.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
    QDialog::resizeEvent(event);
}

void AppsPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Accent::line(), 1));
    p.setBrush(Accent::dark() ? QColor(0x1C, 0x1D, 0x22) : QColor(0xFA, 0xFA, 0xFC));
    // A one pixel pen is centred on its path, so the half pixel inset keeps the line inside the
    // widget and on whole pixels along the straight sides.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace velto
