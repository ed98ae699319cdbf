/*
 * Builds the home page's widgets once, then keeps them in step with two shared sources, the
 * settings and the capture library. A choice made on a card is written to the settings, whose
 * change signal brings all the option controls up to date through one sync; the gallery follows
 * the library's signal in the same way. Taking captures, opening images and listing microphones
 * run as detached tasks started from here. The widgets have to be built before the first sync,
 * which uses them without checking.
 */
#include "home_page.h"

#include "card.h"
#include "choices.h"
#include "empty_gallery.h"
#include "flows/capture_controller.h"
#include "flows/detached_flow.h"
#include "gallery_grid.h"
#include "services/library.h"
#include "services/microphone_list.h"
#include "services/shell_open.h"
#include "settings/settings.h"
#include "sound_row.h"
#include "text.h"
#include "text_button.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {
namespace {

using home::Choice;

constexpr int sideBySideAbove = 760;  // logical pixels of page width
// Read as ARGB: the leading FF is the alpha, so the colour is opaque.
const QColor recordRed = QColor::fromRgba(0xFFE53935);

// The page's background picture covering `pixels`, cropped around its centre; null when the
// picture is missing. It is decoded straight to that size from the file, which stays in the
// program's resources: the picture at its own size is never kept (6 MB).
const QImage& backgroundCovering(QSize pixels) {
    // One picture for one size: a call with another size replaces what earlier references point
    // to. No lock guards it, so it belongs to the thread that paints.
    static QImage scaled;
    if (scaled.size() == pixels || pixels.isEmpty()) return scaled;
    QImageReader reader(QStringLiteral(":/assets/home_bg.jpg"));
    const QSize own = reader.size();
    if (own.isEmpty()) return scaled;
    // Expanding makes the picture at least as large as the page both ways, and the overhang is
    // split evenly. A 2000x1000 picture for an 800x600 page scales to 1200x600, and the clip
    // starts at x = 200.
    const QSize cover = own.scaled(pixels, Qt::KeepAspectRatioByExpanding);
    const QPoint corner((cover.width() - pixels.width()) / 2,
                        (cover.height() - pixels.height()) / 2);
    reader.setScaledSize(cover);
    // The clip has exactly the requested size, which is what lets the size test at the top
    // recognise the picture next time.
    reader.setScaledClipRect(QRect(corner, pixels));
    scaled = reader.read();
    return scaled;
}

// Creates the folder with its parents, then opens it in the file manager.
void openFolder(const QString& folder) {
    if (folder.isEmpty()) return;
    // The folder may not exist yet, for example before the first capture, and the file manager
    // needs one to show.
    QDir().mkpath(folder);
    shellOpen(folder);
}

}  // namespace

// The controller is kept by reference and must outlive the page. An empty lister is replaced by
// the default here, so loadMics can call it without a test.
HomePage::HomePage(CaptureController& c, QWidget* parent, MicLister listMics)
    : QWidget(parent),
      c_(c),
      listMics_(listMics ? std::move(listMics) : MicLister([] { return listMicrophones(); })) {
    setObjectName(QStringLiteral("homePage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so the subtitle wraps and the grid picks its columns
    // from the room there is; only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setWidget(buildContent());
    // setWidget makes the content opaque; the background picture must show through.
    scroll->widget()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The signal does not say what changed, so all options are synced, and the page repaints
    // because its background depends on the theme.
    connect(&Settings::instance(), &Settings::changed, this, [this] {
        syncOptions();
        update();
    });
    connect(&Library::instance(), &Library::changed, this, &HomePage::syncGallery);
    // The signals only report later changes; these two calls bring in the state as it is now.
    syncOptions();
    syncGallery();
    // With the microphone off the listing is put off until it is switched on, which the video
    // card's handler takes care of.
    if (Settings::instance().mic()) runDetached(loadMics(), "listing the microphones");
}

QWidget* HomePage::buildContent() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 30, 0, 32);
    column->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(32, 0, 32, 0);
    header->setSpacing(6);
    header->addWidget(new home::Text(QStringLiteral("Que voulez-vous capturer ?"),
                                     QStringLiteral("What do you want to capture?"), 26,
                                     QFont::ExtraBold, Accent::text, content));
    auto* subtitle = new home::Text(
        QStringLiteral("La capture est copiée et enregistrée toute seule dans Images/Captures "
                       "VELTO."),
        QStringLiteral("Captures are copied and saved for you in Pictures/Captures VELTO."), 13.5,
        QFont::Normal, Accent::muted, content);
    subtitle->setWordWrap(true);
    header->addWidget(subtitle);
    column->addLayout(header);
    column->addSpacing(8);

    // The cards reach their shadows into the page's margin.
    cards_ = new QBoxLayout(QBoxLayout::TopToBottom);
    cards_->setContentsMargins(18, 0, 18, 0);
    cards_->setSpacing(0);
    imageCard_ = buildImageCard(content);
    videoCard_ = buildVideoCard(content);
    cards_->addWidget(imageCard_, 1);
    cards_->addWidget(videoCard_, 1);
    column->addLayout(cards_);
    column->addSpacing(20);

    column->addWidget(buildGalleryHeader(content));
    column->addSpacing(14);
    empty_ = new home::EmptyGallery(content);
    column->addWidget(empty_);
    // The page is captured bare, which holds because the grid is its descendant and goes away with
    // it.
    grid_ = new home::GalleryGrid(
        [this](const Capture& capture) { openCapture(capture.file(), capture.isVideo()); },
        content);
    column->addWidget(grid_);
    // Takes up the spare height, so that a short gallery leaves the sections at the top instead of
    // spreading them out.
    column->addStretch(1);
    return content;
}

