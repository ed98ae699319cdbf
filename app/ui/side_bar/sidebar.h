#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace velto {

class AppsButton;

// The side column's content, 240 logical pixels wide on the accent's vertical gradient: the
// product picture in the interface language and the apps button. Follows the settings in place.
class SideBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 240;

    explicit SideBar(QWidget* parent);

    AppsButton* appsButton() const { return apps_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followSettings();

    QWidget* picture_;
    AppsButton* apps_;
};

// The collapsible column at the left of the home page and the editor, with its toggle strip at
// its right edge. Whether it is open is the `sidebar` setting; opening and closing animate its
// width over 180 ms, and the page beside it only resizes.
class SideBarFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripWidth = 16;
    static constexpr int animationMs = 180;

    explicit SideBarFrame(QWidget* parent);

    SideBar* sideBar() const { return sideBar_; }
    QWidget* strip() const { return strip_; }
    // The column's width now (0 when closed; in between while it animates).
    int columnWidth() const;

private:
    void followSettings();

    QWidget* clip_;
    SideBar* sideBar_;
    QWidget* strip_;
    QVariantAnimation animation_;
    bool open_;
};

}  // namespace velto
