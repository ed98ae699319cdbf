// How the gallery gets its pictures: the reduced PNG reader and the store of reduced copies.
#include "services/capture_item.h"
#include "services/thumb_store.h"
#include "ui/home/reduced_png.h"
#include "ui/home/thumb.h"
#include "ui/home/thumb_cache.h"
#include "ui/home/thumb_picture.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>

namespace velto {
namespace {

// Horizontal and vertical ramps, so that any shift or wrong averaging shows.
QImage ramps(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 90));
    return image;
}

int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

struct PngCase {
    const char* name;
    QImage::Format format;
    int tolerance;  // a palette's colours step by about 11, and the filters differ at the steps
};

class ReducedPng : public ::testing::TestWithParam<PngCase> {};

// Every opaque PNG kind the toolkit writes (true colour, 16 bits, palette, grey) comes out
// reduced like the toolkit's smooth scaling, within rounding.
TEST_P(ReducedPng, OpaqueKindsAreReducedLikeSmoothScaling) {
    QTemporaryDir dir;
    const QString file = dir.filePath("wide.png");
    const QImage source =
        ramps({1500, 900}).convertToFormat(GetParam().format, Qt::ThresholdDither);
    ASSERT_TRUE(source.save(file, "PNG"));
    const std::optional<QImage> reduced = home::readReducedPng(file, thumbWidth);
    ASSERT_TRUE(reduced && !reduced->isNull());
    ASSERT_EQ(reduced->size(), QSize(thumbWidth, 276));
    const QImage expected =
        source.convertToFormat(QImage::Format_RGB32)
            .scaled(reduced->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LE(largestDifference(*reduced, expected), GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReducedPng,
                         ::testing::Values(PngCase{"rgb", QImage::Format_RGB32, 6},
                                           PngCase{"rgb16", QImage::Format_RGBX64, 6},
                                           PngCase{"palette", QImage::Format_Indexed8, 12},
                                           PngCase{"grey", QImage::Format_Grayscale8, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// An 8-bit RGB PNG of `image` whose rows all carry one filter (PNG_FILTER_NONE ... _PAETH).
bool writeFiltered(const QImage& image, const QString& file, int filter) {
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.toLocal8Bit().constData(), "wb"),
                                              &std::fclose);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!out || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out.get());
    png_set_filter(png, 0, filter);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) png_write_row(png, rgb.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Each row filter of the format is undone exactly: a noisy picture written with any one of them
// comes out reduced to the very pixels of the same picture written unfiltered.
TEST(ReducedPngFilters, EveryFilterIsUndoneExactly) {
    QTemporaryDir dir;
    QImage noisy = ramps({1203, 601});
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y,
                           noisy.pixel(x, y) ^ ((x * 7919u + y * 104729u) % 251u * 0x010305u));
    const QString plain = dir.filePath("none.png");
    ASSERT_TRUE(writeFiltered(noisy, plain, PNG_FILTER_NONE));
    const std::optional<QImage> expected = home::readReducedPng(plain, thumbWidth);
    ASSERT_TRUE(expected && !expected->isNull());
    for (const int filter : {PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH}) {
        const QString file = dir.filePath(QStringLiteral("%1.png").arg(filter));
        ASSERT_TRUE(writeFiltered(noisy, file, filter));
        const std::optional<QImage> reduced = home::readReducedPng(file, thumbWidth);
        ASSERT_TRUE(reduced) << filter;
        EXPECT_EQ(*reduced, *expected) << "filter flag " << filter;
    }
}

// A reduced pixel that covers hundreds of rows, as a very wide picture's do, keeps its exact
// mean: bright rows summed past what a short counter holds would turn dark.
TEST(ReducedPngFilters, ManyRowsToOneReducedRowKeepTheirMean) {
    QTemporaryDir dir;
    const QString file = dir.filePath("bright.png");
    QImage bright(900, 1200, QImage::Format_RGB32);
    bright.fill(qRgb(250, 251, 252));
    ASSERT_TRUE(bright.save(file, "PNG"));
    const std::optional<QImage> reduced = home::readReducedPng(file, 3);  // 300 rows a pixel
    ASSERT_TRUE(reduced && !reduced->isNull());
    ASSERT_EQ(reduced->size(), QSize(3, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(reduced->pixel(x, y), qRgb(250, 251, 252));
}

TEST(ReducedPngOther, OtherFilesAreLeftToTheGeneralReaderAndBrokenOnesAreNull) {
    QTemporaryDir dir;
    QImage transparent(1000, 500, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    ASSERT_TRUE(transparent.save(dir.filePath("alpha.png"), "PNG"));
    ASSERT_TRUE(ramps({300, 200}).save(dir.filePath("narrow.png"), "PNG"));
    ASSERT_TRUE(ramps({1000, 500}).save(dir.filePath("photo.jpg"), "JPG"));
    for (const char* name : {"alpha.png", "narrow.png", "photo.jpg", "missing.png"})
        EXPECT_FALSE(home::readReducedPng(dir.filePath(name), thumbWidth)) << name;

    const QString whole = dir.filePath("whole.png"), cut = dir.filePath("cut.png");
    ASSERT_TRUE(ramps({1000, 500}).save(whole, "PNG"));
    QFile in(whole), out(cut);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
    out.write(in.readAll().left(int(in.size() / 2)));
    out.close();
    const std::optional<QImage> broken = home::readReducedPng(cut, thumbWidth);
    ASSERT_TRUE(broken.has_value()) << "a PNG of the kind, cut short";
    EXPECT_TRUE(broken->isNull());
    const QString damaged = dir.filePath("damaged.png");
    ASSERT_TRUE(in.seek(0));
    QByteArray bytes = in.readAll();
    bytes.replace(int(bytes.size() / 2), 64, QByteArray(64, '\xff'));
    QFile changed(damaged);
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write(bytes);
    changed.close();
    const std::optional<QImage> garbled = home::readReducedPng(damaged, thumbWidth);
    ASSERT_TRUE(garbled.has_value()) << "a PNG of the kind with damaged data";
    EXPECT_TRUE(garbled->isNull());
    EXPECT_EQ(home::readThumbPicture(Capture(cut, {}), QString()).picture.kind,
              home::ThumbPicture::Kind::broken);
}

void setTime(const QString& file, const QDateTime& t) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

// Copies whose source is gone or changed go first; then the least recently used beyond the limit.
TEST(ThumbStoreTest, PruneRemovesStaleCopiesThenTheLeastRecentlyUsed) {
    QTemporaryDir dir;
    const ThumbStore store(dir.filePath("cache"));
    const QDateTime t(QDate(2025, 3, 7), QTime(9, 5));
    const QStringList names{"gone", "changed", "old", "recent"};
    for (const QString& name : names) {
        const QString file = dir.filePath(name + ".png");
        ASSERT_TRUE(ramps({600, 300}).save(file, "PNG"));
        setTime(file, t);
        store.keep(reduceToThumb(ramps({600, 300})), QFileInfo(file));
    }
    ASSERT_EQ(QDir(store.dir()).entryList(QDir::Files).size(), 4);
    QFile::remove(dir.filePath("gone.png"));
    setTime(dir.filePath("changed.png"), t.addSecs(60));
    store.prune(1 << 20);
    EXPECT_EQ(QDir(store.dir()).entryList(QDir::Files).size(), 2);

    // Finding a copy marks it as used: the other one is the one to go.
    const QFileInfo old(dir.filePath("old.png")), recent(dir.filePath("recent.png"));
    for (const QFileInfo& copy : QDir(store.dir()).entryInfoList(QDir::Files))
        setTime(copy.absoluteFilePath(), t);
    EXPECT_FALSE(store.find(recent).isNull());
    const qint64 one = QDir(store.dir()).entryInfoList(QDir::Files).front().size();
    store.prune(one + one / 2);
    EXPECT_TRUE(store.find(old).isNull());
    EXPECT_FALSE(store.find(recent).isNull());
}

// A picture the program saves gets its gallery copy at once: the gallery never reads the file.
TEST(ThumbStoreTest, SavedPictureIsShownFromItsKeptCopy) {
    QTemporaryDir dir;
    const QString file = dir.filePath("capture.png"), cache = dir.filePath("cache");
    QImage full(1600, 900, QImage::Format_RGB32);
    full.fill(Qt::darkCyan);
    ASSERT_TRUE(full.save(file, "PNG"));
    QImage shown(1600, 900, QImage::Format_RGB32);
    shown.fill(Qt::darkMagenta);  // tells the copy from the file
    keepThumbOfSaved(shown, file, cache).waitForFinished();
    const home::ThumbPicture picture = home::readThumbPicture(Capture(file, {}), cache).picture;
    ASSERT_EQ(picture.kind, home::ThumbPicture::Kind::picture);
    EXPECT_EQ(picture.image.size(), QSize(thumbWidth, 258));
    const QRgb centre = picture.image.pixel(230, 129);
    EXPECT_NEAR(qRed(centre), qRed(QColor(Qt::darkMagenta).rgb()), 4);
    EXPECT_NEAR(qGreen(centre), qGreen(QColor(Qt::darkMagenta).rgb()), 4);

    keepThumbOfSaved(shown, dir.filePath("never written.png"), cache).waitForFinished();
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 1) << "only for a file on disk";
}

// Pictures are read in the order asked for, those of tiles in view first in the order they were
// painted; a picture no tile waits for any more is not read, one another tile still waits for is.
// Reading starts only once the event loop runs (after the page's paint), so the tiles in view go
// first from the very first picture.
TEST(ThumbCacheTest, TilesInViewGoFirstAndForgottenPicturesAreNotRead) {
    QTemporaryDir dir;
    std::vector<Capture> captures;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        const QString file = dir.filePath(QString(name) + ".png");
        ASSERT_TRUE(ramps({64, 48}).save(file, "PNG"));
        captures.emplace_back(file, QDateTime());
    }
    home::ThumbCache cache(1);
    QStringList order;
    QObject::connect(&cache, &home::ThumbCache::ready,
                     [&](const QString& file) { order << QFileInfo(file).baseName(); });
    for (const Capture& c : captures) EXPECT_FALSE(cache.find(c));
    cache.hurry(captures[4]);
    cache.hurry(captures[2]);
    EXPECT_FALSE(cache.find(captures[2]));  // a second tile waits for "c"
    cache.forget(captures[2]);
    cache.forget(captures[3]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 4; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(order, QStringList({"e", "c", "a", "b"}));
    EXPECT_TRUE(cache.find(captures[4]));
    EXPECT_FALSE(cache.find(captures[3])) << "asked for again";
    EXPECT_TRUE(QTest::qWaitFor([&] { return cache.find(captures[3]).has_value(); }, 5000));
}

// The reduced copies of large pictures are written only once every picture asked for has been
// read, so that writing them never holds up a tile; then each is there for the next run.
TEST(ThumbCacheTest, ReducedCopiesAreKeptAfterThePicturesAreRead) {
    QTemporaryDir dir;
    std::vector<Capture> captures;
    for (const char* name : {"a", "b", "c"}) {
        const QString file = dir.filePath(QString(name) + ".png");
        ASSERT_TRUE(ramps({1000, 500}).save(file, "PNG"));
        captures.emplace_back(file, QFileInfo(file).lastModified());
    }
    QDir(ThumbStore::defaultDir()).removeRecursively();
    home::ThumbCache cache(1);
    int read = 0;
    qsizetype keptWhenAllRead = -1;
    QObject::connect(&cache, &home::ThumbCache::ready, [&] {
        if (++read == int(captures.size()))
            keptWhenAllRead = QDir(ThumbStore::defaultDir()).entryList(QDir::Files).size();
    });
    for (const Capture& c : captures) EXPECT_FALSE(cache.find(c));
    ASSERT_TRUE(QTest::qWaitFor([&] { return read == int(captures.size()); }, 5000));
    EXPECT_EQ(keptWhenAllRead, 0);
    const ThumbStore store;
    for (const Capture& c : captures)
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !store.find(QFileInfo(c.file())).isNull(); }, 5000))
            << c.file().toStdString();
}

// A capture saved over gets its tile from the pixels that were saved, at once and without its
// file or a kept copy being read; the same file changed later is read again. Both for a picture
// that is reduced and for one small enough to be shown as it is.
TEST(ThumbCacheTest, SavedPictureReachesItsTileFromMemory) {
    for (const QSize size : {QSize(1600, 900), QSize(320, 180)}) {
        QTemporaryDir dir;
        const QString file = dir.filePath("capture.png"), cache = dir.filePath("cache");
        QImage onDisk(size, QImage::Format_RGB32);
        onDisk.fill(Qt::darkCyan);
        ASSERT_TRUE(onDisk.save(file, "PNG"));
        QImage saved(size, QImage::Format_RGBA8888_Premultiplied);
        saved.fill(Qt::darkMagenta);  // tells the saved pixels from the file
        keepThumbOfSaved(saved, file, cache).waitForFinished();
        QDir(cache).removeRecursively();

        const Capture capture(file, QFileInfo(file).lastModified());
        const home::Thumb tile(
            capture, [] {}, nullptr);
        ASSERT_TRUE(tile.picture()) << size.width() << " px: shown at once";
        const QImage& shown = tile.picture()->image;
        EXPECT_EQ(shown.width(), std::min(size.width(), thumbWidth));
        EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2),
                  QColor(Qt::darkMagenta).rgb());

        const Capture changed(file, capture.modified().addSecs(5));
        EXPECT_FALSE(home::ThumbCache::instance().find(changed)) << "read from the file";
        home::ThumbCache::instance().forget(changed);
    }
}

}  // namespace
}  // namespace velto
