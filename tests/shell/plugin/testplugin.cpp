// A plug-in window for the table-driven menu tests: GetChildForm makes a
// labelled window with the Name it is given; the counters let the tests see
// what the program called.

#include <QLabel>

#include "shell/pluginapi.h"

namespace {
int g_childFormCalls = 0;
int g_buttonCloseCalls = 0;
} // namespace

extern "C" {

Q_DECL_EXPORT void GetChildForm(void *owner, const char *formName, void **window)
{
    ++g_childFormCalls;
    auto *label = new QLabel(QStringLiteral("外掛視窗"));
    label->setObjectName(QString::fromUtf8(formName));
    label->setWindowTitle(QStringLiteral("外掛視窗"));
    label->setAttribute(Qt::WA_DeleteOnClose);
    *window = label;
}

Q_DECL_EXPORT void dll_ButtonClose(void **cell)
{
    ++g_buttonCloseCalls;
    *cell = &g_buttonCloseCalls;
}

Q_DECL_EXPORT int testplugin_calls(int which)
{
    return which == 0 ? g_childFormCalls : g_buttonCloseCalls;
}

} // extern "C"
