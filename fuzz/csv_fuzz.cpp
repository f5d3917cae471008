// Feeds text to the CSV reader: decoded as UTF-8 and as Big5, split with
// each separator the system writes.
#include "fuzzfile.h"

#include "platform/office/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFile(data, size, ".csv");
    for (qoffice::Encoding encoding : {qoffice::Encoding::Utf8, qoffice::Encoding::Big5}) {
        qoffice::CsvOptions options;
        options.encoding = encoding;
        QList<QStringList> rows;
        qoffice::readCsv(path, &rows, options);
    }
    int line = 0;
    qoffice::parseCsv(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)), u'|', &line);
    return 0;
}
