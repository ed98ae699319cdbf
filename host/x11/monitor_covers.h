#pragma once

#include <QFuture>
#include <QSize>
#include <QThreadPool>
#include <QWidget>

#include <map>
#include <memory>
#include <utility>

namespace velto::host {

// Windows of their own for covering a whole monitor, one per monitor size in use, kept hidden
// between covers for the program's life. The toolkit gives a window's shared-memory backing store
// back whenever the window shrinks to half its size or less, so the main window, covering a
// monitor and then shrinking back, paid for a fresh segment (faulted in page by page) at every
// cover. A window here never changes size: its backing store stays, and the overlay paints into
// memory already there. While one covers, it holds the main window's content, which goes back
// when it stops.
class MonitorCovers {
public:
    explicit MonitorCovers(QWidget& mainWindow) : main_(mainWindow) {
        warmer_.setMaxThreadCount(1);
    }
    // The content goes back first: a cover deletes its children with it. A store still being
    // prepared is waited for before its window goes.
    ~MonitorCovers() {
        waitForStore();
        giveBack();
    }
    MonitorCovers(const MonitorCovers&) = delete;
    MonitorCovers& operator=(const MonitorCovers&) = delete;

    // The cover for a monitor of this size in desktop (physical) pixels, made on first use. Its
    // native window exists from then on; it is shown by the caller.
    QWidget& windowFor(QSize size);
    // Makes the cover's backing store at the cover's present size and has a worker fault its
    // pages in (one call instead of one fault per page) and touch each of them, while this
    // thread goes on; the first frame then paints into memory already there. Once per cover: the
    // store stays as long as the size does.
    void prepareStore(QWidget& cover);
    // Returns once the worker of the last prepareStore is done: nothing may paint into the store
    // before. At once when none is at work.
    void waitForStore();
    // Moves the main window's content into the cover, or back into the main window. The cover
    // is hidden again when its content goes back.
    void lend(QWidget& cover);
    void giveBack();

    // The cover showing the main window's content now, if any.
    QWidget* lentTo() const { return lentTo_; }

private:
    struct SizeOrder {
        bool operator()(QSize a, QSize b) const {
            return std::pair(a.width(), a.height()) < std::pair(b.width(), b.height());
        }
    };

    QWidget& main_;
    std::map<QSize, std::unique_ptr<QWidget>, SizeOrder> windows_;
    QWidget* lentTo_ = nullptr;
    // A pool of its own: the work takes a while, and the toolkit's painting waits for the shared
    // pool's threads. Its thread ends once it has been idle for a while.
    QThreadPool warmer_;
    QFuture<void> warming_;  // the worker preparing a store's pages
};

}  // namespace velto::host
