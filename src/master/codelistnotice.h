#pragma once

// Windows that read the common code lists (`catlog`) when they open hear
// when the code-list window has written them, so an open window offers the
// entries added meanwhile.

#include <functional>

class QObject;

namespace quelt {

/// Runs `listener` after every save of the code lists, for as long as
/// `context` lives.
void onCodeListsSaved(QObject *context, std::function<void()> listener);

/// Tells the listeners that the code lists were written.
void codeListsSaved();

} // namespace quelt
