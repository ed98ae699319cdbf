/*
 * Builds a wrapping row of two chips and a device list whose state lives in the shared settings,
 * not in the widgets. Clicks and picks write to the settings, and sync() reads them back into the
 * row. Nothing here listens for settings changes, so the row rereads them only when sync() runs.
 */
#include "sound_row.h"

#include "flow_layout.h"
#include "settings/settings.h"
#include "theme/app_theme.h"
#include "toggle.h"
#include "ui/widgets/overlay_style.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalBlocker>

namespace velto::home {

SoundRow::SoundRow(QWidget* parent)
    : QWidget(parent),
      pc_(new Toggle(Glyph::speaker, QStringLiteral("Son du PC"), QStringLiteral("PC sound"),
                     this)),
      mic_(new Toggle(Glyph::microphone, QStringLiteral("Micro"), QStringLiteral("Microphone"),
                      this)),
      list_(new QComboBox(this)) {
    auto* row = new FlowLayout(this, 8);
    row->addWidget(pc_);
    row->addWidget(mic_);
    row->addWidget(list_);
    list_->setObjectName(QStringLiteral("micList"));
    // Long device names are cut with an ellipsis, in the list and in the box.
    list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list_->setMinimumContentsLength(18);
    list_->view()->setTextElideMode(Qt::ElideRight);
    list_->setFixedHeight(38);
    list_->setCursor(Qt::PointingHandCursor);
    connect(pc_, &QAbstractButton::clicked, this,
            [] { Settings::instance().update({.sysAudio = !Settings::instance().sysAudio()}); });
    connect(mic_, &QAbstractButton::clicked, this, [this] {
        Settings::instance().update({.mic = !Settings::instance().mic()});
        emit micToggled();
    });
    // activated comes only from a choice by the user, so the index set in sync() never writes a
    // device back.
    connect(list_, &QComboBox::activated, this, [this](int index) {
        Settings::instance().update({.micDevice = list_->itemText(index)});
    });
    sync();
}

void SoundRow::setMics(const QStringList& mics) {
    // Kept in the same order as the list's items, because sync() uses a position in mics_ as the
    // list index.
    mics_ = mics;
    // Refilling moves the current index; listeners on micList() must not take that for a choice.
    const QSignalBlocker quiet(list_);
    list_->clear();
    list_->addItems(mics);
    sync();
}

void SoundRow::sync() {
    const Settings& s = Settings::instance();
    pc_->setSelected(s.sysAudio());
    mic_->setSelected(s.mic());
    // With microphones A and B, a stored B gives 1; a stored C gives -1, so row 0 is shown while
    // the setting stays C.
    const qsizetype current = mics_.indexOf(s.micDevice());
    {
        const QSignalBlocker quiet(list_);
        list_->setCurrentIndex(current >= 0 ? int(current) : 0);
    }
    list_->setFont(overlay::unitFont(*this, 13, QFont::Medium));
    // The colours are written into the sheet as text, so it is rebuilt at each sync. HexArgb keeps
    // the line colour's alpha, which plain name() drops.
    list_->setStyleSheet(QStringLiteral("QComboBox { color: %1; background: transparent;"
                                        " border: 1px solid %2; border-radius: 10px;"
                                        " padding: 0 10px; }")
                             .arg(Accent::text().name(), Accent::line().name(QColor::HexArgb)));
    list_->setVisible(s.mic() && mics_.size() > 1);
}

}  // namespace velto::home