home::Card* HomePage::buildImageCard(QWidget* parent) {
    auto* card = new home::Card({Glyph::area,
                                 QStringLiteral("Image"),
                                 QStringLiteral("Picture"),
                                 QStringLiteral("Une zone, une fenêtre ou tout l'écran"),
                                 QStringLiteral("An area, a window or the whole screen"),
                                 QStringLiteral("Ctrl+Maj+A"),
                                 QStringLiteral("Ctrl+Shift+A"),
                                 Glyph::camera,
                                 QStringLiteral("Capturer"),
                                 QStringLiteral("Capture"),
                                 [this] { runDetached(c_.newImage(), "screenshot"); },
                                 {}},
                                parent);
    // The choice values are the enum's own numbers, so the callback can cast them straight back;
    // syncOptions relies on the same mapping.
    mode_ = new home::Choices(
        {{int(ShotMode::rect), Glyph::area, "Rectangle", "Rectangle"},
         {int(ShotMode::window), Glyph::window, "Fenêtre", "Window"},
         {int(ShotMode::full), Glyph::fullScreen, "Plein écran", "Full screen"}},
        int(Settings::instance().mode()),
        [](int v) { Settings::instance().update({.mode = ShotMode(v)}); }, card);
    // The values are the delay itself, in seconds, and are stored unchanged. A delay set elsewhere
    // to another number, such as 7, has no matching entry here.
    delay_ = new home::Choices(
        {{0, Glyph::lightning, "Aucun", "None"},
         {3, Glyph::timer, "3 s", "3 s"},
         {5, Glyph::timer, "5 s", "5 s"},
         {10, Glyph::timer, "10 s", "10 s"}},
        Settings::instance().delay(), [](int v) { Settings::instance().update({.delay = v}); },
        card);
    card->addOption(new home::Label(QStringLiteral("Mode"), QStringLiteral("Mode"), card), mode_);
    card->addOption(new home::Label(QStringLiteral("Délai"), QStringLiteral("Delay"), card),
                    delay_);
    return card;
}

home::Card* HomePage::buildVideoCard(QWidget* parent) {
    auto* card = new home::Card(
        {Glyph::videoCamera, QStringLiteral("Vidéo"), QStringLiteral("Video"),
         QStringLiteral("Filmez l'écran en MP4, avec le son"),
         QStringLiteral("Record the screen as MP4, with sound"), QStringLiteral("Ctrl+Maj+E"),
         QStringLiteral("Ctrl+Shift+E"), Glyph::record, QStringLiteral("Enregistrer"),
         QStringLiteral("Record"), [this] { runDetached(c_.newVideo(), "recording"); }, recordRed},
        parent);
    // A yes/no setting carried as 0 and 1: 1 is the full screen. syncOptions uses the same
    // mapping, so the two must change together.
    area_ = new home::Choices(
        {{0, Glyph::area, "Zone", "Area"}, {1, Glyph::fullScreen, "Plein écran", "Full screen"}},
        Settings::instance().videoFull() ? 1 : 0,
        [](int v) { Settings::instance().update({.videoFull = v == 1}); }, card);
    sound_ = new home::SoundRow(card);
    connect(sound_, &home::SoundRow::micToggled, this, [this] {
        // The handler reads the setting, so it has to be stored before the signal is sent. An
        // empty list means not listed yet or nothing found, and in both cases switching the
        // microphone on asks again; a filled list is kept.
        if (Settings::instance().mic() && mics_.isEmpty())
            runDetached(loadMics(), "listing the microphones");
    });
    card->addOption(
        new home::Label(QStringLiteral("Zone filmée"), QStringLiteral("Recorded area"), card),
        area_);
    card->addOption(new home::Label(QStringLiteral("Son"), QStringLiteral("Sound"), card), sound_);
    return card;
}

