// How the gallery gets its pictures: the reduced PNG reader and the store of reduced copies.
#include "services/capture_item.h"
#include "services/thumb_store.h"
#include "ui/home/reduced_png.h"
#include "ui/home/thumb_cache.h"
#include "ui/home/thumb_picture.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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
    EXPECT_EQ(home::readThumbPicture(Capture(cut, {}), QString()).kind,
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
    const home::ThumbPicture picture = home::readThumbPicture(Capture(file, {}), cache);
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
    for (const Capture& c : captures) EXPECT_FALSE(cache.find(c));  // "a" is being read
    cache.hurry(captures[4]);
    cache.hurry(captures[2]);
    EXPECT_FALSE(cache.find(captures[2]));  // a second tile waits for "c"
    cache.forget(captures[2]);
    cache.forget(captures[3]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 4; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(order, QStringList({"a", "e", "c", "b"}));
    EXPECT_TRUE(cache.find(captures[4]));
    EXPECT_FALSE(cache.find(captures[3])) << "asked for again";
    EXPECT_TRUE(QTest::qWaitFor([&] { return cache.find(captures[3]).has_value(); }, 5000));
}

}  // namespace
}  // namespace velto
