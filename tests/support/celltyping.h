#pragma once

// Typing into a grid cell as a user does: the cell's editor opened with F2,
// key events sent to the editor that has the focus, Enter to take it.

#include <QStringList>
#include <QTest>

#include "platform/ui/dbgrid.h"

namespace qtest {

/// Types `text` over the cell of `field` on the grid's current row and
/// presses Enter; false when the grid has no such column or no editor opened.
inline bool typeIntoCell(qui::DBGrid *grid, const char *field, const QString &text)
{
    int column = -1;
    for (int i = 0; i < grid->gridColumnCount() && column < 0; ++i)
        if (grid->gridColumn(i).fieldName == QLatin1String(field))
            column = i;
    if (column < 0 || !grid->dataset())
        return false;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(grid->dataset()->recNo() - 1, column));
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = grid->focusWidget();
    if (!editor || editor == grid)
        return false;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier); // over what the cell shows
    for (const QChar c : text) {
        // QTest::keyClicks sends Latin-1 only: a full-width digit goes as its text.
        if (c.unicode() < 0x80)
            QTest::keyClicks(editor, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    return true;
}

/// What a number cell refuses: NaN, infinity, a number beyond a double,
/// letters and full-width digits.
inline QStringList unreadableNumbers()
{
    return {QStringLiteral("NaN"),   QStringLiteral("inf"), QStringLiteral("-inf"),
            QStringLiteral("1e400"), QStringLiteral("abc"), QStringLiteral("\uFF11\uFF12")};
}

} // namespace qtest
