// The editor on a 4K desktop picture carrying 300 annotations (strokes of 400 points, arrows,
// boxes, labels): the first canvas frame of a state and later frames fitted into 1180 × 700, one
// pointer move while a stroke is being drawn up to its repainted frame, the flattening to RGBA, and
// Ctrl+S's work up to the PNG file on disk (flatten, the host's PNG encoder, the whole-or-nothing
// write).
#include "desktop_picture.h"
#include "host/image_file_writer.h"
#include "host/shared_png.h"
#include "median_time.h"
#include "ui/editor/canvas_painter.h"
#include "ui/editor/editor_session.h"
#include "ui/editor/flatten.h"
#include "ui/editor/view_mapping.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

using namespace velto::editor;
constexpr int runs = 15;

void annotate(EditorSession& s) {
    const QSize size = s.current().image.size();
    for (int i = 0; i < 300; ++i) {
        const double x = 100 + (i * 97) % (size.width() - 600);
        const double y = 100 + (i * 53) % (size.height() - 400);
        s.selectColor(palette[i % palette.size()]);
        s.selectWidth(i % 3);
        switch (i % 4) {
            case 0:
                s.selectTool(i % 8 == 0 ? Tool::marker : Tool::pen);
                s.down({x, y});
                for (int k = 1; k < 400; ++k) s.move({x + k, y + 80 * std::sin(k / 30.0)});
                s.up();
                break;
            case 1:
                s.selectTool(Tool::arrow);
                s.down({x, y});
                s.move({x + 300, y + 200});
                s.up();
                break;
            case 2:
                s.selectTool(Tool::box);
                s.down({x, y});
                s.move({x + 400, y + 250});
                s.up();
                break;
            default:
                s.selectTool(Tool::text);
                s.tap({x, y});
                s.setText(QStringLiteral("Label %1").arg(i));
                s.commitText();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    EditorSession s(velto::bench::desktopPicture());
    annotate(s);
    const QSize area(1180, 700);
    const ViewMapping m = ViewMapping::fit(area, 1.0, s.current().image.size());
    QImage screen(area, QImage::Format_ARGB32_Premultiplied);
    CanvasCache cache;
    auto frame = [&] {
        QPainter p(&screen);
        p.fillRect(screen.rect(), Qt::darkGray);
        CanvasScene scene{&s.current(), s.pending(), std::nullopt, m.origin, m.factor(), m.dpr};
        paintCanvas(p, scene, cache);
    };
    frame();
    // Undo and Redo change the state, so each of these frames draws every annotation again
    // (the scaled picture is kept).
    const double fresh = velto::bench::medianMs(runs,
                                                [&] {
                                                    s.undo();
                                                    frame();
                                                    s.redo();
                                                    frame();
                                                }) /
                         2;
    const double paint = velto::bench::medianMs(runs, frame);
    // Adding an annotation draws only that one onto the kept frame.
    s.selectTool(Tool::arrow);
    const double added = velto::bench::medianMs(runs, [&] {
        s.down({900, 900});
        s.move({1200, 1000});
        s.up();
        frame();
    });

    s.selectTool(Tool::pen);
    // A stroke already 400 samples long: each move outlines the whole stroke again.
    s.down({500, 500});
    double x = 500;
    for (int i = 0; i < 400; ++i) {
        x += 1;
        s.move({x, 500 + 40 * std::sin(x / 50)});
    }
    const double move = velto::bench::medianMs(runs * 4, [&] {
        x += 3;
        s.move({x, 500 + 40 * std::sin(x / 50)});
        frame();
    });
    s.up();

    // The first flattening also pays for the fresh pages of its buffer; later ones reuse it.
    const double firstFlatten = velto::bench::medianMs(1, [&] { (void)rgba(s.current()); });
    const velto::bench::Timings flatten =
        velto::bench::timesMs(runs, [&] { (void)rgba(s.current()); });

    QTemporaryDir dir;
    velto::host::SharedPng png;
    int n = 0;
    const velto::bench::Timings save = velto::bench::timesMs(runs, [&] {
        const RgbaPixels px = rgba(s.current());
        const QByteArray file =
            png.png(velto::host::Picture{px.bytes, px.width, px.height, true}).result();
        if (!velto::host::ImageFileWriter::write(
                file, dir.filePath(QStringLiteral("shot%1.png").arg(n++))))
            std::abort();
    });

    std::printf("editor, 3840x2160 with 300 annotations (median of %d):\n", runs);
    std::printf("  frame after undo/redo, 1180x700:        %7.2f ms\n", fresh);
    std::printf("  canvas frame fitted into 1180x700:      %7.2f ms\n", paint);
    std::printf("  frame after adding an annotation:       %7.2f ms\n", added);
    std::printf("  move on a 400-point stroke to frame:    %7.2f ms\n", move);
    std::printf("  first flatten to RGBA, fresh buffer:    %7.2f ms\n", firstFlatten);
    std::printf("  flatten to RGBA (_rgba):                %7.2f ms (min %.2f, max %.2f)\n",
                flatten.median, flatten.min, flatten.max);
    std::printf("  Ctrl+S work to the PNG on disk:         %7.2f ms (min %.2f, max %.2f)\n",
                save.median, save.min, save.max);
    return 0;
}
