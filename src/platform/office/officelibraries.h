#pragma once

// libxlsxwriter and libzip, loaded on first use rather than linked: linked,
// they and the libraries they need (libcrypto, minizip, bzip2) were loaded
// and bound at every start of the program, for exports and imports that
// most sessions never make. Kept loaded for the rest of the program.

#include <QString>

#include <xlsxwriter.h>
#include <zip.h>

namespace qoffice::detail {

struct XlsxLibrary {
    decltype(&::workbook_new) workbookNew = nullptr;
    decltype(&::workbook_new_opt) workbookNewOpt = nullptr;
    decltype(&::workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&::workbook_add_format) addFormat = nullptr;
    decltype(&::workbook_close) close = nullptr;
    decltype(&::format_set_num_format) setNumFormat = nullptr;
    decltype(&::format_set_bold) setBold = nullptr;
    decltype(&::worksheet_set_column) setColumn = nullptr;
    decltype(&::worksheet_write_blank) writeBlank = nullptr;
    decltype(&::worksheet_write_string) writeString = nullptr;
    decltype(&::worksheet_write_number) writeNumber = nullptr;
    decltype(&::lxw_strerror) errorText = nullptr;

    /// The loaded library; null when it cannot be loaded.
    static const XlsxLibrary *get();
    /// The message when it cannot be loaded, naming its file.
    static QString missingText();
};

struct ZipLibrary {
    decltype(&::zip_open) open = nullptr;
    decltype(&::zip_close) close = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_strerror) errorText = nullptr;
    decltype(&::zip_error_init_with_code) errorInitWithCode = nullptr;
    decltype(&::zip_error_strerror) errorStrerror = nullptr;
    decltype(&::zip_error_fini) errorFini = nullptr;
    decltype(&::zip_name_locate) nameLocate = nullptr;
    decltype(&::zip_get_num_entries) numEntries = nullptr;
    decltype(&::zip_get_name) name = nullptr;
    decltype(&::zip_stat_init) statInit = nullptr;
    decltype(&::zip_stat_index) statIndex = nullptr;
    decltype(&::zip_fopen_index) fopenIndex = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    decltype(&::zip_delete) remove = nullptr;
    decltype(&::zip_source_buffer) sourceBuffer = nullptr;
    decltype(&::zip_source_free) sourceFree = nullptr;
    decltype(&::zip_file_add) fileAdd = nullptr;

    /// The loaded library; null when it cannot be loaded.
    static const ZipLibrary *get();
    /// The message when it cannot be loaded, naming its file.
    static QString missingText();
};

} // namespace qoffice::detail
