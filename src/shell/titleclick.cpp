/*
 * Makes a title label clickable and builds the standard title band. runOnTitleClick puts a
 * TitleClick filter, owned by the label, on it; every mouse-button release over the label runs the
 * callback and is swallowed.
 */
#include "shell/titleclick.h"

#include <QEvent>
#include <QLabel>

#include "common/globals.h"
#include "platform/ui/style.h"

namespace quelt {
namespace {

class TitleClick : public QObject {
public:
    TitleClick(QLabel *title, std::function<void()> open) : QObject(title), m_open(std::move(open)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        m_open();
        return true;
    }

private:
    std::function<void()> m_open;
};

} // namespace

void runOnTitleClick(QLabel *title, std::function<void()> open)
{
    title->setCursor(Qt::PointingHandCursor);
    // Parenting the filter to the label frees it, and the callback with it, when the label goes.
    title->installEventFilter(new TitleClick(title, std::move(open)));
}

QLabel *titleBand(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(qui::mingFont(20));
    title->setAutoFillBackground(true);
    qui::setBackground(title, main_title_color);
    return title;
}

} // namespace quelt
