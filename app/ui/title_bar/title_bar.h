#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace velto {

class AccentMenu;
class Chip;
class WindowButtons;

// The window's own title bar, on the accent's gradient: logo and product name, a drag area with
// the document title, the quick settings (language flags, app colour, dark mode, settings), the
// Home and New commands and the caption buttons. Built once for the window; the quick settings
// act through Settings and every text and colour follows the settings in place.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 40;  // logical pixels

    explicit TitleBar(QWidget* parent);

    // The document title, centred in the drag area (plain text, elided when too long).
    void setTitle(const QString& title);
    QString title() const;
    // Without a home action the Home chip is not shown.
    void setHomeAvailable(bool available);

    // The free space between the name and the chips: dragging it moves the window.
    QWidget* dragArea() const { return dragArea_; }
    WindowButtons* windowButtons() const { return windowButtons_; }
    AccentMenu* accentMenu() const { return accentMenu_; }

signals:
    void newRequested();
    void settingsRequested();
    void homeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildChips();
    Chip* addChip(QWidget* group, const char* name, const char* fr, const char* en);
    void followSettings();

    QWidget* dragArea_;
    Chip* fr_ = nullptr;
    Chip* en_ = nullptr;
    Chip* accent_ = nullptr;
    Chip* theme_ = nullptr;
    Chip* settings_ = nullptr;
    Chip* home_;
    QPushButton* new_;
    WindowButtons* windowButtons_;
    AccentMenu* accentMenu_ = nullptr;
};

}  // namespace velto
