#pragma once

#include <QString>

namespace quelt::editor {

/// True when `text` typed into a number cell is empty or a finite number;
/// otherwise "輸入格式錯誤" is shown and the cell keeps its value.
bool acceptTypedNumber(const QString &text);

} // namespace quelt::editor
