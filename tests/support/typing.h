#pragma once

// Typing into a box as a user does: keys over its whole contents, and
// leaving it (the moment data-aware and typed fields take what was typed).

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/db/dataset.h"

namespace qtest {

/// Types `text` over the edit's contents as keys; an empty text clears it.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    if (text.isEmpty()) {
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(edit, &del);
    }
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

/// The focus leaves `widget` (Tab).
inline void leave(QWidget *widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &out);
}

/// Types text into a column of the current line of a document's lines, as
/// the grid's cell editor would, and posts the line.
inline bool typeLine(qdb::Dataset &lines, const char *column, const QString &text)
{
    if (!lines.isEditing())
        lines.edit();
    const bool ok = lines.fieldByName(QLatin1String(column)).setText(text);
    return lines.post() && ok;
}

/// Appends a line and types a product number into it.
inline bool typeProduct(qdb::Dataset &lines, const QString &itemNo)
{
    if (lines.isEditing())
        lines.post();
    lines.append();
    const bool ok = lines.fieldByName(QStringLiteral("item_no")).setText(itemNo);
    if (lines.isEditing())
        lines.post();
    return ok;
}

} // namespace qtest