QWidget* HomePage::buildGalleryHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(32, 0, 26, 0);
    row->setSpacing(10);
    row->addWidget(new home::Text(QStringLiteral("Dernières captures"),
                                  QStringLiteral("Recent captures"), 17, QFont::ExtraBold,
                                  Accent::text, header));
    // Empty until syncGallery fills in the number.
    count_ = new home::Text({}, {}, 14, QFont::DemiBold, Accent::faint, header);
    count_->setObjectName(QStringLiteral("count"));
    row->addWidget(count_);
    row->addStretch(1);
    auto* pictures = new home::TextButton(Glyph::photoLibrary, QStringLiteral("Dossier Images"),
                                          QStringLiteral("Pictures folder"), header);
    auto* videos = new home::TextButton(Glyph::videoLibrary, QStringLiteral("Dossier Vidéos"),
                                        QStringLiteral("Videos folder"), header);
    pictures->setObjectName(QStringLiteral("picturesFolder"));
    videos->setObjectName(QStringLiteral("videosFolder"));
    // The folder is looked up at each click, so a changed location is followed.
    connect(pictures, &QAbstractButton::clicked, this,
            [] { openFolder(Library::instance().images()); });
    connect(videos, &QAbstractButton::clicked, this,
            [] { openFolder(Library::instance().videos()); });
    row->addWidget(pictures);
    row->addWidget(videos);
    return header;
}

// Lists the microphones once; the page may be gone by the time the encoder answers.
QCoro::Task<> HomePage::loadMics() {
    QPointer<HomePage> self(this);
    // Copied into the coroutine, because the page's own lister is destroyed with the page while
    // the call may still be suspended.
    MicLister lister = listMics_;
    const QStringList found = co_await lister();
    // From here on members are used again, so this test has to come straight after the wait.
    if (!self) co_return;
    mics_ = found;
    sound_->setMics(mics_);
    // A stored device that is no longer listed gives way to the first one found. With an empty
    // list the stored choice is left alone, so a failed listing does not lose it.
    if (!mics_.isEmpty() && !mics_.contains(Settings::instance().micDevice()))
        Settings::instance().update({.micDevice = mics_.first()});
}

void HomePage::syncOptions() {
    const Settings& s = Settings::instance();
    mode_->setCurrent(int(s.mode()));
    delay_->setCurrent(s.delay());
    area_->setCurrent(s.videoFull() ? 1 : 0);
    sound_->sync();
}

void HomePage::syncGallery() {
    const auto& items = Library::instance().items();
    const QString n = QString::number(items.size());
    // A number reads the same in both languages, so it serves as both texts.
    count_->setPair(n, n);
    // Exactly one of the two shows. The grid gets its items even when there are none, so that
    // tiles of removed captures go away.
    empty_->setVisible(items.empty());
    grid_->setVisible(!items.empty());
    grid_->setItems(items);
}

// Videos go to the system's player; images are opened by the controller inside the program.
void HomePage::openCapture(const QString& file, bool video) {
    if (video)
        shellOpen(file);
    else
        runDetached(c_.openImage(file), "opening a capture");
}

bool HomePage::cardsSideBySide() const {
    return cards_->direction() == QBoxLayout::LeftToRight;
}

void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Exactly 760 still stacks the cards; 761 puts them side by side. Only the layout's direction
    // changes, so the cards and their state stay.
    const bool side = width() > sideBySideAbove;
    cards_->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void HomePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

// The background picture covers the page, dimmer in the light theme. It is decoded once for the
// program and scaled once per size for all pages, since every tile that changes repaints the
// page behind it and the page is built again after each capture.
void HomePage::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), AppTheme::current().pageBackground);
    // Asked for in device pixels and drawn into the logical rectangle: a page of 800x600 at a
    // ratio of 1.5 gets a 1200x900 picture, one picture pixel per screen pixel.
    const QImage& background = backgroundCovering(size() * devicePixelRatio());
    if (background.isNull()) return;
    // Set after the fill, so only the picture is see-through and it blends with the theme's page
    // colour.
    p.setOpacity(Accent::dark() ? 0.55 : 0.18);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size())), background);
}

}  // namespace velto
