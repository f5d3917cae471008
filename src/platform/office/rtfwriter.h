#pragma once

#include "platform/office/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qoffice {

/// Text as RTF: backslash and braces escaped, characters beyond ASCII as
/// \uN with a "?" for readers that lack Unicode, line breaks as \line and
/// tabs as \tab.
QByteArray rtfEscape(const QString &text);

/// Builds a small RTF document: paragraphs, tables of text, JPEG or PNG
/// pictures and page breaks, in one font that carries Chinese text.
class RtfWriter {
public:
    enum class Align { Left, Centre, Right };
    struct TextStyle {
        double pointSize = 12;
        bool bold = false;
        Align align = Align::Left;
    };

    explicit RtfWriter(const QString &fontFamily = QStringLiteral("Noto Sans CJK TC"));

    void addParagraph(const QString &text, const TextStyle &style);
    void addParagraph(const QString &text) { addParagraph(text, TextStyle()); }
    /// A table; column widths in millimetres (equal widths when empty); the
    /// first row in bold when `headerRow`.
    void addTable(const QList<QStringList> &rows, const QList<double> &columnWidthsMm = {}, bool headerRow = true);
    /// A JPEG or PNG picture shown `widthMm` wide (its own size when 0);
    /// false when the data is neither.
    bool addPicture(const QByteArray &data, double widthMm = 0);
    void addPageBreak();

    QByteArray toRtf() const;
    Result save(const QString &path) const;

private:
    QString m_font;
    QByteArray m_body;
};

} // namespace qoffice
