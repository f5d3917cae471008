#pragma once

// Colours, fonts and keyboard focus helpers shared by every window.

#include <QColor>
#include <QFont>

class QWidget;

class QKeyEvent;
class QLineEdit;

namespace qui {

/// A colour written as $BBGGRR (blue, green, red bytes).
QColor bgr(unsigned value);
/// Paints a widget's background with a $BBGGRR colour.
void setBackground(QWidget *widget, unsigned bgrValue);

/// The system's Chinese UI font ("新細明體") at a pixel size, falling back
/// to a Latin font for digits and to Noto Sans CJK TC for Chinese text.
QFont mingFont(int pixelSize);
/// Sets the application font: a Latin font first so digits look right, then
/// the Traditional Chinese font (the locale would otherwise pick Japanese
/// glyphs).
void setupApplicationFont();

/// A box the program fills (a chosen file or party): read-only, and drawn
/// on the window's colour so it does not look like a box to type into.
void setReadOnlyLook(QLineEdit *edit);

/// Loads Qt's own Traditional Chinese texts, so standard dialogs (open,
/// save, folder), buttons and context menus speak the interface's language.
/// False when the translation files are not installed.
bool setupApplicationLanguage();

/// Moves the focus to the next focusable control inside `root` in tab order,
/// wrapping round to the first. Returns the control focused.
QWidget *focusNextInside(QWidget *root, bool backward = false);

/// Enter (without Alt or Ctrl) moves to the next control inside `window`,
/// except in grids and multi-line editors, which keep it. True when the key
/// was taken.
bool enterMovesFocus(QWidget *window, const QKeyEvent *event);

/// True when `widget` is, or lies inside, a grid (item view).
bool isInsideGrid(const QWidget *widget);
/// True for multi-line text editors, which keep Enter for new lines.
bool isMultiLineEditor(const QWidget *widget);

} // namespace qui
