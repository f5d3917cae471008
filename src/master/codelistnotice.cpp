/*
 * Keeps one process-wide list of callbacks, each tied to a QObject. `codeListsSaved` runs every
 * entry.
 */
#include "master/codelistnotice.h"

#include <QObject>

#include <vector>

namespace quelt {

namespace {

struct Listener {
    QObject *context;
    std::function<void()> run;
};

std::vector<Listener> &listeners()
{
    static std::vector<Listener> list;
    return list;
}

} // namespace

void onCodeListsSaved(QObject *context, std::function<void()> listener)
{
    listeners().push_back({context, std::move(listener)});
    // When the context is destroyed, every entry registered with it is erased, including several
    // from the same object.
    QObject::connect(context, &QObject::destroyed, [context] {
        std::erase_if(listeners(), [context](const Listener &l) { return l.context == context; });
    });
}

void codeListsSaved()
{
    // A copy: a listener may open or close windows.
    const std::vector<Listener> now = listeners();
    for (const Listener &l : now)
        l.run();
}

} // namespace quelt
