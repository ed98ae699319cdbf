// Watching the capture folders: missing folders through their parents, bursts told once.
#include "services/folder_watch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

// A failed assertion leaves only this helper, not the calling test. The file is closed when f goes
// out of scope.
void write(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

TEST(FolderWatch, AMissingFolderIsWatchedThroughItsParentUntilItAppears) {
    QTemporaryDir root;
    // Two levels are missing, so the watch has to climb to the nearest folder that exists, which
    // is root.
    const QString folder = root.filePath("Pictures/Captures VELTO");
    int told = 0;
    FolderWatch watch([&] { ++told; }, 100ms);
    watch.watch({folder});
    EXPECT_EQ(watch.watched(), QStringList({root.path()}));

    ASSERT_TRUE(QDir().mkpath(folder));
    // Creating both levels must be told once; 3000 ms is only the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return told == 1; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.watched().contains(folder); }, 3000));
    EXPECT_FALSE(watch.watched().contains(root.path()));

    // Files added, then removed, by someone else.
    write(folder + "/a.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return told == 2; }, 3000));
    ASSERT_TRUE(QFile::remove(folder + "/a.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told == 3; }, 3000));

    // An empty list ends the watching; the wait below is three times the quiet time, so a late
    // report would show.
    watch.watch({});
    write(folder + "/b.png");
    QTest::qWait(300);
    EXPECT_EQ(told, 3) << "stopped";
}

TEST(FolderWatch, ABurstOfChangesIsToldOnceAfterTheQuietTime) {
    QTemporaryDir root;
    int told = 0;
    FolderWatch watch([&] { ++told; }, 200ms);
    // The same folder given twice is watched once.
    watch.watch({root.path(), root.path()});
    EXPECT_EQ(watch.watched(), QStringList({root.path()}));
    // The pauses of 5 ms stay well below the quiet time of 200 ms, so the writes form one burst.
    for (int i = 0; i < 20; ++i) {
        write(root.filePath(QStringLiteral("c%1.png").arg(i)));
        QTest::qWait(5);
    }
    QTest::qWait(600);
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace velto
