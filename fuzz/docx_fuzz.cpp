// Feeds a .docx to the merge and to the text and marker readers.
#include "fuzzfile.h"

#include "platform/office/docxmerge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFile(data, size, ".docx");
    QString text;
    qoffice::docxText(path, &text);
    QStringList markers;
    qoffice::docxMarkers(path, &markers);
    const QString out = path + QStringLiteral(".out.docx");
    qoffice::mergeDocxRecords(path, out, {{{QStringLiteral("cus_name"), QStringLiteral("甲\n乙")}}, {}});
    QFile::remove(out);
    return 0;
}
