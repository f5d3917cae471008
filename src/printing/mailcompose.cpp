#include "printing/mailcompose.h"

#include "platform/net/mailclient.h"

namespace quelt {

namespace {

MailComposer &composer()
{
    static MailComposer c;
    return c;
}

Result composeOnDesktop(const qnet::MailMessage &message)
{
    qnet::ComposeRequest request;
    if (!message.to.isEmpty()) {
        request.to = message.to.first().address;
        request.toName = message.to.first().name;
    }
    request.subject = message.subject;
    request.body = message.text;
    for (const qnet::Attachment &a : message.attachments)
        request.attachments << a.path;
    QString error;
    return qnet::composeInMailClient(request, &error) ? Result() : Result::refused(error);
}

} // namespace

void setMailComposer(MailComposer c)
{
    composer() = std::move(c);
}

Result composeMail(const qnet::MailMessage &message)
{
    if (composer())
        return composer()(message);
    return composeOnDesktop(message);
}

} // namespace quelt
