#pragma once

// Windows a window opened (through MainWindow::openWindow) that close
// together with it: the consignment-in editors opened from a product's
// lines, the product window opened from a bill of materials.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace quelt {

/// The windows a window opened that go when it goes.
class OwnedWindows {
public:
    OwnedWindows() = default;
    OwnedWindows(const OwnedWindows &) = delete;
    OwnedWindows &operator=(const OwnedWindows &) = delete;
    ~OwnedWindows() { closeAll(); }

    void add(QWidget *window) { m_windows.emplace_back(window); }
    /// Closes every owned window that is still open.
    void closeAll();

private:
    std::vector<QPointer<QWidget>> m_windows;
};

} // namespace quelt
