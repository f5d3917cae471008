#pragma once

// Windows by Name. Every window class registers a factory under its Name
// from its own .cpp with a static registrar, so adding a window never
// touches a central list:
//
//     QUELT_REGISTER_WINDOW(WarehouseWindow, "storebase");
//
// The menu, the home page and every other opener create windows through
// the registry; a Name with no factory gets a placeholder (placeholder.h).
//
// Registration runs from static initialisers. A static library's object
// file is only linked when something refers to it, so the program links the
// subsystem libraries whole ($<LINK_LIBRARY:WHOLE_ARCHIVE,...>).

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace quelt {

/// Makes one window with the given owner (the main window, the home page or
/// a calling window). The window reads the hand-over variables here.
using WindowFactory = std::function<QWidget *(QWidget *owner)>;

class WindowRegistry {
public:
    static WindowRegistry &instance();

    /// Registers a factory under a Name; false (and the first one stays)
    /// when the Name is taken.
    bool add(const QString &formName, WindowFactory factory);
    /// Removes a factory (tests that register their own windows).
    void remove(const QString &formName);
    bool contains(const QString &formName) const;
    QStringList names() const;

    /// Creates the window of a Name, or nullptr when none is registered.
    /// The window's objectName is set to the Name when the factory left it
    /// empty. The new window becomes the Name's most recent instance.
    QWidget *create(const QString &formName, QWidget *owner) const;

    /// The most recently created instance of a Name (each window class's
    /// instance reference); null once that window is gone.
    QWidget *lastInstance(const QString &formName) const;
    void setLastInstance(const QString &formName, QWidget *window);

private:
    WindowRegistry() = default;
    struct Entry {
        WindowFactory factory;
    };
    QHash<QString, Entry> m_entries;
    mutable QHash<QString, QPointer<QWidget>> m_instances; // also for placeholders
};

/// Registers a factory while static objects are initialised.
struct WindowRegistrar {
    WindowRegistrar(const char *formName, WindowFactory factory);
};

} // namespace quelt

/// Registers `Class` (constructed as `new Class(owner)`) under `Name`.
#define QUELT_REGISTER_WINDOW(Class, Name)                                                                             \
    static const ::quelt::WindowRegistrar quelt_window_registrar_##Class(                                              \
        Name, [](QWidget *owner) -> QWidget * { return new Class(owner); })
