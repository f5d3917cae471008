#pragma once

// Mail handed to the user's own mail program, which shows it in its compose
// window for the user to check and send. The mail travels as one message
// value (subject, body, recipient and sender with name and address,
// attachments), so no two texts can trade places on the way.

#include <QString>

#include <functional>

#include "platform/net/mail.h"

namespace quelt {

/// Hands `message` to the mail program. False, with a message in the
/// system's words, when there is no way to do so.
using MailComposer = std::function<bool(const qnet::MailMessage &message, QString *error)>;

/// Replaces the composer (tests record the mails instead); an empty
/// function goes back to the desktop's mail program.
void setMailComposer(MailComposer composer);

bool composeMail(const qnet::MailMessage &message, QString *error);

} // namespace quelt
