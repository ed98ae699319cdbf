#pragma once

#include "ui/widgets/icon_font.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace velto::home {

class Toggle;

struct Choice {
    int value;
    Glyph icon;
    QString fr, en;
};

// A row of mutually exclusive chips, wrapping when narrow: the chip whose value is the current
// one is selected, and a click hands the chip's value to the change action.
class Choices : public QWidget {
    Q_OBJECT
public:
    Choices(std::vector<Choice> choices, int current, std::function<void(int)> change,
            QWidget* parent);

    void setCurrent(int value);
    Toggle* chip(int value) const;

private:
    std::vector<std::pair<int, Toggle*>> chips_;
};

}  // namespace velto::home
