#pragma once

#include "capture_controller.h"
#include "select_page.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace velto {

class ToastStrip;

// The frame of the main window: shows the page of the controller's stage, owns Ctrl+N on the
// home page and the editor, and shows the controller's toasts.
class Shell : public QWidget {
    Q_OBJECT
public:
    Shell(CaptureController& controller, QWidget* parent = nullptr,
          SelectPageFactory selectPage = makeSelectPage);

    QWidget* page() const { return page_; }
    ToastStrip& toasts() { return *toasts_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What makes a page differ from the one shown: a new shot or a new document gets a page with
    // fresh state.
    struct PageKey {
        Stage stage;
        qint64 identity;
        friend bool operator==(const PageKey&, const PageKey&) = default;
    };

    PageKey currentKey() const;
    void refresh(bool force);
    QWidget* buildPage();
    QWidget* buildColumn();
    void showToast(const QString& message, const std::optional<QString>& path);

    CaptureController& c_;
    SelectPageFactory selectPage_;
    QPointer<QWidget> page_;
    std::optional<PageKey> key_;
    ToastStrip* toasts_;
    bool subscribed_ = false;
};

}  // namespace velto
