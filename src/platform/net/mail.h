#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qnet {

struct MailAddress {
    QString address;
    QString name; // display name; may be empty
};

struct Attachment {
    QString path;
    QString name;        // name the recipient sees; the file's own when empty
    QByteArray mimeType; // from the file name when empty
};

/// A mail in the user's words. Subject, names and bodies may hold any text
/// (Chinese included); they go out in UTF-8.
struct MailMessage {
    MailAddress from;
    QList<MailAddress> replyTo;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> bcc;
    QString subject;
    QString text; // plain-text body
    QString html; // HTML body; with a plain text too, the mail carries both
    QList<Attachment> attachments;
    /// The plain text (even when empty) and the HTML as two parts of one
    /// multipart/mixed body beside the attachments, the form newsletters
    /// take, instead of alternatives.
    bool mixedParts = false;
};

/// Reads "a@x.tw, 王小明 <b@y.tw>; c@z.tw" into addresses: commas and
/// semicolons separate them, blanks around them are dropped, empty pieces
/// skipped.
QList<MailAddress> parseAddressList(const QString &text);

/// True for an address of the form local@domain with no blanks, line breaks
/// or angle brackets.
bool isValidAddress(const QString &address);

/// A header word in RFC 2047 form when it is not plain ASCII, split into
/// encoded words of at most 75 characters without cutting a character.
QByteArray encodeHeaderText(const QString &text);

/// The whole message as it goes over the wire (CR LF line ends): headers,
/// the plain and HTML bodies, and the attachments in base64. False with a
/// message when an address is malformed or an attachment cannot be read.
bool buildMime(const MailMessage &message, QByteArray *mime, QString *error,
               const QDateTime &date = QDateTime::currentDateTime());

} // namespace qnet
