#pragma once

#include "platform/net/mail.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qnet {

/// How the connection to the mail server is protected.
enum class TlsMode {
    WhenOffered, // STARTTLS when the server offers it, plain otherwise
    Required,    // STARTTLS or fail
    Implicit,    // TLS from the first byte (usually port 465)
    Off,
};

struct SmtpSettings {
    QString host;
    int port = 25;
    /// The account; when set, the client logs in if the server asks for it.
    QString user;
    QString password;
    TlsMode tls = TlsMode::WhenOffered;
    bool verifyCertificate = true;
    int connectTimeoutSeconds = 30;
    int timeoutSeconds = 120;
};

struct SendResult {
    bool ok = false;
    bool cancelled = false;
    QString error; // "郵件傳送失敗: " + the reason
};

/// Sends one message. `keepGoing` is asked now and then while the transfer
/// runs (a caller can keep its window alive there); false stops it.
SendResult sendMail(const SmtpSettings &settings, const MailMessage &message,
                    const std::function<bool()> &keepGoing = {});

struct BatchResult {
    int sent = 0;
    int failed = 0;
    bool cancelled = false;
    QStringList failedRecipients; // as given, one per failed mail
    QStringList errors;           // the reason of each failure, in order
};

/// Sends `message` once to each recipient text (which may itself list
/// several addresses, separated by commas or semicolons), replacing its "To"
/// each time. A failing recipient is recorded and the batch goes on.
/// `progress` hears (done, total) after each mail, and again now and then
/// with the same count while a mail is on its way; false stops the batch.
BatchResult sendMailBatch(const SmtpSettings &settings, const MailMessage &message, const QStringList &recipients,
                          const std::function<bool(int done, int total)> &progress = {});

} // namespace qnet
