#pragma once

// Window titles. A window's title band ("title", the Ming font at 20 in the
// title colour) is made by titleBand(). The title of a printing dialog or
// report window opens the layout designer when clicked: `open` runs when
// the mouse button is let go over the label (which shows a pointing hand
// and sees nothing of that event).

#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace quelt {

/// The window's title band, named "title", in the title colour.
QLabel *titleBand(const QString &text, QWidget *parent);

void runOnTitleClick(QLabel *title, std::function<void()> open);

} // namespace quelt
