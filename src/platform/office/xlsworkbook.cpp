/*
 * Runs inside the helper process: it screens an .xls file's compound-file header, opens the file
 * with freexl, and writes the line reply that XlsReplyParser reads. writeXlsReply first writes the
 * header line. After that comes either a refusal (error, then end), or the sheet count and names,
 * which for a read are followed by the chosen sheet's size and its readable cells, row by row.
 * ReplyWriter gathers lines and writes them in chunks, remembering any short write; the cell loop
 * checks this after each row and stops. XlsHandle closes the freexl handle on every return path.
 */
#include "platform/office/xlsworkbook.h"

#include "platform/office/xlsreply.h"
#include "platform/office/zipfile.h"

#include <QFile>
#include <QIODevice>
#include <QLocale>

#include <freexl.h>

namespace qoffice::detail {

namespace {

// freexl 1.0.x trusts the compound-file header and the record lengths of a
// workbook; a forged file can make it read past its buffers. Files it gets
// are first held to a size limit and a header that agrees with the file.
constexpr qint64 kXlsFileLimit = 256 * kMegabyte;

// Little-endian reads from the 512-byte header; every offset passed stays inside it.
quint32 le32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}

quint16 le16(const QByteArray &b, int at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// Reads the first 512 bytes and refuses a file whose header values disagree or point at sectors
// past the end of the file. Unreadable means it cannot be opened, TooLarge means it is above
// kXlsFileLimit, and any other fault gives Damaged.
XlsRefusal checkCompoundHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return XlsRefusal::Unreadable;
    const qint64 size = file.size();
    if (size > kXlsFileLimit)
        return XlsRefusal::TooLarge;
    const QByteArray h = file.read(512);
    constexpr XlsRefusal damaged = XlsRefusal::Damaged;
    if (h.size() < 512)
        return damaged;
    const quint16 major = le16(h, 0x1A);
    const quint16 shift = le16(h, 0x1E);
    // Only two layouts pass: version 3 with 2^9 = 512-byte sectors or version 4 with 2^12 =
    // 4096-byte sectors, each with fixed values at the other checked offsets.
    if (le16(h, 0x1C) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12)) || le16(h, 0x20) != 6
        || le32(h, 0x38) != 4096)
        return damaged;
    const qint64 sectorSize = qint64(1) << shift;
    // Counts the sectors after the first, rounding up. A 2,000-byte file with 512-byte sectors
    // gives 1488 / 512 = 2, plus 1 for the remainder, so sectors 0 to 2. A file no larger than one
    // sector gives 0 and is refused.
    const qint64 sectors = (size - sectorSize) / sectorSize + ((size - sectorSize) % sectorSize ? 1 : 0);
    if (sectors < 1)
        return damaged;
    constexpr quint32 endOfChain = 0xFFFFFFFE;
    constexpr quint32 freeSector = 0xFFFFFFFF;
    // A sector number is usable only below that count; the two chain markers are far above it and
    // so fail inFile.
    auto inFile = [&](quint32 sector) { return qint64(sector) < sectors; };
    const quint32 fatSectors = le32(h, 0x2C);
    if (fatSectors < 1 || fatSectors > sectors || !inFile(le32(h, 0x30)))
        return damaged;
    const quint32 miniFat = le32(h, 0x3C);
    if (le32(h, 0x40) > sectors || (miniFat != endOfChain && !inFile(miniFat)))
        return damaged;
    const quint32 difat = le32(h, 0x44);
    const quint32 difatSectors = le32(h, 0x48);
    // Beyond the 109 header slots read below, more FAT sectors need a nonzero count of further
    // sectors and a start that is either the end marker or inside the file.
    if (difatSectors > sectors || (fatSectors > 109 && difat != endOfChain && !inFile(difat))
        || (fatSectors > 109 && difatSectors == 0))
        return damaged;
    for (quint32 i = 0; i < 109; ++i) {
        const quint32 sector = le32(h, 0x4C + int(i) * 4);
        // The first fatSectors slots must each name a sector in the file; the remaining slots may
        // also be free, but never out of range.
        if (i < fatSectors ? !inFile(sector) : (sector != freeSector && !inFile(sector)))
            return damaged;
    }
    return XlsRefusal::None;
}

// Closes the freexl handle when it leaves scope, so early refusals need no cleanup.
class XlsHandle {
public:
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void *handle = nullptr;
};

