/*
 * Turns a compose request into an xdg-email command line and starts it, so the user finishes and
 * sends the mail in their own mail program. setMailClientStarter stores a function in a
 * function-local static that composeInMailClient checks on every call; while that function is
 * empty, the program is looked up and started directly. When nothing starts, the caller gets a
 * message that lists the attachment paths, so the files can be sent by hand.
 */
#include "platform/net/mailclient.h"

#include "platform/net/mail.h"
#include "platform/sys/desktop.h"

#include <QFileInfo>

namespace qnet {

namespace {

ProgramStarter &starter()
{
    static ProgramStarter s;
    return s;
}

} // namespace

void setMailClientStarter(ProgramStarter s)
{
    starter() = std::move(s);
}

QStringList composeArguments(const ComposeRequest &request)
{
    // The --utf8 flag comes first in every command line, ahead of every option and the address.
    QStringList args{QStringLiteral("--utf8")};
    if (!request.subject.isEmpty())
        args << QStringLiteral("--subject") << request.subject;
    if (!request.body.isEmpty())
        args << QStringLiteral("--body") << request.body;
    for (const QString &file : request.attachments)
        args << QStringLiteral("--attach") << QFileInfo(file).absoluteFilePath();
    // A malformed address would be taken for an option or a mailto: link.
    const QString to = request.to.trimmed();
    if (isValidAddress(to) && !to.startsWith(u'-'))
        args << to;
    return args;
}

bool composeInMailClient(const ComposeRequest &request, QString *message)
{
    const QString program = QStringLiteral("xdg-email");
    const QStringList args = composeArguments(request);
    bool started = false;
    if (starter()) {
        started = starter()(program, args);
    } else {
        // The program is started only after it is found on the system, so a missing xdg-email
        // gives false rather than a failed start.
        started = !qsys::findProgram(program).isEmpty() && qsys::startProgram(program, args);
    }
    if (started)
        return true;
    if (message) {
        *message = QStringLiteral("無法開啟郵件程式，請自行以郵件程式寄出。");
        if (!request.attachments.isEmpty())
            *message += QStringLiteral("\n附件位置: %1").arg(request.attachments.join(QStringLiteral(", ")));
    }
    return false;
}

} // namespace qnet
