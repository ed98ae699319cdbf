#pragma once

class QScrollArea;
class QWidget;

namespace velto {

// A frameless, vertically scrolling area around content that lets the page behind it show
// through (the area and its viewport paint no background).
QScrollArea* transparentScrollArea(QWidget* content, QWidget* parent);

}  // namespace velto
