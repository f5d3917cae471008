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

/// Keys as typed: each to the control that has the focus at that moment
/// (a test without one fails instead of typing nowhere).
inline void typeKeys(const QString &text)
{
    for (QChar c : text) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "no control has the focus";
        QTest::keyClick(focused, c.toLatin1());
    }
}

inline void pressKey(Qt::Key key)
{
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "no control has the focus";
    QTest::keyClick(focused, key);
}

/// A click into the cell, the text typed into its editor, and Tab.
inline void typeIntoCell(qui::DBGrid *grid, int row, const char *field, const QString &text)
{
    ASSERT_NO_FATAL_FAILURE(clickCell(grid, row, field));
    ASSERT_NO_FATAL_FAILURE(typeKeys(text));
    ASSERT_NO_FATAL_FAILURE(pressKey(Qt::Key_Tab));
}

} // namespace qtest
