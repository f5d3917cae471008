/*
 * Routes outgoing mail either to a replaceable composer held in a function-local static or, when
 * that function is empty, to the desktop mail client through a compose request built from the
 * message.
 */
#include "printing/mailcompose.h"

#include "platform/net/mailclient.h"

namespace quelt {

namespace {

MailComposer &composer()
{
    static MailComposer c;
    return c;
}

bool composeOnDesktop(const qnet::MailMessage &message, QString *error)
{
    qnet::ComposeRequest request;
    if (!message.to.isEmpty()) {
        // Only the first recipient reaches the compose request.
        request.to = message.to.first().address;
        request.toName = message.to.first().name;
    }
    request.subject = message.subject;
    request.body = message.text;
    for (const qnet::Attachment &a : message.attachments)
        request.attachments << a.path;
    return qnet::composeInMailClient(request, error);
}

} // namespace

void setMailComposer(MailComposer c)
{
    composer() = std::move(c);
}

bool composeMail(const qnet::MailMessage &message, QString *error)
{
    if (composer())
        return composer()(message, error);
    return composeOnDesktop(message, error);
}

} // namespace quelt
