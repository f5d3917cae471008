#include "platform/office/officelibraries.h"

#include <dlfcn.h>

namespace qoffice::detail {

namespace {

// The file names that the packages' development links point to.
constexpr char kXlsxFile[] = "libxlsxwriter.so.4";
constexpr char kZipFile[] = "libzip.so.4";

QString missingLibraryText(const char *fileName)
{
    return QStringLiteral("無法載入程式庫 %1").arg(QString::fromLatin1(fileName));
}

template <class Function>
bool resolve(void *library, const char *name, Function *function)
{
    *function = reinterpret_cast<Function>(dlsym(library, name));
    return *function != nullptr;
}

// Opens `fileName` once for the rest of the program; null when it is missing
// or lacks a function.
template <class Library>
const Library *loadLibrary(const char *fileName, bool (*resolveAll)(void *, Library &))
{
    void *library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static Library loaded;
    return resolveAll(library, loaded) ? &loaded : nullptr;
}

bool resolveXlsx(void *library, XlsxLibrary &x)
{
    return resolve(library, "workbook_new", &x.workbookNew) && resolve(library, "workbook_new_opt", &x.workbookNewOpt)
           && resolve(library, "workbook_add_worksheet", &x.addWorksheet)
           && resolve(library, "workbook_add_format", &x.addFormat) && resolve(library, "workbook_close", &x.close)
           && resolve(library, "format_set_num_format", &x.setNumFormat)
           && resolve(library, "format_set_bold", &x.setBold) && resolve(library, "worksheet_set_column", &x.setColumn)
           && resolve(library, "worksheet_write_blank", &x.writeBlank)
           && resolve(library, "worksheet_write_string", &x.writeString)
           && resolve(library, "worksheet_write_number", &x.writeNumber)
           && resolve(library, "lxw_strerror", &x.errorText);
}

bool resolveZip(void *library, ZipLibrary &z)
{
    return resolve(library, "zip_open", &z.open) && resolve(library, "zip_close", &z.close)
           && resolve(library, "zip_discard", &z.discard) && resolve(library, "zip_strerror", &z.errorText)
           && resolve(library, "zip_error_init_with_code", &z.errorInitWithCode)
           && resolve(library, "zip_error_strerror", &z.errorStrerror)
           && resolve(library, "zip_error_fini", &z.errorFini) && resolve(library, "zip_name_locate", &z.nameLocate)
           && resolve(library, "zip_get_num_entries", &z.numEntries) && resolve(library, "zip_get_name", &z.name)
           && resolve(library, "zip_stat_init", &z.statInit) && resolve(library, "zip_stat_index", &z.statIndex)
           && resolve(library, "zip_fopen_index", &z.fopenIndex) && resolve(library, "zip_fread", &z.fread)
           && resolve(library, "zip_fclose", &z.fclose) && resolve(library, "zip_delete", &z.remove)
           && resolve(library, "zip_source_buffer", &z.sourceBuffer)
           && resolve(library, "zip_source_free", &z.sourceFree) && resolve(library, "zip_file_add", &z.fileAdd);
}

} // namespace

const XlsxLibrary *XlsxLibrary::get()
{
    static const XlsxLibrary *const loaded = loadLibrary(kXlsxFile, resolveXlsx);
    return loaded;
}

const ZipLibrary *ZipLibrary::get()
{
    static const ZipLibrary *const loaded = loadLibrary(kZipFile, resolveZip);
    return loaded;
}

QString XlsxLibrary::missingText()
{
    return missingLibraryText(kXlsxFile);
}

QString ZipLibrary::missingText()
{
    return missingLibraryText(kZipFile);
}

} // namespace qoffice::detail
