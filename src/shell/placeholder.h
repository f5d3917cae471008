#pragma once

// Stand-ins for windows whose subsystem is not built yet. They carry the
// real window's Name and caption and say plainly that it is not available,
// so the menu, the window limit, the rights check and the window bar all
// behave as they will with the real window, and nothing pretends to work.

#include <QDialog>
#include <QString>
#include <QWidget>

namespace quelt {

/// The sentence a placeholder shows for a window caption.
QString placeholderText(const QString &caption);

/// A child window stand-in: frees itself when closed.
class PlaceholderWindow : public QWidget {
public:
    PlaceholderWindow(const QString &formName, const QString &caption, QWidget *owner);
};

/// A modal dialog stand-in (print dialogs, label dialogs, wizards).
class PlaceholderDialog : public QDialog {
public:
    PlaceholderDialog(const QString &formName, const QString &caption, QWidget *owner);
};

/// Creates the window of a Name through the registry, or its placeholder
/// (a dialog when `modal`) with the caption the menu knows for it.
QWidget *createWindowOrPlaceholder(const QString &formName, QWidget *owner, bool modal);

/// Shows a window made for a modal opening and frees it afterwards; a
/// window that is no dialog is shown in a modal frame of its own.
void showModalWindow(QWidget *window);

} // namespace quelt
