#pragma once

// Ends the program's event loop once `window` has been painted for the
// first time (the rest of that paint done first): the end of a start-up.

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace qbench {

class ExitAfterFirstPaint : public QObject {
public:
    explicit ExitAfterFirstPaint(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            m_done = true;
            // The loop ends once this paint (all of the window) is done and
            // before anything it posted runs; exit, not quit: quit would
            // ask the windows, which may refuse to close.
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_done = false;
};

} // namespace qbench
