#pragma once

#include <QDialog>
#include <QUrl>

namespace velto {

// The offer of a newer version: "Later" closes it, "Download" closes it and opens the
// installer's address. The versions are shown as plain text, the remote one cut to a bounded
// length. Its language is the flag it was given.
class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxVersionLength = 24;

    UpdateDialog(const QString& name, const QString& remote, const QString& own, bool english,
                 const QUrl& installer, QWidget* parent);

    // The dialog's message, as shown.
    static QString message(const QString& name, const QString& remote, const QString& own,
                           bool english);
};

}  // namespace velto
