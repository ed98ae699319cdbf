#pragma once

#include <QWidget>

namespace velto {

class CaptureController;

// A plain title row until the full title bar replaces it: the document's file name in the
// editor, a Home button there, the New button and a button closing the window.
class BasicTitleBar : public QWidget {
    Q_OBJECT
public:
    BasicTitleBar(CaptureController& controller, QWidget* parent);
};

// "Capture" for a document without a file, its file name otherwise; empty outside the editor.
QString shellTitle(const CaptureController& controller);

}  // namespace velto
