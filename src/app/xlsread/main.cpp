// quelt-xlsread: reads an .xls workbook through freexl for the program,
// which starts it for each read and reads its reply (see
// platform/office/xlsreply.h). freexl may crash or hang on a forged file;
// apart, that costs the read and never the program.
//
//   quelt-xlsread --names <file.xls>
//   quelt-xlsread --sheet <name> <file.xls>     (an empty name: the first sheet)

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include "platform/office/xlsworkbook.h"

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char **argv)
{
    // A crash here is expected of some files: leave no core behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString wanted;
    QString path;
    if (args.size() == 3 && args.at(1) == u"--names") {
        path = args.at(2);
    } else if (args.size() == 4 && args.at(1) == u"--sheet") {
        wanted = args.at(2);
        path = args.at(3);
    } else {
        std::fputs("usage: quelt-xlsread --names <file.xls> | --sheet <name> <file.xls>\n", stderr);
        return 2;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    const bool written = qoffice::detail::writeXlsReply(path, args.size() == 4 ? &wanted : nullptr, &out);
    return written ? 0 : 1;
}
