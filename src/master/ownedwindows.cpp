#include "master/ownedwindows.h"

#include <QMdiSubWindow>

#include "common/globals.h"
#include "shell/mainwindow.h"
#include "shell/placeholder.h"
#include "shell/recordwindow.h"

namespace quelt {

QWidget *openRecordWindow(const QString &formName, const QString &programCode, QWidget *owner)
{
    MainWindow *main = MainWindow::instance();
    if (!main)
        return nullptr;
    main_form_name = formName;
    if (!main->replaceOpenWindow())
        return nullptr;
    main->updateWindowBar();
    main_u_prog = programCode;
    if (!main->checkRights())
        return nullptr;
    QWidget *window = createWindowOrPlaceholder(formName, owner ? owner : main, false);
    main->openChild(window);
    main->updateWindowBar();
    return window;
}

void OwnedWindows::closeAll()
{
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
