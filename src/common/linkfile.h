#pragma once

// The link file `link.txt`: one line of seven comma-terminated fields that
// names the database, and the connection string built from them.
//
// A field that holds a comma, a quote or blanks at either end, or that is
// empty, is written in double quotes with its own double quotes doubled
// ("it's", "a,b", " pw", ""); the reader takes such a field back exactly.
// Other fields are written as they stand, so a file any other writer made
// reads the same.

#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quelt {

/// The seven fields of the link line, in file order.
struct LinkFields {
    QString kind; // "1" server database, "2" desktop file
    QString server;
    QString database;
    QString user;
    QString password;
    QString picPath; // picture folder
    QString mdbPath; // folder of basedb.mdb, with its trailing backslash
};

/// Splits the raw line into pieces, each keeping the comma that ended it.
/// Quotes (' or ") hide commas up to the matching quote; a comma that would
/// be a piece's first character does not end it, so an empty field's comma
/// goes to the front of the next piece; commas running to the line's end
/// stay on the last piece. Two-byte Big5 characters are passed over whole;
/// a line that is valid UTF-8 is read as UTF-8.
QStringList splitLinkLine(const QByteArray &line);

/// The seven fields of a line: each of the first seven pieces less its last
/// character, and a field wholly in double quotes (inner ones doubled)
/// without them. Refused when the line has fewer than seven.
Expected<LinkFields> readLinkFields(const QByteArray &line);

/// The first line of the link file at `path`, without a byte-order mark and
/// line end; refused when the file cannot be read.
Expected<QByteArray> readLinkLine(const QString &path);

/// The fields of the link file at `path`; refused when the file cannot be
/// read or the line is short.
Expected<LinkFields> readLinkFile(const QString &path);

/// A field as the link line holds it (quoted where it must be).
QString linkField(const QString &value);

/// The line for the fields: each written by linkField() and followed by a
/// comma, the last one too.
QString linkLine(const LinkFields &fields);

/// Writes `fields` as the one line of the link file at `path`, readable and
/// writable by its owner only. Written aside and put in place whole, so a
/// failed write keeps the old file. Refused with the file error.
Result writeLinkFile(const QString &path, const LinkFields &fields);

/// A value as a connection string holds it: in double quotes when it holds
/// ';', a quote or blanks at either end (in single quotes when it holds a
/// double quote but no single one; otherwise inner double quotes doubled).
QString connectionValue(const QString &value);

/// The connection string for the fields: kind "1" the server database,
/// kind "2" the desktop file in `mdbPath` (always with the fixed file
/// password "harbinex", which the caller also keeps as the link password),
/// any other kind an empty string. Values are quoted by connectionValue().
QString buildConnectionString(const QString &kind, const QString &server, const QString &database, const QString &user,
                              const QString &password, const QString &mdbPath);

/// The fixed password of the desktop database file.
inline const char *desktopFilePassword()
{
    return "harbinex";
}

} // namespace quelt
