#include "platform/ui/mdi.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace qui {

QList<QMdiSubWindow *> childWindows(const QMdiArea &area)
{
    QList<QMdiSubWindow *> list;
    // A closed window waiting to be freed is hidden; it no longer counts.
    for (QMdiSubWindow *s : area.subWindowList(QMdiArea::StackingOrder))
        if (!s->isHidden())
            list.append(s);
    std::reverse(list.begin(), list.end());
    // The active window leads even when the stacking order lags behind.
    if (QMdiSubWindow *active = area.activeSubWindow()) {
        const qsizetype at = list.indexOf(active);
        if (at > 0)
            list.move(at, 0);
    }
    return list;
}

QString childName(const QMdiSubWindow *sub)
{
    if (!sub)
        return {};
    return sub->widget() ? sub->widget()->objectName() : sub->objectName();
}

QMdiSubWindow *findChildWindow(const QMdiArea &area, const QString &name)
{
    for (QMdiSubWindow *s : childWindows(area))
        if (childName(s) == name)
            return s;
    return nullptr;
}

QMdiSubWindow *subWindowOf(const QWidget *window)
{
    for (QWidget *p = window ? window->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *s = qobject_cast<QMdiSubWindow *>(p))
            return s;
    return nullptr;
}

} // namespace qui
