/*
 * Keeps one process-wide table from a window Name to the factory that builds it, plus a weak
 * reference to the last window created or recorded for each Name. Registrars fill the table
 * through add while static objects are initialised; create looks up the factory, gives the window
 * its Name when it has none and records it as that Name's latest instance.
 */
#include "shell/windowregistry.h"

#include <QHash>

namespace quelt {

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

bool WindowRegistry::add(const QString &formName, WindowFactory factory)
{
    // An empty Name, an empty factory or a taken Name is refused, so the first registration of a
    // Name stays and a later one is dropped.
    if (formName.isEmpty() || !factory || m_entries.contains(formName))
        return false;
    m_entries.insert(formName, Entry{std::move(factory)});
    return true;
}

void WindowRegistry::remove(const QString &formName)
{
    m_entries.remove(formName);
}

bool WindowRegistry::contains(const QString &formName) const
{
    return m_entries.contains(formName);
}

QStringList WindowRegistry::names() const
{
    QStringList list = m_entries.keys();
    list.sort();
    return list;
}

QWidget *WindowRegistry::create(const QString &formName, QWidget *owner) const
{
    auto it = m_entries.constFind(formName);
    if (it == m_entries.constEnd())
        return nullptr;
    QWidget *window = it->factory(owner);
    if (!window)
        return nullptr;
    if (window->objectName().isEmpty())
        window->setObjectName(formName);
    m_instances.insert(formName, window);
    return window;
}

QWidget *WindowRegistry::lastInstance(const QString &formName) const
{
    // A QPointer turns null when its window is destroyed, and an unknown Name yields a default
    // QPointer, so both cases return nullptr.
    return m_instances.value(formName).data();
}

void WindowRegistry::setLastInstance(const QString &formName, QWidget *window)
{
    m_instances.insert(formName, window);
}

WindowRegistrar::WindowRegistrar(const char *formName, WindowFactory factory)
{
    WindowRegistry::instance().add(QString::fromUtf8(formName), std::move(factory));
}

} // namespace quelt
