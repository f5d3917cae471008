/*
 * Keeps the grid's base column titles so that sorting can mark one column and restore the others.
 * sortBy reads the clicked column's current mark to choose the direction, rewrites every title and
 * sorts the grid's dataset. The look-up methods read the grid's current titles, marks included,
 * not the base ones.
 */
#include "master/sortabletitles.h"

#include "platform/ui/dbgrid.h"

SortableTitles::SortableTitles(qui::DBGrid *grid) : m_grid(grid)
{
    takeBaseTitles();
}

void SortableTitles::takeBaseTitles()
{
    m_base.clear();
    for (int i = 0; i < m_grid->gridColumnCount(); ++i)
        m_base << m_grid->gridColumn(i).title;
}

void SortableTitles::setBaseTitle(int column, const QString &title)
{
    if (column < 0 || column >= m_base.size())
        return;
    m_base[column] = title;
    m_grid->setColumnTitle(column, title);
}

QString SortableTitles::baseTitle(int column) const
{
    // QStringList::value gives an empty string for a column out of range.
    return m_base.value(column);
}

QString SortableTitles::sortBy(int column)
{
    if (column < 0 || column >= m_base.size())
        return QString();
    // For example, a column titled "Name ▼" gives wasDescending true, so it turns into "Name ▲"
    // with "field ASC". Any title without the descending mark, including "Name ▲", sorts DESC
    // next.
    const bool wasDescending = m_grid->gridColumn(column).title.contains(descendingMark());
    for (int i = 0; i < m_base.size(); ++i) {
        if (i != column)
            m_grid->setColumnTitle(i, m_base[i]);
    }
    const QString field = m_grid->gridColumn(column).fieldName;
    const QString sort = field + (wasDescending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    m_grid->setColumnTitle(column, m_base[column] + (wasDescending ? ascendingMark() : descendingMark()));
    // The sort is applied only while the dataset is open; the titles and the selected column
    // change either way.
    if (qdb::Dataset *ds = m_grid->dataset(); ds && ds->isActive())
        ds->setSort(sort);
    m_grid->setSelectedColumn(column);
    return sort;
}

QStringList SortableTitles::visibleTitles(int columns) const
{
    QStringList titles;
    for (int i = 0; i < columns && i < m_grid->gridColumnCount(); ++i) {
        const qui::GridColumn c = m_grid->gridColumn(i);
        if (c.visible)
            titles << c.title;
    }
    return titles;
}

QString SortableTitles::fieldWithTitle(const QString &title, int columns) const
{
    for (int i = 0; i < columns && i < m_grid->gridColumnCount(); ++i) {
        const qui::GridColumn c = m_grid->gridColumn(i);
        if (c.title == title)
            return c.fieldName;
    }
    return QString();
}
