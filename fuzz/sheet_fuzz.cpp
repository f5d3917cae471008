// Feeds a workbook to the sheet reader: built twice, as .xlsx and as .xls
// (the reader tells them apart by their first bytes).
#include "fuzzfile.h"

#include "platform/office/sheetreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFile(data, size, QUELT_FUZZ_SUFFIX);
    QStringList names;
    qoffice::sheetNames(path, &names);
    qoffice::Sheet sheet;
    if (qoffice::readSheet(path, QString(), &sheet)) {
        for (int r = 1; r <= sheet.rowCount() && r <= 100; ++r)
            sheet.text(r, sheet.columnCount);
    }
    return 0;
}
