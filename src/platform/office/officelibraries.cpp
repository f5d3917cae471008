/*
 * Loads libxlsxwriter and libzip by file name on first request, and binds the functions the office
 * code calls into the pointer fields of XlsxLibrary and ZipLibrary. get() hands the file name and
 * a resolver to qsys::loadLibrary and keeps the result in a function-local static. Because of
 * this, loading happens once, and every later call gets the same pointer, null included; a failed
 * load is not retried. missingText() builds its message from the same file name, so the message
 * names the file that get() tried.
 */
#include "platform/office/officelibraries.h"

#include "platform/sys/sharedlibrary.h"

namespace qoffice::detail {

namespace {

// The file names that the packages' development links point to.
constexpr char kXlsxFile[] = "libxlsxwriter.so.4";
// These names carry a major version, so a library of another major version has a different file
// name and is not picked up.
constexpr char kZipFile[] = "libzip.so.4";

// The && chain stops at the first symbol that is not found and returns false, leaving the later
// fields null. All 12 must resolve for true.
bool resolveXlsx(void *library, XlsxLibrary &x)
{
    return qsys::resolveFunction(library, "workbook_new", &x.workbookNew)
           && qsys::resolveFunction(library, "workbook_new_opt", &x.workbookNewOpt)
           && qsys::resolveFunction(library, "workbook_add_worksheet", &x.addWorksheet)
           && qsys::resolveFunction(library, "workbook_add_format", &x.addFormat)
           && qsys::resolveFunction(library, "workbook_close", &x.close)
           && qsys::resolveFunction(library, "format_set_num_format", &x.setNumFormat)
           && qsys::resolveFunction(library, "format_set_bold", &x.setBold)
           && qsys::resolveFunction(library, "worksheet_set_column", &x.setColumn)
           && qsys::resolveFunction(library, "worksheet_write_blank", &x.writeBlank)
           && qsys::resolveFunction(library, "worksheet_write_string", &x.writeString)
           && qsys::resolveFunction(library, "worksheet_write_number", &x.writeNumber)
           && qsys::resolveFunction(library, "lxw_strerror", &x.errorText);
}

// Same rule as resolveXlsx: all 19 symbols must resolve.
bool resolveZip(void *library, ZipLibrary &z)
{
    return qsys::resolveFunction(library, "zip_open", &z.open) && qsys::resolveFunction(library, "zip_close", &z.close)
           && qsys::resolveFunction(library, "zip_discard", &z.discard)
           && qsys::resolveFunction(library, "zip_strerror", &z.errorText)
           && qsys::resolveFunction(library, "zip_error_init_with_code", &z.errorInitWithCode)
           && qsys::resolveFunction(library, "zip_error_strerror", &z.errorStrerror)
           && qsys::resolveFunction(library, "zip_error_fini", &z.errorFini)
           && qsys::resolveFunction(library, "zip_name_locate", &z.nameLocate)
           && qsys::resolveFunction(library, "zip_get_num_entries", &z.numEntries)
           && qsys::resolveFunction(library, "zip_get_name", &z.name)
           && qsys::resolveFunction(library, "zip_stat_init", &z.statInit)
           && qsys::resolveFunction(library, "zip_stat_index", &z.statIndex)
           && qsys::resolveFunction(library, "zip_fopen_index", &z.fopenIndex)
           && qsys::resolveFunction(library, "zip_fread", &z.fread)
           && qsys::resolveFunction(library, "zip_fclose", &z.fclose)
           && qsys::resolveFunction(library, "zip_delete", &z.remove)
           && qsys::resolveFunction(library, "zip_source_buffer", &z.sourceBuffer)
           && qsys::resolveFunction(library, "zip_source_free", &z.sourceFree)
           && qsys::resolveFunction(library, "zip_file_add", &z.fileAdd);
}

} // namespace

const XlsxLibrary *XlsxLibrary::get()
{
    // C++ initialises this static once, thread-safely, on the first call.
    static const XlsxLibrary *const loaded = qsys::loadLibrary(kXlsxFile, resolveXlsx);
    return loaded;
}

const ZipLibrary *ZipLibrary::get()
{
    static const ZipLibrary *const loaded = qsys::loadLibrary(kZipFile, resolveZip);
    return loaded;
}

QString XlsxLibrary::missingText()
{
    return qsys::missingLibraryText(kXlsxFile);
}

QString ZipLibrary::missingText()
{
    return qsys::missingLibraryText(kZipFile);
}

} // namespace qoffice::detail
