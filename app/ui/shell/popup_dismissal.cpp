#include "popup_dismissal.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace velto {

void dismissPopupsAndDialogs() {
    // Bounded: a window that refuses to close must not hold the flow in a loop.
    for (int left = 32; left > 0; --left) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            continue;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

}  // namespace velto
