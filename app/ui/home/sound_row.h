#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;

namespace velto::home {

class Toggle;

// The video card's sound options in a wrapping row: the PC sound and microphone chips, and,
// while the microphone is on and more than one is known, a list to pick it. Choices go
// straight to the settings; the row follows them in place.
class SoundRow : public QWidget {
    Q_OBJECT
public:
    explicit SoundRow(QWidget* parent);

    // The microphones of the last listing.
    void setMics(const QStringList& mics);
    void sync();

    Toggle* pcSound() const { return pc_; }
    Toggle* microphone() const { return mic_; }
    QComboBox* micList() const { return list_; }

signals:
    // The microphone chip was clicked (the setting has been flipped already).
    void micToggled();

private:
    Toggle* pc_;
    Toggle* mic_;
    QComboBox* list_;
    QStringList mics_;
};

}  // namespace velto::home