class ReplyWriter {
public:
    explicit ReplyWriter(QIODevice *out) : m_out(out) {}
    void line(const QByteArray &text)
    {
        m_buffer += text;
        m_buffer += '\n';
        // Writes once 64 KiB have gathered, so a large sheet is never held whole in memory.
        if (m_buffer.size() >= 64 * 1024)
            flush();
    }
    bool flush()
    {
        // A short write sticks in m_ok: later flushes still clear the buffer but keep returning
        // false.
        if (!m_buffer.isEmpty() && m_out->write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_buffer.clear();
        return m_ok;
    }
    bool ok() const { return m_ok; }
    // Every refusal ends the reply with error and then end, the only pair the parser's Closing
    // state accepts.
    bool refuse(XlsRefusal why)
    {
        line("error " + refusalCode(why).toByteArray());
        line("end");
        return flush();
    }

private:
    QIODevice *m_out;
    QByteArray m_buffer;
    bool m_ok = true;
};

// Turns freexl's 0-based coordinates into the reply's 1-based ones: row 2, column 1 with a double
// 1.5 gives "cell 3 2 n 1.5". Cell types not handled here give an empty line, which the caller
// skips.
QByteArray cellLine(unsigned int row, unsigned short column, const FreeXL_CellValue &cell)
{
    QByteArray value;
    switch (cell.type) {
    case FREEXL_CELL_INT:
        value = "n " + QByteArray::number(cell.value.int_value);
        break;
    case FREEXL_CELL_DOUBLE:
        // The shortest form that reads back as the same double, so the parser's from_chars
        // recovers the exact value.
        value = "n " + QByteArray::number(cell.value.double_value, 'g', QLocale::FloatingPointShortest);
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        value = "s " + escapeReplyText(QString::fromUtf8(cell.value.text_value ? cell.value.text_value : ""));
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const char type = cell.type == FREEXL_CELL_DATE ? 'd' : cell.type == FREEXL_CELL_DATETIME ? 't' : 'h';
        // Only the printable part; the reader takes nothing else.
        QByteArray text(cell.value.text_value ? cell.value.text_value : "");
        // Cut to 64 bytes, with anything outside space to tilde masked as '?', so the line always
        // passes the parser's plainText.
        text.truncate(64);
        for (char &c : text) {
            if (c < ' ' || c > '~')
                c = '?';
        }
        value = QByteArray(1, type) + ' ' + text;
        break;
    }
    default:
        return {};
    }
    return "cell " + QByteArray::number(row + 1) + ' ' + QByteArray::number(column + 1) + ' ' + value;
}

} // namespace

bool writeXlsReply(const QString &path, const QString *wanted, QIODevice *out)
{
    ReplyWriter reply(out);
    reply.line(kXlsReplyHeader.toByteArray());
    // The header is screened before freexl is given the file at all.
    if (const XlsRefusal why = checkCompoundHeader(path); why != XlsRefusal::None)
        return reply.refuse(why);

    XlsHandle xls;
    const QByteArray file = QFile::encodeName(path);
    // A names-only look loads no cells.
    const int rc =
        wanted ? freexl_open(file.constData(), &xls.handle) : freexl_open_info(file.constData(), &xls.handle);
    if (rc != FREEXL_OK)
        return reply.refuse(rc == FREEXL_BIFF_OBFUSCATED ? XlsRefusal::Protected : XlsRefusal::Damaged);
    unsigned int count = 0;
    // The 65535 cap matches the parser's and keeps the unsigned short casts below lossless.
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 0xFFFF)
        return reply.refuse(XlsRefusal::Damaged);
    QStringList names;
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(xls.handle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
            return reply.refuse(XlsRefusal::Damaged);
        names.append(QString::fromUtf8(name ? name : ""));
    }
    // All names are fetched before the sheets line is written, so a failed name lookup leaves a
    // reply with only the header and the refusal.
    reply.line("sheets " + QByteArray::number(count));
    for (const QString &name : std::as_const(names))
        reply.line("name " + escapeReplyText(name));
    if (!wanted) {
        reply.line("end");
        return reply.flush();
    }

    // Uses the same pickSheet the parser uses to check the sheet line's index.
    const int index = pickSheet(names, *wanted);
    if (index < 0) {
        reply.line("missing");
        reply.line("end");
        return reply.flush();
    }
    if (freexl_select_active_worksheet(xls.handle, static_cast<unsigned short>(index)) != FREEXL_OK)
        return reply.refuse(XlsRefusal::Damaged);
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Sizes beyond the .xls maxima are refused here, because the parser would reject such a sheet
    // line.
    if (freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK || rows > unsigned(kXlsMaxRows)
        || columns > kXlsMaxColumns)
        return reply.refuse(XlsRefusal::Damaged);
    reply.line("sheet " + QByteArray::number(index) + ' ' + QByteArray::number(rows) + ' '
               + QByteArray::number(columns));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            // A cell freexl cannot return is skipped rather than refusing the sheet.
            if (freexl_get_cell_value(xls.handle, r, c, &cell) != FREEXL_OK)
                continue;
            if (const QByteArray line = cellLine(r, c, cell); !line.isEmpty())
                reply.line(line);
        }
        // Once output has failed, reading stops and no end line is written.
        if (!reply.ok())
            return false;
    }
    reply.line("end");
    return reply.flush();
}

} // namespace qoffice::detail
