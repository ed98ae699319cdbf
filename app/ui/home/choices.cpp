/*
 * Lays out one chip per choice and keeps value and chip paired, so that selecting and looking up
 * both go by value. A click reports the value through change and does not call setCurrent.
 */
#include "choices.h"

#include "flow_layout.h"
#include "toggle.h"

namespace velto::home {

Choices::Choices(std::vector<Choice> choices, int current, std::function<void(int)> change,
                 QWidget* parent)
    : QWidget(parent) {
    auto* row = new FlowLayout(this, 8);
    for (const Choice& choice : choices) {
        auto* chip = new Toggle(choice.icon, choice.fr, choice.en, this);
        connect(chip, &QAbstractButton::clicked, this,
                [change, value = choice.value] { change(value); });
        row->addWidget(chip);
        chips_.emplace_back(choice.value, chip);
    }
    setCurrent(current);
}

void Choices::setCurrent(int value) {
    // A value that no chip has leaves the whole row unselected.
    for (const auto& [v, chip] : chips_) chip->setSelected(v == value);
}

Toggle* Choices::chip(int value) const {
    for (const auto& [v, chip] : chips_)
        if (v == value) return chip;
    return nullptr;
}

}  // namespace velto::home
