#include "shell.h"

#include "basic_home_page.h"
#include "basic_record_bar.h"
#include "basic_title_bar.h"
#include "detached_flow.h"
#include "picture_page.h"
#include "settings.h"
#include "toast_strip.h"

#include <QShortcut>
#include <QVBoxLayout>

namespace velto {

Shell::Shell(CaptureController& c, QWidget* parent, SelectPageFactory selectPage)
    : QWidget(parent), c_(c), selectPage_(std::move(selectPage)), toasts_(new ToastStrip(*this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&c_, &CaptureController::changed, this, [this] { refresh(false); });
    connect(&Settings::instance(), &Settings::changed, this, [this] { refresh(true); });
    refresh(true);
}

// Toasts published before the shell was first shown are not shown.
void Shell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (subscribed_) return;
    subscribed_ = true;
    connect(&c_, &CaptureController::toasts, this, &Shell::showToast, Qt::QueuedConnection);
}

Shell::PageKey Shell::currentKey() const {
    switch (c_.stage()) {
        case Stage::select:
            return {Stage::select, c_.shotImage().cacheKey()};
        case Stage::editor:
            return {Stage::editor, qint64(reinterpret_cast<quintptr>(c_.doc().get()))};
        default:
            return {c_.stage(), 0};
    }
}

// The old page may be running the signal that changed the stage: it goes once that is over.
void Shell::refresh(bool force) {
    const PageKey key = currentKey();
    if (!force && key_ == key) return;
    key_ = key;
    if (page_) {
        page_->hide();
        page_->deleteLater();
    }
    page_ = buildPage();
    layout()->addWidget(page_);
    page_->show();
    if (QWidget* toast = toasts_->current()) toast->raise();
}

QWidget* Shell::buildPage() {
    switch (c_.stage()) {
        case Stage::select:
            return selectPage_(c_, this);
        case Stage::recording:
            return new BasicRecordBar(c_, this);
        default:
            return buildColumn();
    }
}

// Ctrl+N belongs to this column: it acts only while the focus is inside it, so neither the
// overlay nor the record bar knows it.
QWidget* Shell::buildColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new BasicTitleBar(c_, column));
    const auto& doc = c_.doc();
    if (c_.stage() == Stage::editor && doc)
        layout->addWidget(new PicturePage(doc->image, column), 1);
    else
        layout->addWidget(new BasicHomePage(c_, column), 1);
    auto* newShot = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), column);
    newShot->setContext(Qt::WidgetWithChildrenShortcut);
    connect(newShot, &QShortcut::activated, this,
            [this] { runDetached(c_.newImage(), "screenshot"); });
    return column;
}

void Shell::showToast(const QString& message, const std::optional<QString>& path) {
    toasts_->show(message, path);
}

}  // namespace velto
