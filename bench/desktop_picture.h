#pragma once

#include <QImage>

namespace velto::bench {

// A deterministic 3840×2160 desktop as a screen grab delivers it (32-bit B,G,R,A, alpha 255): a
// gradient wallpaper, overlapping windows with frames and shadows, a code editor and a document
// full of anti-aliased text, a photo with sensor noise, a task bar with icons. Needs a
// QGuiApplication for the fonts.
QImage desktopPicture();

}  // namespace velto::bench
