#pragma once

// Drawings of the home page: the background flowchart, the picture tiles in
// their three states and the exit picture. The build draws the files under
// fpic/ with them once; the page draws only the exit picture's normal image.

#include <QImage>

#include "shell/homepagetable.h"

namespace quelt {

QImage drawFlowBackground();
/// state 1 normal, 2 hover, 3 pressed.
QImage drawFlowTile(const FlowPicture &picture, int state);
QImage drawFlowExit(bool pressed);
/// The local help page (UTF-8 HTML).
QByteArray flowHelpPage();

} // namespace quelt
