#pragma once

// Libraries loaded on first use rather than linked (libcurl, libxlsxwriter,
// libzip, zint, libjpeg, and libpq from the Qt driver's own copy): what the
// first window does not need is then neither loaded nor bound at start. A library opened here stays loaded
// for the rest of the program.

#include <QString>

#include <dlfcn.h>

namespace qsys {

/// Opens the library `fileName` (its soname); null when it is missing.
inline void *openSharedLibrary(const char *fileName)
{
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

/// Sets `*function` to the library's function `name`; false when it lacks it.
template <class Function>
bool resolveFunction(void *library, const char *name, Function *function)
{
    *function = reinterpret_cast<Function>(dlsym(library, name));
    return *function != nullptr;
}

/// What a user is told when the library `fileName` cannot be loaded.
inline QString missingLibraryText(const char *fileName)
{
    return QStringLiteral("無法載入程式庫 %1").arg(QString::fromLatin1(fileName));
}

/// Opens `fileName` and resolves its functions into one `Library` kept for
/// the rest of the program; null when the library is missing or lacks a
/// function. Called once per library, from a function-local static.
template <class Library>
const Library *loadLibrary(const char *fileName, bool (*resolveAll)(void *, Library &))
{
    void *library = openSharedLibrary(fileName);
    if (!library)
        return nullptr;
    static Library loaded;
    return resolveAll(library, loaded) ? &loaded : nullptr;
}

} // namespace qsys
