#pragma once

// Child windows of the main window, found by their Name (objectName of the
// window inside each sub-window).

#include <QList>
#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace qui {

/// The child windows, the active (topmost) one first.
QList<QMdiSubWindow *> childWindows(const QMdiArea &area);
/// The Name of a child window: its inner window's objectName.
QString childName(const QMdiSubWindow *sub);
/// The first child window (in list order) of that Name, or nullptr.
QMdiSubWindow *findChildWindow(const QMdiArea &area, const QString &name);
/// The sub-window holding a window, or nullptr when it is not a child.
QMdiSubWindow *subWindowOf(const QWidget *window);

} // namespace qui
