/*
 * Shared pieces of the search dialogs' lists. pickFrom binds a grid's double click and plain typed
 * keys to one pick action. The condition helpers append SQL text and push the bound values in the
 * same order as the placeholders they add.
 */
#include "master/searchlist.h"

#include <QKeyEvent>
#include <QStringList>

#include "common/documentfilter.h"
#include "common/likepattern.h"
#include "master/daterangefield.h"
#include "platform/ui/dbgrid.h"

namespace quelt {

void pickFrom(qui::DBGrid *grid, const std::function<void()> &pick)
{
    grid->onDoubleClicked = pick;
    grid->onKeyPress = [pick](QKeyEvent *event) {
        // Keys with no text, such as the arrows, and any Ctrl or Alt combination return false and
        // are not taken as a pick.
        if (event->text().isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        pick();
        return true;
    };
}

void addDateConditions(QString &sql, QVariantList &values, const DateRangeField &dates, const QString &column)
{
    addRange(sql, values, column, dates.dateFrom(), dates.dateTo());
}

void addKeywordConditions(QString &sql, QVariantList &values, const QString &keyword,
                          std::initializer_list<const char *> columns)
{
    const QString pattern = literalContainsPattern(keyword);
    QStringList any;
    for (const char *column : columns) {
        any << QStringLiteral("%1 like ? escape '!'").arg(QLatin1String(column));
        // Each column gets its own placeholder and its own copy of the pattern, so three columns
        // push three values.
        values << pattern;
    }
    sql += QStringLiteral(" and (") + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

} // namespace quelt
