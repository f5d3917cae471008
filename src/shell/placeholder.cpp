/*
 * Builds the window shown for a Name that the window registry cannot create: a titled page saying
 * the function is not available, with a 離開 button. createWindowOrPlaceholder tries the registry
 * first. Otherwise it takes the caption from the menu table, or uses the Name itself, and makes a
 * dialog or a child window, which it records as the Name's last instance. showModalWindow runs a
 * dialog modally and frees it, or wraps any other widget in a temporary modal dialog.
 */
#include "shell/placeholder.h"

#include <QFont>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/mdi.h"
#include "platform/ui/messages.h"
#include "shell/menutable.h"
#include "shell/windowregistry.h"

namespace quelt {
namespace {

// Sky blue of the system's windows ($F0CAA6 as $BBGGRR).
const char *const kBackground = "background-color: #A6CAF0;";

void buildBody(QWidget *w, const QString &caption, const std::function<void()> &leave)
{
    // The rule is scoped by object name so child widgets keep their own backgrounds. Both
    // constructors set the object name before calling this.
    w->setStyleSheet(QString::fromLatin1("QWidget#%1 { %2 }").arg(w->objectName(), QLatin1String(kBackground)));
    auto *layout = new QVBoxLayout(w);
    auto *title = new QLabel(caption, w);
    title->setObjectName(QStringLiteral("title"));
    QFont f = title->font();
    // The title is eight points larger than the default font, and bold.
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(placeholderText(caption), w);
    text->setObjectName(QStringLiteral("notice"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *exit = new QPushButton(QStringLiteral("離開"), w);
    exit->setObjectName(QStringLiteral("sbexit"));
    QObject::connect(exit, &QPushButton::clicked, w, leave);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addSpacing(16);
    layout->addWidget(exit, 0, Qt::AlignCenter);
    layout->addStretch(1);
}

} // namespace

QString placeholderText(const QString &caption)
{
    return QStringLiteral("「%1」尚未提供，此功能目前無法使用。").arg(caption);
}

PlaceholderWindow::PlaceholderWindow(const QString &formName, const QString &caption, QWidget *owner) : QWidget(owner)
{
    setObjectName(formName);
    setWindowTitle(caption);
    // Closing deletes the window, which is why leaving closes the window itself, or its
    // sub-window, rather than hiding it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 400);
    buildBody(this, caption, [this] {
        // Inside the main window the sub-window goes with it.
        if (QMdiSubWindow *sub = qui::subWindowOf(this))
            sub->close();
        else
            close();
    });
}

PlaceholderDialog::PlaceholderDialog(const QString &formName, const QString &caption, QWidget *owner) : QDialog(owner)
{
    setObjectName(formName);
    setWindowTitle(caption);
    setModal(true);
    resize(480, 240);
    // Leaving rejects the dialog, so execModal returns and showModalWindow then frees it.
    buildBody(this, caption, [this] { reject(); });
}

QWidget *createWindowOrPlaceholder(const QString &formName, QWidget *owner, bool modal)
{
    WindowRegistry &registry = WindowRegistry::instance();
    if (QWidget *w = registry.create(formName, owner))
        return w;
    const WindowInfo *info = findWindowByName(formName);
    const QString caption = info ? QString::fromUtf8(info->caption) : formName;
    QWidget *w = modal ? static_cast<QWidget *>(new PlaceholderDialog(formName, caption, owner))
                       : static_cast<QWidget *>(new PlaceholderWindow(formName, caption, owner));
    // From here on, the registry holds this widget as the Name's last instance.
    registry.setLastInstance(formName, w);
    return w;
}

void showModalWindow(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        qui::execModal(*dialog);
        // deleteLater frees the dialog once control is back in the event loop, not while its modal
        // run is still unwinding.
        dialog->deleteLater();
        return;
    }
    // The frame takes the window's parent, Name and title so it shows in the window's place. The
    // frame lives on the stack and is destroyed when this function returns.
    QDialog frame(window->parentWidget());
    frame.setObjectName(window->objectName());
    frame.setWindowTitle(window->windowTitle());
    auto *layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window);
    frame.resize(window->size());
    qui::execModal(frame); // the window goes with its frame
}

} // namespace quelt
