/*
 * Translates the system's edit-mask strings into Qt input masks and reads a Qt masked line edit's
 * content back in the system's form. parseEditMask builds an EditMask once: the Qt mask, the blank
 * character, whether literals are kept, and the text of an empty field. maskedTextOf walks that Qt
 * mask again to tell slots from literals in the display text. MaskEdit keeps the parsed mask and
 * routes its reads and writes through these two functions.
 */
#include "platform/ui/mask.h"

namespace qui {
namespace {

// Characters with a meaning in Qt masks that must be escaped as literals.
bool qtSpecial(QChar c)
{
    // A literal that is one of these characters gets a backslash in the Qt mask so Qt reads it as
    // itself; a literal 'A', for example, becomes "\A".
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb<>![]{}\\");
    return special.contains(c);
}

} // namespace

EditMask parseEditMask(const QString &mask)
{
    EditMask m;
    if (mask.isEmpty())
        return m;
    // Split off the two trailing sections; a "\;" inside the mask is literal.
    QStringList sections;
    QString cur;
    // An escaped pair is copied whole, backslash included, so a "\;" does not split a section and
    // the body's '\\' case still sees it as a literal.
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            cur += c;
            cur += mask.at(++i);
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    const QString body = sections.value(0);
    // Anything but "0" in the second section keeps literals, so ";1" and an empty section both
    // keep them, and a mask with no second section keeps the default true.
    if (sections.size() > 1)
        m.saveLiterals = sections.at(1).trimmed() != QLatin1String("0");
    // Only the first character of the third section is used; an empty or missing section leaves
    // the default '_'.
    if (sections.size() > 2 && !sections.at(2).isEmpty())
        m.blank = sections.at(2).at(0);

    QString qt, blankText;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        switch (c.unicode()) {
        case '!':
            continue; // Qt keeps optional slots where they stand
        case '>':
        case '<':
            qt += c;
            continue;
        // The digit codes swap: the system's required digit 0 is Qt's 9, and the system's optional
        // digit 9 is Qt's 0.
        case '0':
            qt += QLatin1Char('9');
            break;
        case '9':
            qt += QLatin1Char('0');
            break;
        case '#':
            qt += QLatin1Char('#');
            break;
        case 'L':
            qt += QLatin1Char('A');
            break;
        case 'l':
            qt += QLatin1Char('a');
            break;
        case 'A':
            qt += QLatin1Char('N');
            break;
        case 'a':
            qt += QLatin1Char('n');
            break;
        case 'C':
            qt += QLatin1Char('X');
            break;
        case 'c':
            qt += QLatin1Char('x');
            break;
        // A trailing backslash with nothing after it adds nothing.
        case '\\':
            if (i + 1 < body.size()) {
                const QChar lit = body.at(++i);
                qt += qtSpecial(lit) ? QString(QLatin1Char('\\')) + lit : QString(lit);
                if (m.saveLiterals)
                    blankText += lit;
            }
            continue;
        default:
            qt += qtSpecial(c) ? QString(QLatin1Char('\\')) + c : QString(c);
            if (m.saveLiterals)
                blankText += c;
            continue;
        }
        // Each slot adds one space to the blank text. For "!9999/99/00;1;_" this gives the Qt mask
        // "0000/00/99;_" and the blank text "    /  /  ".
        if (m.saveLiterals)
            blankText += QLatin1Char(' ');
    }
    m.qtMask = qt + QLatin1Char(';') + m.blank;
    m.blankText = m.saveLiterals ? blankText : QString();
    m.valid = true;
    return m;
}

QString maskedTextOf(const EditMask &mask, const QString &displayText)
{
    if (!mask.valid)
        return displayText;
    // Walk the mask again to tell slots from literals in the display text.
    QString out;
    int pos = 0;
    // The body stops before the ";blank" that parseEditMask appended.
    const QString body = mask.qtMask.left(mask.qtMask.lastIndexOf(QLatin1Char(';')));
    for (int i = 0; i < body.size(); ++i) {
        QChar c = body.at(i);
        bool literal = true;
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!'))
            continue;
        if (c == QLatin1Char('\\') && i + 1 < body.size()) {
            c = body.at(++i);
        } else if (QStringLiteral("AaNnXx90Dd#HhBb").contains(c)) {
            literal = false;
        }
        // Each mask position takes one display character; a display text shorter than the mask
        // reads as blanks for the rest.
        const QChar shown = pos < displayText.size() ? displayText.at(pos) : QChar(mask.blank);
        ++pos;
        if (literal) {
            if (mask.saveLiterals)
                out += shown;
        } else {
            // Example: the mask "9999-999;0;_" showing "1234-5__" gives "12345  ", which is
            // trimmed below to "12345".
            out += shown == mask.blank ? QChar(QLatin1Char(' ')) : shown;
        }
    }
    return mask.saveLiterals ? out : out.trimmed();
}

MaskEdit::MaskEdit(QWidget *parent) : QLineEdit(parent) {}

MaskEdit::MaskEdit(const QString &mask, QWidget *parent) : QLineEdit(parent)
{
    setEditMask(mask);
}

void MaskEdit::setEditMask(const QString &mask)
{
    m_maskText = mask;
    m_mask = parseEditMask(mask);
    // An invalid mask comes from an empty string, and setting an empty input mask leaves the line
    // edit unmasked.
    setInputMask(m_mask.valid ? m_mask.qtMask : QString());
}

QString MaskEdit::maskedText() const
{
    if (!m_mask.valid)
        return text();
    return maskedTextOf(m_mask, displayText());
}

void MaskEdit::setMaskedText(const QString &value)
{
    if (!m_mask.valid) {
        setText(value);
        return;
    }
    // Qt places the characters of setText into the slots, skipping the
    // literals it meets; blanks stand for empty slots.
    QString t = value;
    // Spaces become the blank character so Qt treats them as empty slots; with '_', "2024/01/  "
    // is set as "2024/01/__".
    t.replace(QLatin1Char(' '), m_mask.blank);
    setText(t);
}

bool MaskEdit::isBlank() const
{
    // Both sides are trimmed, so with literals dropped the blank text is empty and any all-blank
    // field counts as blank.
    return maskedText().trimmed() == m_mask.blankText.trimmed();
}

} // namespace qui
