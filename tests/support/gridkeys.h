#pragma once

// A user at a data grid: a click into a cell, then keys to whatever has the
// focus at that moment (the grid, then the cell editor the first key opens).

#include <QApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/ui/dbgrid.h"

namespace qtest {

/// The grid column showing `field`, or -1.
inline int columnOf(const qui::DBGrid *grid, const char *field)
{
    for (int i = 0; i < grid->gridColumnCount(); ++i)
        if (grid->gridColumn(i).fieldName == QLatin1String(field))
            return i;
    return -1;
}

/// A left click into the cell at `row` (0-based) of the column showing `field`.
inline void clickCell(qui::DBGrid *grid, int row, const char *field)
{
    const int column = columnOf(grid, field);
    ASSERT_GE(column, 0) << field;
    const QModelIndex index = grid->model()->index(row, column);
    ASSERT_TRUE(index.isValid()) << "row " << row << " of " << field;
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

/// Keys as typed: each to the control that has the focus at that moment.
inline void typeKeys(const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

inline void pressKey(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

/// A click into the cell, the text typed into its editor, and Tab.
inline void typeIntoCell(qui::DBGrid *grid, int row, const char *field, const QString &text)
{
    clickCell(grid, row, field);
    typeKeys(text);
    pressKey(Qt::Key_Tab);
}

} // namespace qtest
