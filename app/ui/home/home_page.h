#pragma once

#include <QCoroTask>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace velto {

class CaptureController;

namespace home {
class Card;
class Choices;
class GalleryGrid;
class SoundRow;
class Text;
}  // namespace home

// The home stage's page: the picture and video cards with their options, then the gallery of
// the most recent captures, in one scrolling column over a background picture. Built once; it
// follows the settings and the library in place. It takes the keyboard focus when shown, so
// that Ctrl+N works without a click.
class HomePage : public QWidget {
    Q_OBJECT
public:
    // Lists the microphones; the page's own default asks the encoder.
    using MicLister = std::function<QCoro::Task<QStringList>()>;

    HomePage(CaptureController& controller, QWidget* parent, MicLister listMics = {});

    // The microphones of the last listing; empty until listed.
    const QStringList& mics() const { return mics_; }
    bool cardsSideBySide() const;
    home::Card* imageCard() const { return imageCard_; }
    home::Card* videoCard() const { return videoCard_; }
    home::SoundRow* soundRow() const { return sound_; }
    home::GalleryGrid* gallery() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildContent();
    QWidget* buildGalleryHeader(QWidget* parent);
    home::Card* buildImageCard(QWidget* parent);
    home::Card* buildVideoCard(QWidget* parent);
    QCoro::Task<> loadMics();
    void syncOptions();
    void syncGallery();
    void openCapture(const QString& file, bool video);

    CaptureController& c_;
    MicLister listMics_;
    QStringList mics_;
    QBoxLayout* cards_ = nullptr;
    home::Card* imageCard_ = nullptr;
    home::Card* videoCard_ = nullptr;
    home::Choices* mode_ = nullptr;
    home::Choices* delay_ = nullptr;
    home::Choices* area_ = nullptr;
    home::SoundRow* sound_ = nullptr;
    home::Text* count_ = nullptr;
    QWidget* empty_ = nullptr;
    home::GalleryGrid* grid_ = nullptr;
};

}  // namespace velto
