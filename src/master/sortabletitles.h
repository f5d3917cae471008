#pragma once

// Column titles that sort a list when clicked, and the field chooser of the
// pickers that offers those titles. A click sorts the rows already read:
// first descending (title + " ▼"), then ascending (" ▲"), and so on; every
// other column gets its base title back. The chooser finds a column by its
// current title, so a column carrying a sort mark is not found by its plain
// title until another column is clicked.

#include <QString>
#include <QStringList>

namespace qui {
class DBGrid;
}

class SortableTitles {
public:
    /// Takes the grid's current column titles as the base titles.
    explicit SortableTitles(qui::DBGrid *grid);

    /// Re-reads the base titles from the grid (after its columns changed).
    void takeBaseTitles();
    void setBaseTitle(int column, const QString &title);
    QString baseTitle(int column) const;

    /// The title-click rule; the clicked column becomes the grid's current
    /// column. Returns the sort given to the dataset ("field DESC").
    QString sortBy(int column);

    /// Titles of the visible columns among the first `columns`, in order.
    QStringList visibleTitles(int columns) const;
    /// The field of the first of the first `columns` columns whose current
    /// title equals `title`; empty when none does.
    QString fieldWithTitle(const QString &title, int columns) const;

    static QString descendingMark() { return QStringLiteral(" ▼"); }
    static QString ascendingMark() { return QStringLiteral(" ▲"); }

private:
    qui::DBGrid *m_grid;
    QStringList m_base;
};
