#pragma once

// Edit masks of the system's kind ("!9999/99/00;1;_", "9999-999;0;_") on
// Qt line edits. Mask characters: 0 required digit, 9 optional digit,
// # optional digit or sign, L/l letter, A/a letter or digit, C/c any
// character (upper case required, lower case optional), > < case, \ literal,
// ! optional positions shown as leading blanks; after ';' whether literals are
// kept in the text (1) and the blank character.

#include <QLineEdit>
#include <QString>

namespace qui {

struct EditMask {
    QString qtMask;    // for QLineEdit::setInputMask, blank char included
    QString blankText; // the text of an empty field ("    /  /  ")
    bool saveLiterals = true;
    QChar blank = QLatin1Char('_');
    bool valid = false; // an empty mask string gives no mask
};

EditMask parseEditMask(const QString &mask);

/// A line edit with an edit mask whose text() reads as the system's masked
/// edits do: blanks are spaces and literals are kept (";1") or left out
/// (";0"); an empty field with kept literals reads as its blank text.
class MaskEdit : public QLineEdit {
public:
    explicit MaskEdit(QWidget *parent = nullptr);
    explicit MaskEdit(const QString &mask, QWidget *parent = nullptr);

    void setEditMask(const QString &mask);
    QString editMask() const { return m_maskText; }
    const EditMask &mask() const { return m_mask; }

    /// The field's text as the windows compare it.
    QString maskedText() const;
    /// Sets the text; literals may be given or left out.
    void setMaskedText(const QString &text);
    /// True when nothing has been typed (the text is the blank text).
    bool isBlank() const;
    /// The blank text of this field's mask.
    QString blankText() const { return m_mask.blankText; }

private:
    QString m_maskText;
    EditMask m_mask;
};

/// The system's text of a Qt masked line edit's content (see MaskEdit).
QString maskedTextOf(const EditMask &mask, const QString &displayText);

} // namespace qui
