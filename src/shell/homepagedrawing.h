#pragma once

// Drawings of the home page: the background flowchart, the picture tiles in
// their three states and the exit picture. The build draws them once: the
// files under fpic/, and the exit picture's normal image built into the
// program (builtInExitPicture), which the page shows without drawing text
// in a font of its own at every start.

#include <QByteArray>
#include <QImage>

#include "shell/homepagetable.h"

namespace quelt {

QImage drawFlowBackground();
/// state 1 normal, 2 hover, 3 pressed.
QImage drawFlowTile(const FlowPicture &picture, int state);
QImage drawFlowExit(bool pressed);
/// drawFlowExit(false) as drawn by the build (builtinpictures.cpp in the
/// build folder).
QImage builtInExitPicture();
/// The local help page (UTF-8 HTML).
QByteArray flowHelpPage();

} // namespace quelt
