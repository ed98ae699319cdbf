/*
 * Draws sample paragraphs as black text on a white picture and scores how many words of an
 * expected text turn up in a found one. The score looks at words alone: case, punctuation, line
 * breaks and order do not count.
 */
#include "app/ui/editor/text_pictures.h"

#include <QFont>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

namespace velto::editor {

const QString french = QStringLiteral(
    "Ouvrez le menu des réglages, choisissez le dossier des captures\n"
    "et cliquez sur Enregistrer. Chaque image garde sa date et son heure,\n"
    "même après une copie vers une clé ou un autre ordinateur.");
const QString english = QStringLiteral(
    "Open the settings menu, choose the folder for your captures\n"
    "and click Save. Every picture keeps its date and time,\n"
    "even after it was copied to a stick or another computer.");

QImage paragraph(const QString& text) {
    QImage image(760, 110, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(Qt::black);
    // Without a word-wrap flag the lines break only at the newlines in the text, so each line must
    // fit the 736 pixels between the margins.
    p.drawText(image.rect().adjusted(12, 10, -12, -10), Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

namespace {

QStringList words(const QString& text) {
    static const QRegularExpression nonLetters(QStringLiteral("[^\\p{L}]+"));
    QStringList out;
    for (const QString& w : text.toLower().split(nonLetters, Qt::SkipEmptyParts))
        if (w.size() >= 3) out << w;
    return out;
}

}  // namespace

double recall(const QString& expected, const QString& found) {
    const QStringList want = words(expected), got = words(found);
    int hits = 0;
    // Repeated words count each time: one "and" found scores both in the English sample. Extra
    // found words cost nothing. The expected text needs at least one word of three letters, as
    // their count is the divisor.
    for (const QString& w : want) hits += got.contains(w);
    return double(hits) / want.size();
}

}  // namespace velto::editor
