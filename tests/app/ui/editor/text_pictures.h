#pragma once

#include <QImage>
#include <QString>

namespace velto::editor {

// A paragraph of three lines in each language, as the text recognition tests read them.
extern const QString french;
extern const QString english;

// Black text on white at a screen's size, as in a dialog.
QImage paragraph(const QString& text);

// How many of the words of expected (three letters or more) come back in found, 0–1.
double recall(const QString& expected, const QString& found);

}  // namespace velto::editor
