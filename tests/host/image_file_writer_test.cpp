/*
 * Saves pictures as PNG or JPEG into a temporary folder and checks that a save either produces the
 * complete picture or fails without a trace. The fixture sends JPEGs through the writer itself,
 * while PNGs are first encoded by SharedPng and then written as finished bytes. Refusals are
 * judged by comparing the folder's listing and the target's content before and after the attempt.
 * Tests that lock a path register it with the fixture, which unlocks it again before the temporary
 * folder is removed.
 */
#include "host/image_file_writer.h"
#include "host/shared_png.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <vector>

#include "test_pictures.h"

namespace velto::host {
namespace {

// An unreadable or missing file gives empty bytes, the same as an empty file; callers that need
// the difference compare the folder listing as well.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT here only leaves this helper: the test is marked as failed but carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The span points into the array without owning it. Passing a temporary is fine only when the span
// is used up within the same full expression, as the decode calls here do.
std::span<const uint8_t> asBytes(const QByteArray& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
}

// Hidden entries are included so that a temporary file with a leading dot, left by a failed save,
// shows up.
QStringList listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Root ignores permission bits, so as root a file or folder is made immutable instead (the
// kernel refuses to change, create in, rename onto or remove from it, even for root).
bool setImmutable(const QString& path, bool on) {
    // Opening read-only is enough to change the attributes, and O_NONBLOCK keeps the open from
    // waiting.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // The flags are written back only if they could be read; otherwise the zero they started from
    // would wipe the file's other attributes.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

class ImageFileWriterTest : public testing::Test {
protected:
    // Runs after a failed ASSERT too, and before _dir deletes its folder, which would fail on
    // locked entries. The immutable attribute goes first, because chmod is refused while it is
    // set.
    void TearDown() override {
        for (const QString& path : _readOnly) {
            if (::geteuid() == 0) setImmutable(path, false);
            ::chmod(QFile::encodeName(path).constData(), 0755);
        }
    }

    QString path(const QString& name) const { return _dir.filePath(name); }

    // The path is recorded before it is locked, so TearDown also undoes an attempt that failed.
    void makeReadOnly(const QString& target) {
        _readOnly.push_back(target);
        if (::geteuid() == 0) {
            ASSERT_TRUE(setImmutable(target, true))
                << "running as root, the test needs the immutable attribute (CAP_LINUX_IMMUTABLE "
                   "and a file system that supports it) for "
                << target.toStdString();
        } else {
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0555), 0);
        }
    }

    bool save(const QString& target, bool jpg = false) {
        return saveAs(kWidth, kHeight, target, jpg);
    }

    // The size is passed separately from the pixels so that a test can claim one that _picture
    // does not have.
    bool saveAs(int w, int h, const QString& target, bool jpg) {
        if (jpg) return _writer.saveJpeg(_picture.data(), w, h, false, target);
        const QByteArray pixels(reinterpret_cast<const char*>(_picture.data()),
                                qsizetype(_picture.size()));
        // Encoding may finish later, so result() blocks until the PNG is there.
        QFuture<QByteArray> png = _png.png({channel::Bytes(pixels), w, h, false});
        return ImageFileWriter::write(png.result(), target);
    }

    // The save must fail and leave the folder, and the file already at target, as they were.
    void expectRefusedAndUntouched(const QString& target) {
        // When the parent is missing or is a file, both listings are empty and prove little, so
        // the test for those cases checks the parent itself.
        const QString folder = QFileInfo(target).absolutePath();
        const QStringList before = listing(folder);
        const QByteArray earlier = readFile(target);
        EXPECT_FALSE(save(target));
        EXPECT_EQ(listing(folder), before);
        EXPECT_EQ(readFile(target), earlier);
    }

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;
    QTemporaryDir _dir;
    ImageFileWriter _writer;
    SharedPng _png;
    std::vector<uint8_t> _picture = test::makeBgraPicture(kWidth, kHeight, 4);
    QStringList _readOnly;
};

TEST_F(ImageFileWriterTest, WritesAPngThatDecodesToThePictureAndReplacesAnEarlierFile) {
    writeFile(path("shot.png"), "an earlier file");
    ASSERT_TRUE(save(path("shot.png")));
    const auto decoded = test::decodePng(asBytes(readFile(path("shot.png"))));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->w, kWidth);
    EXPECT_EQ(decoded->h, kHeight);
    EXPECT_TRUE(decoded->rgb == test::expectedRgb(_picture));
    // The target must be the only entry, which shows that no temporary file stays behind.
    EXPECT_EQ(listing(_dir.path()), QStringList{"shot.png"});
}

TEST_F(ImageFileWriterTest, TheFormatFollowsTheFlagNotTheExtension) {
    struct Case {
        const char* name;
        bool jpg;
        QByteArray magic;
    };
    const Case cases[] = {{"jpeg.png", true, QByteArray("\xFF\xD8\xFF")},
                          {"png.jpg", false, QByteArray("\x89PNG\r\n\x1A\n")},
                          {"no-extension", true, QByteArray("\xFF\xD8\xFF")}};
    for (const Case& c : cases) {
        ASSERT_TRUE(save(path(c.name), c.jpg)) << c.name;
        EXPECT_TRUE(readFile(path(c.name)).startsWith(c.magic)) << c.name;
    }
    const auto jpeg = test::decodeJpeg(asBytes(readFile(path("jpeg.png"))));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->w, kWidth);
}

