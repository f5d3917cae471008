// Feeds a workbook to the sheet reader (.xlsx; .xls files go to
// quelt-xlsread and are fuzzed by xls_fuzz.cpp).
#include "fuzzfile.h"

#include "platform/office/sheetreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFile(data, size, ".xlsx");
    QStringList names;
    qoffice::sheetNames(path, &names);
    qoffice::Sheet sheet;
    if (qoffice::readSheet(path, QString(), &sheet)) {
        for (int r = 1; r <= sheet.rowCount() && r <= 100; ++r)
            sheet.text(r, sheet.columnCount);
    }
    return 0;
}
