#pragma once

// The login dialog's title, "Quelt" over "企業經營管理系統", drawn in white
// on a transparent image. The build draws it once and builds it into the
// program (builtInLoginTitle): the dialog's design picture then draws no
// text at run time, which would resolve two more font sizes before the
// first window is shown.

#include <QImage>
#include <QPoint>

namespace quelt {

/// Where the title lies on the 520×330 login picture.
inline constexpr QPoint kLoginTitleTopLeft{24, 20};

QImage drawLoginTitle();
/// drawLoginTitle() as drawn by the build (builtinpictures.cpp in the build
/// folder).
QImage builtInLoginTitle();

} // namespace quelt
