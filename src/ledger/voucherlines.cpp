/*
 * Works on voucher lines held in a dataset: it fills a new line from its header, puts an account
 * and its name on a line, copies the current row into the writer's VoucherLine and checks a typed
 * amount before it is stored. The snapshot pair lets a caller take rowValues after starting a line
 * and later ask sameRowValues whether anything changed. highestLineNumber moves the cursor, so
 * callers must call it before relying on the current row.
 */
#include "ledger/voucherlines.h"

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "ledger/voucherentry.h"
#include "platform/db/format.h"

#include <algorithm>

namespace quelt {

namespace {

QString text(const qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QString::fromLatin1(name)).asString();
}

} // namespace

QStringList departmentNames(qdb::Connection &db)
{
    QStringList names;
    const auto rows = readRows(db, QStringLiteral("select cat_name from catlog where cat_type = 'part'"), {},
                               QStringLiteral("部門讀取失敗!"));
    if (rows)
        for (const QVariantList &row : *rows)
            names << row.value(0).toString();
    return names;
}

QString typedAccountCode(const QString &text)
{
    // For example, "1101-001_" from a masked box becomes "1101001".
    return QString(text).remove(QLatin1Char('-')).remove(QLatin1Char('_')).trimmed();
}

int highestLineNumber(qdb::Dataset &lines)
{
    int highest = 0;
    // Every row is visited; with find_sn values 1, 3 and 2 the result is 3.
    for (lines.first(); !lines.eof(); lines.next())
        highest = std::max<int>(highest, lines.fieldByName(QStringLiteral("find_sn")).asInteger());
    // The walk leaves the cursor past the last row, so it is put back on the first.
    lines.first();
    return highest;
}

void startVoucherLine(qdb::Dataset &line, const qdb::Dataset &header, const QString &number, int sn)
{
    line.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
    line.fieldByName(QStringLiteral("find_dep")).setAsString(QStringLiteral(""));
    line.fieldByName(QStringLiteral("find_no")).setAsString(number);
    line.fieldByName(QStringLiteral("find_cur")).setAsString(text(header, "finm_cur"));
    line.fieldByName(QStringLiteral("find_for")).setAsString(text(header, "finm_for"));
    line.fieldByName(QStringLiteral("find_num")).setValue(header.fieldByName(QStringLiteral("finm_num")).value());
    // Amounts start at zero rather than NULL, so totals over new lines add numbers.
    for (const char *name : {"find_dec", "find_cre", "find_tdec", "find_tcre"})
        line.fieldByName(QString::fromLatin1(name)).setAsDouble(0);
    line.fieldByName(QStringLiteral("find_sn")).setAsInteger(sn);
}

void putAccountOnLine(qdb::Connection &db, qdb::Dataset &lines, const QString &code)
{
    // When the dataset is not in edit and cannot enter it, the line is left unchanged.
    if (!lines.isEditing() && !lines.edit())
        return;
    lines.fieldByName(QStringLiteral("find_acc")).setAsString(code);
    // The parent is the first four characters, for example "1101" of "1101001".
    lines.fieldByName(QStringLiteral("find_acct")).setAsString(code.left(4));
    lines.fieldByName(QStringLiteral("find_name")).setAsString(accountName(db, main_comp, code));
}

VoucherLine voucherLineOf(const qdb::Dataset &lines)
{
    VoucherLine line;
    line.sn = static_cast<int>(lines.fieldByName(QStringLiteral("find_sn")).asInteger());
    line.account = text(lines, "find_acc");
    line.accountName = text(lines, "find_name");
    line.summary = text(lines, "find_pre");
    line.debit = lines.fieldByName(QStringLiteral("find_dec")).asDouble();
    line.credit = lines.fieldByName(QStringLiteral("find_cre")).asDouble();
    line.department = text(lines, "find_dep");
    line.partyKind = text(lines, "find_obj1");
    line.party = text(lines, "find_obj");
    line.origin = text(lines, "find_orgn");
    return line;
}

Expected<double> typedVoucherAmount(qdb::Connection &db, const qdb::Dataset &lines, const QString &pattern,
                                    const QString &text)
{
    // The detail-account check comes first, so a parent account is refused even for an empty or
    // malformed amount.
    if (hasDetailAccounts(db, main_comp, lines.fieldByName(QStringLiteral("find_acc")).asString()))
        return Result::refused(QStringLiteral("必須輸入明細科目！"));
    if (pattern.isEmpty())
        return Result::refused(QStringLiteral("請選擇幣別！"));
    // Thousands commas are dropped, so "1,234.5" parses as 1234.5. The refusal still quotes the
    // text as it was typed.
    const QString typed = QString(text).remove(QLatin1Char(','));
    bool number = false;
    const double value = typedNumber(typed, &number);
    // A blank text that did not parse is not refused. It goes on to voucherAmount with whatever
    // typedNumber returned.
    if (!number && !typed.trimmed().isEmpty())
        return Result::refused(QStringLiteral("「%1」不是正確的數字，請重新輸入!").arg(text));
    return voucherAmount(pattern, value);
}

QVariantList rowValues(const qdb::Dataset &ds)
{
    QVariantList values;
    for (int i = 0; i < ds.fieldCount(); ++i)
        values << ds.field(i).value();
    return values;
}

bool sameRowValues(const qdb::Dataset &ds, const QVariantList &values)
{
    // Values taken from a dataset with a different field count never match.
    if (values.size() != ds.fieldCount())
        return false;
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (ds.field(i).value() != values.at(i))
            return false;
    return true;
}

QString voucherTotalText(const qdb::Dataset &header, const QString &mask, const char *amount, const char *count)
{
    // For example, the amount formatted by the mask followed by "  3 筆" for a count of 3.
    return qdb::formatFloat(mask, header.fieldByName(QString::fromLatin1(amount)).asDouble())
           + QStringLiteral("  %1 筆").arg(header.fieldByName(QString::fromLatin1(count)).asInteger());
}

} // namespace quelt
