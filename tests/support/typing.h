#pragma once

// Typing into a box as a user does: keys over its whole contents, and
// leaving it (the moment data-aware and typed fields take what was typed);
// typing into a grid's cell through the cell editor the grid opens.

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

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

/// The column of a grid that shows `field`; -1 when none does.
inline int gridColumnOf(const qui::DBGrid *grid, const char *field)
{
    for (int i = 0; i < grid->gridColumnCount(); ++i)
        if (grid->gridColumn(i).fieldName == QLatin1String(field))
            return i;
    return -1;
}

/// Shows `window` at `size` as the active window and gives `grid` the focus,
/// so that keys and clicks reach it as a user's do; answers the grid.
inline qui::DBGrid *focusGridOf(QWidget &window, qui::DBGrid *grid, QSize size = QSize(1200, 700))
{
    window.resize(size);
    window.show();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    return grid;
}

/// A cell editor of the grid has the focus.
inline bool cellEditorOpen(const qui::DBGrid *grid)
{
    QWidget *focused = QApplication::focusWidget();
    return focused && focused != grid && grid->isAncestorOf(focused);
}

/// A left click into the cell at `row` (0-based) of the column showing `field`.
inline void clickCell(qui::DBGrid *grid, int row, const char *field)
{
    const int column = gridColumnOf(grid, field);
    ASSERT_GE(column, 0) << field;
    const QModelIndex index = grid->model()->index(row, column);
    ASSERT_TRUE(index.isValid()) << "row " << row << " of " << field;
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

/// A key to the control that has the focus (a test without one fails
/// instead of typing nowhere).
inline void pressKey(Qt::Key key)
{
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "no control has the focus";
    QTest::keyClick(focused, key);
}

/// How the user opens a cell's editor.
enum class CellOpening {
    DoubleClick, // a double click on the cell
    F2,          // a click on the cell, then F2
    FirstKey,    // a click on the cell, then the first key typed
};

/// Keys to the control that has the focus at that moment, one by one; a
/// character beyond Latin-1 comes as a key that carries only its text.
inline void typeKeys(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

/// Types `text` into the cell of `field` on row `row` of a grid as a user
/// does: the editor opened by `opening`, the keys sent to the focused
/// editor, then `finish` (Qt::Key_unknown: none). The grid's window must be
/// shown and active. False when no editor took the keys.
inline bool typeIntoCell(qui::DBGrid *grid, int row, const char *field, const QString &text,
                         CellOpening opening = CellOpening::DoubleClick, Qt::Key finish = Qt::Key_Return)
{
    const int column = gridColumnOf(grid, field);
    if (column < 0)
        return false;
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    if (opening == CellOpening::DoubleClick) {
        // The second press of a double click comes as the double-click event.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    } else if (opening == CellOpening::F2) {
        QTest::keyClick(grid, Qt::Key_F2);
    }
    QString keys = text;
    if (opening == CellOpening::FirstKey && !keys.isEmpty()) {
        grid->setFocus();
        typeKeys(keys.left(1)); // the grid opens its editor with this key
        keys.remove(0, 1);
    }
    if (!cellEditorOpen(grid))
        return false;
    typeKeys(keys);
    if (finish != Qt::Key_unknown)
        QTest::keyClick(QApplication::focusWidget(), finish);
    return true;
}

} // namespace qtest
