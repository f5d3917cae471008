/*
 * Builds insert-select statements that copy rows of the custom table into itself. copyParty checks
 * the source and the target with count queries and then copies one row under a cleaned new number.
 * copyPartyRange copies a number range from another company in one statement that skips the
 * numbers already present. Bound values fill comp and cus_chtime (and cus_no for a single copy);
 * every other column of partyColumns is taken from the source row s.
 */
#include "master/partycopy.h"

#include <QStringList>

#include "master/partyrules.h"
#include "platform/db/connection.h"
#include "platform/sys/clock.h"

namespace quelt {

namespace {

/// The columns of a party row in the order a copy moves them.
const QStringList &partyColumns()
{
    // One ordered list drives both the insert column list and the select list, so the two always
    // line up.
    static const QStringList columns = {
        QStringLiteral("comp"),         QStringLiteral("cus_type"),  QStringLiteral("cus_no"),
        QStringLiteral("cus_date"),     QStringLiteral("cus_name"),  QStringLiteral("cus_add"),
        QStringLiteral("cus_tel1"),     QStringLiteral("cus_tel2"),  QStringLiteral("cus_fax"),
        QStringLiteral("cus_inv"),      QStringLiteral("cus_title"), QStringLiteral("cus_mail"),
        QStringLiteral("cus_level"),    QStringLiteral("cus_att"),   QStringLiteral("cus_web"),
        QStringLiteral("cus_area"),     QStringLiteral("cus_ctype"), QStringLiteral("cus_source"),
        QStringLiteral("cus_biz"),      QStringLiteral("cus_sale"),  QStringLiteral("cus_add1"),
        QStringLiteral("cus_mery"),     QStringLiteral("cus_birth"), QStringLiteral("cus_moible"),
        QStringLiteral("cus_mailtype"), QStringLiteral("cus_fname"), QStringLiteral("cus_chtime"),
        QStringLiteral("cus_rate"),     QStringLiteral("cus_text"),  QStringLiteral("cus_acct"),
        QStringLiteral("cus_memo")};
    return columns;
}

/// "insert into custom (...) select ... from custom s" where the company,
/// the number and the last change come from bound values (`numberFromSource`
/// keeps the source's number).
QString copyStatement(bool numberFromSource)
{
    // When numberFromSource is false the select reads "?, s.cus_type, ?, s.cus_date, …" with "?"
    // at cus_chtime as well; the placeholders follow column order comp, cus_no, cus_chtime, which
    // is the order the callers bind them.
    QStringList picked;
    for (const QString &c : partyColumns()) {
        if (c == QLatin1String("comp") || c == QLatin1String("cus_chtime")
            || (c == QLatin1String("cus_no") && !numberFromSource))
            picked << QStringLiteral("?");
        else
            picked << QStringLiteral("s.") + c;
    }
    return QStringLiteral("insert into custom (") + partyColumns().join(QStringLiteral(", "))
           + QStringLiteral(") select ") + picked.join(QStringLiteral(", ")) + QStringLiteral(" from custom s");
}

QString today()
{
    // Today's date as "yyyy/MM/dd" text, written into cus_chtime.
    return qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace

Result copyParty(qdb::Connection &connection, const QString &comp, PartyKind kind, const QString &from,
                 const QString &to)
{
    const QString type = partyKindCode(kind);
    // The typed number is reduced to its allowed characters and then cut to PartyNumberLength: "ab
    // 12!" gives "ab12".
    const QString number = partyNumberText(to).left(PartyNumberLength);
    const QString exists = QStringLiteral("select count(*) from custom where comp = ? and cus_type = ? and cus_no = ?");
    // Tested after cleaning, so a number made only of disallowed characters is refused too.
    if (number.isEmpty())
        return Result::refused(QStringLiteral("拷貝編號不可以為空!"));
    const QVariant source = connection.scalar(exists, {comp, type, from});
    // An invalid value means the query itself failed; this is reported with the connection's
    // error, apart from a count of zero.
    if (!source.isValid())
        return Result::refused(connection.lastError());
    if (from.isEmpty() || source.toInt() == 0)
        return Result::refused(QStringLiteral("來源編號不存在!"));
    const QVariant target = connection.scalar(exists, {comp, type, number});
    if (!target.isValid())
        return Result::refused(connection.lastError());
    if (target.toInt() > 0)
        return Result::refused(QStringLiteral("客戶編號重複!"));
    // Values in column order: comp, cus_no, cus_chtime; then the source row.
    if (!connection.exec(copyStatement(false) + QStringLiteral(" where s.comp = ? and s.cus_type = ? and s.cus_no = ?"),
                         {comp, number, today(), comp, type, from}))
        return Result::refused(connection.lastError());
    return {};
}

Result copyPartyRange(qdb::Connection &connection, const QString &comp, PartyKind kind, const QString &fromComp,
                      const QString &first, const QString &last, int *copied)
{
    const QString type = partyKindCode(kind);
    QString sql = copyStatement(true) + QStringLiteral(" where s.comp = ? and s.cus_type = ?");
    // The binding order matters: comp and today fill the select's placeholders, then fromComp and
    // type fill the where clause, then any bounds, then comp for the not-exists test.
    QVariantList values{comp, today(), fromComp, type};
    // An empty bound adds no condition; with both empty, every party of that kind in fromComp is
    // copied.
    if (!first.isEmpty()) {
        sql += QStringLiteral(" and s.cus_no >= ?");
        values << first;
    }
    if (!last.isEmpty()) {
        sql += QStringLiteral(" and s.cus_no <= ?");
        values << last;
    }
    // Numbers that comp already has for the same kind are skipped rather than duplicated.
    sql += QStringLiteral(" and not exists (select 1 from custom t where t.comp = ? and t.cus_type = s.cus_type"
                          " and t.cus_no = s.cus_no)");
    values << comp;
    // One statement: every missing party of the range is written, or none.
    if (!connection.exec(sql, values))
        return Result::refused(connection.lastError());
    // Read right after the insert; nothing is reported when copied is null.
    if (copied)
        *copied = connection.affectedRows();
    return {};
}

} // namespace quelt
