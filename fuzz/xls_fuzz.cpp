// Feeds a workbook to the .xls reading of quelt-xlsread (freexl behind the
// header checks), in this process so that the sanitizers see freexl, and
// its reply to the program's strict reader of it.
#include "fuzzfile.h"

#include "platform/office/xlsreply.h"
#include "platform/office/xlsworkbook.h"

#include <QBuffer>

namespace {

void takeReply(const QByteArray &reply, const QString *wanted)
{
    qoffice::detail::XlsReplyParser parser(wanted);
    for (const QByteArray &line : reply.split('\n')) {
        if (!parser.takeLine(line))
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFile(data, size, ".xls");
    const QString first;
    for (const QString *wanted : {static_cast<const QString *>(nullptr), &first}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        qoffice::detail::writeXlsReply(path, wanted, &out);
        takeReply(out.data(), wanted);
    }
    return 0;
}
