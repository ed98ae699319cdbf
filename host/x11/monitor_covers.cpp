#include "monitor_covers.h"

#include "host/fresh_pages.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QImage>
#include <QLayout>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace velto::host {
namespace {

// Closing a cover (a window manager's close key) would leave the content nowhere: the selection
// it shows is left with Escape instead.
class CoverWindow : public QWidget {
public:
    explicit CoverWindow(const QString& title) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// The one widget the main window's layout holds: the app's root view.
QWidget* contentOf(const QWidget& window) {
    const QLayout* layout = window.layout();
    QLayoutItem* item = layout && layout->count() > 0 ? layout->itemAt(0) : nullptr;
    return item ? item->widget() : nullptr;
}

void moveContent(QWidget& from, QWidget& to) {
    QWidget* content = contentOf(from);
    if (!content || !to.layout()) return;
    to.layout()->addWidget(content);
    content->show();
}

}  // namespace

QWidget& MonitorCovers::windowFor(QSize size) {
    std::unique_ptr<QWidget>& window = windows_[size];
    if (!window) {
        window = std::make_unique<CoverWindow>(main_.windowTitle());
        window->winId();
    }
    return *window;
}

void MonitorCovers::prepareStore(QWidget& cover) {
    QBackingStore* store = cover.backingStore();
    if (!store || store->size() == cover.size()) return;
    waitForStore();
    store->resize(cover.size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image) return;
    // The worker only reads the store. The toolkit resizes a store (and unmaps its memory) only
    // to paint a shown window, and a cover is shown only after waitForStore.
    QImage& image = *static_cast<QImage*>(device);
    uchar* bits = image.bits();
    const auto bytes = size_t(image.sizeInBytes());
    warming_ = QtConcurrent::run(&warmer_, [bits, bytes] {
        prefaultPages(bits, bytes);
        touchPages(bits, bytes);
    });
}

// A worker not started yet is run here instead.
void MonitorCovers::waitForStore() {
    warming_.waitForFinished();
}

void MonitorCovers::lend(QWidget& cover) {
    if (lentTo_ == &cover) return;
    giveBack();
    moveContent(main_, cover);
    lentTo_ = &cover;
}

void MonitorCovers::giveBack() {
    if (!lentTo_) return;
    QWidget& cover = *std::exchange(lentTo_, nullptr);
    cover.hide();
    moveContent(cover, main_);
}

}  // namespace velto::host
