#pragma once

// Libraries loaded on first use rather than linked (libcurl, libxlsxwriter,
// libzip): what most sessions never need is then neither loaded nor bound at
// start. A library opened here stays loaded for the rest of the program.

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

} // namespace qsys
