#pragma once

#include <QString>

namespace velto {

// What an encoder printed on its standard error, kept up to a bound so that a long recording's
// progress reports do not pile up.
class DiagnosticText {
public:
    static constexpr qsizetype limit = 20000;

    // Chunks are taken while the text is shorter than the limit; the one that crosses it is
    // still kept whole.
    void append(const QString& chunk);
    const QString& text() const { return text_; }
    // The last line that is not blank, trimmed; progress reports end in carriage returns.
    QString lastLine() const;

private:
    QString text_;
};

}  // namespace velto
