#pragma once

// The link file `link.txt`: one line of seven comma-terminated fields that
// names the database, and the connection string built from them.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quelt {

/// The seven fields of the link line, in file order.
struct LinkFields {
    QString kind;      // "1" server database, "2" desktop file
    QString server;
    QString database;
    QString user;
    QString password;
    QString picPath;   // picture folder
    QString mdbPath;   // folder of basedb.mdb, with its trailing backslash
};

/// Splits the raw line into pieces, each keeping the comma that ended it.
/// Quotes (' or ") hide commas up to the matching quote; a comma that would
/// be a piece's first character does not end it, so an empty field's comma
/// goes to the front of the next piece; commas running to the line's end
/// stay on the last piece. Two-byte Big5 characters are passed over whole;
/// a line that is valid UTF-8 is read as UTF-8.
QStringList splitLinkLine(const QByteArray &line);

/// The seven fields of a line: each of the first seven pieces less its last
/// character. False with `error` set when the line has fewer than seven.
bool readLinkFields(const QByteArray &line, LinkFields *fields, QString *error = nullptr);

/// Reads the first line of the link file at `path` and its fields. False
/// with `error` set when the file cannot be read or the line is short.
bool readLinkFile(const QString &path, LinkFields *fields, QString *error = nullptr,
                  QByteArray *rawLine = nullptr);

/// The connection string for the fields: kind "1" the server database,
/// kind "2" the desktop file in `mdbPath` (always with the fixed file
/// password "harbinex", which the caller also keeps as the link password),
/// any other kind an empty string.
QString buildConnectionString(const QString &kind, const QString &server, const QString &database,
                              const QString &user, const QString &password, const QString &mdbPath);

/// The fixed password of the desktop database file.
inline const char *desktopFilePassword() { return "harbinex"; }

} // namespace quelt
