/*
 * Closes the windows another window opened, each in the way its kind requires.
 */
#include "master/ownedwindows.h"

#include <QMdiSubWindow>

#include "shell/recordwindow.h"

namespace quelt {

void OwnedWindows::closeAll()
{
    // std::exchange empties the list first, so a later call or the destructor finds it empty.
    for (const QPointer<QWidget> &window : std::exchange(m_windows, {})) {
        if (!window)
            continue;
        if (auto *record = dynamic_cast<RecordWindow *>(window.data()))
            record->closeWindow();
        else if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            frame->close();
        else
            window->close();
    }
}

} // namespace quelt
