// Qt's save dialog as the editor sets it up, driven by a user stand-in: the chosen type's
// extension is added before the dialog looks for an existing file.
#include "ui/editor/save_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace velto::editor {
namespace {

// Calls f with the widget once a top-level widget of type W shows up.
template <typename W>
void whenShown(std::function<void(W*)> f) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) {
                timer->deleteLater();
                timer->stop();
                f(found);
                return;
            }
    });
    timer->start();
}

// Types name with the JPG type chosen, as a user would, and confirms.
void typeAsJpg(QFileDialog* d, const QString& name) {
    auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(1);
    emit types->activated(1);  // what a user's choice in the list sends
    emit types->textActivated(types->currentText());
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    QMetaObject::invokeMethod(d, "accept");
}

TEST(SaveDialog, TypedNameGetsTheTypesExtensionBeforeTheOverwriteQuestion) {
    QTemporaryDir dir;
    QFile existing(dir.filePath("shot.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    bool asked = false;
    whenShown<QFileDialog>([&](QFileDialog* d) {
        whenShown<QMessageBox>([&, d](QMessageBox* box) {
            asked = true;
            box->button(QMessageBox::No)->click();
            QTimer::singleShot(0, d, &QFileDialog::reject);
        });
        typeAsJpg(d, QStringLiteral("shot"));
    });
    EXPECT_FALSE(askSavePath(nullptr, dir.path(), QStringLiteral("Capture.png")));
    EXPECT_TRUE(asked);

    whenShown<QFileDialog>([](QFileDialog* d) { typeAsJpg(d, QStringLiteral("fresh")); });
    const std::optional<SaveChoice> choice =
        askSavePath(nullptr, dir.path(), QStringLiteral("Capture.png"));
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->path, dir.filePath("fresh.jpg"));
    EXPECT_TRUE(choice->jpgType);
}

TEST(SaveDialog, ExtensionRules) {
    EXPECT_EQ(withTypeExtension("/a/shot", true), "/a/shot.jpg");
    EXPECT_EQ(withTypeExtension("/a/shot", false), "/a/shot.png");
    // Never bytes of one type under another type's extension.
    EXPECT_EQ(withTypeExtension("/a/shot.bmp", true), "/a/shot.bmp.jpg");
    EXPECT_EQ(withTypeExtension("/a/shot.v2", false), "/a/shot.v2.png");
    EXPECT_EQ(withTypeExtension("/a/shot.PNG", true), "/a/shot.PNG");
    EXPECT_EQ(withTypeExtension("/a/shot.jpeg", false), "/a/shot.jpeg");
    EXPECT_TRUE(isJpegPath("/a/b.JPEG"));
    EXPECT_TRUE(isJpegPath("/a/b.jpg"));
    EXPECT_FALSE(isJpegPath("/a/b.bmp"));
    EXPECT_FALSE(isJpegPath("/a/jpg"));
}

}  // namespace
}  // namespace velto::editor
