#pragma once

#include "platform/office/sheetreader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The reply of quelt-xlsread, the small program that reads .xls workbooks
// through freexl apart from the program: one line each, LF-ended, UTF-8.
//
//   quelt-xlsread 1
//   sheets <count>
//   name <text>                         (count lines)
//   sheet <index> <rows> <columns>      (a read: the chosen sheet, 0-based)
//   missing                             (a read: no sheet by that name)
//   cell <row> <column> <type> <value>  (1-based, by row then column)
//   error damaged|protected|too-large|unreadable
//   end
//
// Types: n a number, s a text, d a date, t a date-time, h a time (the last
// three as freexl writes them). Texts escape "\" as "\\", LF as "\n" and
// CR as "\r". The program reads it strictly: the helper may have been
// subverted by the file it read.
namespace qoffice::detail {

constexpr QByteArrayView kXlsReplyHeader = "quelt-xlsread 1";
// The longest line: a cell holds at most 32,767 characters.
constexpr qsizetype kXlsReplyLineLimit = qsizetype(1024) * 1024;
// The widest sheet the .xls format holds.
constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxColumns = 256;

/// How the program runs quelt-xlsread; tests point at another program,
/// shorten the time or lower the limit.
struct XlsReaderSetup {
    /// Empty: $QUELT_XLSREAD when set, else quelt-xlsread beside the
    /// running program.
    QString program;
    int timeoutMs = 120 * 1000;
    /// The most reply bytes taken from one read.
    qint64 replyLimit = qint64(256) * 1024 * 1024;
};
XlsReaderSetup &xlsReaderSetup();

/// `text` in UTF-8 with backslash, LF and CR escaped.
QByteArray escapeReplyText(QStringView text);

/// Why the helper refused a workbook.
enum class XlsRefusal { None, Damaged, Protected, TooLarge, Unreadable };

QByteArrayView refusalCode(XlsRefusal refusal);

/// The sheet a read picks from the workbook's names: the first when
/// `wanted` is empty, else the first whose name matches in any case; -1.
int pickSheet(const QStringList &names, const QString &wanted);

/// Reads a reply line by line and keeps what it holds. A read (`wanted`
/// given) fills `sheet()`; a names-only reply (`wanted` null) only names.
class XlsReplyParser {
public:
    explicit XlsReplyParser(const QString *wanted);

    /// Takes one line without its LF; false when the line breaks the format
    /// or the order of the reply (the parser then takes nothing more).
    bool takeLine(QByteArrayView line);

    bool finished() const { return m_state == State::Done; }
    bool broken() const { return m_state == State::Broken; }
    XlsRefusal refusal() const { return m_refusal; }
    bool missingSheet() const { return m_missing; }
    const QStringList &names() const { return m_names; }
    /// The chosen sheet, its rows as the cells came (not yet put in order).
    Sheet &sheet() { return m_sheet; }
    /// The sheet's declared row count and the last row a cell was seen in.
    int declaredRows() const { return m_rows; }
    int lastRow() const { return m_lastRow; }

private:
    bool takeCell(QByteArrayView rest);
    bool fail();

    enum class State { Header, Count, Names, Body, Cells, Closing, Done, Broken };
    State m_state = State::Header;
    const QString *m_wanted;
    int m_count = 0;
    QStringList m_names;
    XlsRefusal m_refusal = XlsRefusal::None;
    bool m_missing = false;
    Sheet m_sheet;
    int m_rows = 0;
    int m_columns = 0;
    int m_lastRow = 0;
    int m_lastColumn = 0;
};

} // namespace qoffice::detail
