#pragma once

// Workbooks written member by member, as no writer of ours would write them
// (inline strings, reading hints, blank cells), and damage done to a zip
// member's stored bytes.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

namespace qtest {

/// A zip of the given members (name, bytes), deflated.
inline bool writeZip(const QString &path, const QList<QPair<const char *, QByteArray>> &members)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto &[name, bytes] : members) {
        zip_source_t *src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (zip_file_add(z, name, src, ZIP_FL_OVERWRITE) < 0)
            return zip_discard(z), false;
    }
    return zip_close(z) == 0;
}

/// An .xlsx of one sheet "Sheet1" whose sheetData is `rows` and whose
/// shared strings are `strings` (each a <si> element's content); `prolog`
/// goes before the worksheet's root element.
inline bool writeHandmadeXlsx(const QString &path, const QByteArray &rows, const QList<QByteArray> &strings,
                              const QByteArray &prolog = {})
{
    QByteArray sst = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const QByteArray &s : strings)
        sst += "<si>" + s + "</si>";
    sst += "</sst>";
    return writeZip(
        path, {{"xl/workbook.xml",
                "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
               {"xl/_rels/workbook.xml.rels",
                "<?xml version=\"1.0\"?><Relationships "
                "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet1.xml\"/>"
                "<Relationship Id=\"rId2\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                "Target=\"sharedStrings.xml\"/></Relationships>"},
               {"xl/sharedStrings.xml", sst},
               {"xl/worksheets/sheet1.xml",
                "<?xml version=\"1.0\"?>" + prolog
                    + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<sheetData>"
                    + rows + "</sheetData></worksheet>"}});
}

/// Overwrites bytes of a member's stored (deflated) data at `fraction` of
/// its length, as a damaged copy would hold them; false when the member is
/// not found.
inline bool damageZipMember(const QString &path, const QByteArray &name, double fraction)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    const qsizetype header = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    for (qsizetype at = header; at >= 0; at = bytes.indexOf(QByteArray("PK\x03\x04", 4), at + 4)) {
        const auto word = [&bytes](qsizetype i) {
            return quint32(quint8(bytes[i])) | quint32(quint8(bytes[i + 1])) << 8;
        };
        const quint32 stored = word(at + 18) | word(at + 20) << 16;
        const quint32 nameLength = word(at + 26);
        const quint32 extra = word(at + 28);
        if (bytes.mid(at + 30, nameLength) != name)
            continue;
        const qsizetype data = at + 30 + nameLength + extra;
        const qsizetype hit = data + qsizetype(double(stored) * fraction);
        for (qsizetype i = hit; i < hit + 16 && i < data + stored; ++i)
            bytes[i] = char(bytes[i] ^ 0x5A);
        f.seek(0);
        return f.write(bytes) == bytes.size();
    }
    return false;
}

} // namespace qtest
