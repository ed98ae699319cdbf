#pragma once

#include <QDialog>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace velto {

class ToggleSwitch;

// The settings dialog: language, app colour, what happens after a capture and the shortcuts.
// Each control applies its setting at once (Settings saves it); OK only closes the dialog.
// Follows the settings in place, so a change made elsewhere shows here too.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 380;  // logical pixels

    explicit SettingsDialog(QWidget* parent);

    QAbstractButton* frenchButton() const;
    QAbstractButton* englishButton() const;

private:
    QLabel* addHeading(const char* fr, const char* en);
    void followSettings();

    QList<std::pair<QLabel*, std::pair<const char*, const char*>>> headings_;
    QPushButton* french_;
    QPushButton* english_;
    ToggleSwitch* autoCopy_;
    ToggleSwitch* autoSave_;
    QLabel* hint_;
    QPushButton* ok_;
};

}  // namespace velto