TEST_F(ImageFileWriterTest, RefusesAMissingFolderOrAParentThatIsAFile) {
    expectRefusedAndUntouched(path("missing/shot.png"));
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
    writeFile(path("notes.txt"), "text");
    expectRefusedAndUntouched(path("notes.txt/shot.png"));
    EXPECT_EQ(readFile(path("notes.txt")), "text");
}

// Locking the folder does not stop an ordinary write into the file already there, so this refusal
// also rules out overwriting it in place.
TEST_F(ImageFileWriterTest, RefusesAReadOnlyFolder) {
    ASSERT_TRUE(QDir(_dir.path()).mkdir("locked"));
    writeFile(path("locked/shot.png"), "an earlier file");
    makeReadOnly(path("locked"));
    expectRefusedAndUntouched(path("locked/shot.png"));
    expectRefusedAndUntouched(path("locked/new.png"));
}

// For an ordinary user the folder stays writable, and a rename could replace the file whatever its
// mode. The refusal therefore has to take the target's own permissions into account.
TEST_F(ImageFileWriterTest, RefusesAReadOnlyFile) {
    writeFile(path("shot.png"), "an earlier file");
    makeReadOnly(path("shot.png"));
    expectRefusedAndUntouched(path("shot.png"));
}

TEST_F(ImageFileWriterTest, RefusesAPathThatIsAFolder) {
    ASSERT_TRUE(QDir(_dir.path()).mkdir("shot.png"));
    expectRefusedAndUntouched(path("shot.png"));
    EXPECT_TRUE(QFileInfo(path("shot.png")).isDir());
}

TEST_F(ImageFileWriterTest, AWriteThatFailsPartWayLeavesTheEarlierFile) {
    // A file size limit makes the write fail after 4 KiB, as a full disk would.
    writeFile(path("shot.png"), "an earlier file");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ kills the process when the limit is passed; ignored, it lets the write
    // return an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, because a process without privileges could not raise the
    // hard one again.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    expectRefusedAndUntouched(path("shot.png"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
}

TEST_F(ImageFileWriterTest, AnEncoderFailureLeavesNothingBehindAndTheWriterGoesOn) {
    writeFile(path("shot.png"), "an earlier file");
    const QStringList before = listing(_dir.path());
    struct Case {
        int w;
        int h;
        bool jpg;
    };
    // Empty pictures, a PNG larger than its pixels, a JPEG beyond 65500 pixels: all refused
    // before any file is written.
    const Case cases[] = {{0, 1, false}, {0, 1, true}, {400'000'000, 1, false}, {70000, 1, true}};
    for (const Case& c : cases) {
        for (const QString& name : {QString("shot.png"), QString("new.png")}) {
            EXPECT_FALSE(saveAs(c.w, c.h, path(name), c.jpg)) << c.w << " " << c.jpg;
        }
    }
    EXPECT_EQ(listing(_dir.path()), before);
    EXPECT_EQ(readFile(path("shot.png")), "an earlier file");
    // The same writer and PNG encoder must still work after all those failures.
    EXPECT_TRUE(save(path("shot.png")));
}

}  // namespace
}  // namespace velto::host
