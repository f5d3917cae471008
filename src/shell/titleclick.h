#pragma once

// The title of a printing dialog or report window opens the layout designer when clicked:
// `open` runs when the mouse button is let go over the label (which shows
// a pointing hand and sees nothing of that event).

#include <functional>

class QLabel;

namespace quelt {

void runOnTitleClick(QLabel *title, std::function<void()> open);

} // namespace quelt
