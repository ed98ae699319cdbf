#pragma once

#include <QWidget>

#include <functional>

namespace velto {

class CaptureController;

// Builds the page of stage select for the controller's current shot: a black page holding the
// selection overlay, whose results go to the controller.
using SelectPageFactory = std::function<QWidget*(CaptureController& controller, QWidget* parent)>;

// The page with the selection overlay on the controller's shot.
QWidget* makeSelectPage(CaptureController& controller, QWidget* parent);

}  // namespace velto
