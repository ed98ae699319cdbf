#pragma once

#include <QDialog>

namespace velto::home {

// Asks whether to delete a capture: its file name under the question, Cancel and a filled
// Delete button. Only Delete answers yes; closing the dialog any other way answers no.
class DeleteDialog : public QDialog {
    Q_OBJECT
public:
    DeleteDialog(const QString& name, QWidget* parent);

    static bool ask(const QString& name, QWidget* parent);
};

}  // namespace velto::home
