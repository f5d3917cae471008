#pragma once

// Opening a record of another window from a product tool (a document from a
// product's lines, the product from a bill of materials) under the main
// window's protocol: the switch question for an open window of that Name,
// the window bar, the rights check for its program code. Windows opened as
// "owned" close together with the window that opened them.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace quelt {

/// Opens `formName` (program code `programCode`) as a child window of the
/// main window; nullptr when there is no main window or the user or the
/// rights check refused.
QWidget *openRecordWindow(const QString &formName, const QString &programCode, QWidget *owner);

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
