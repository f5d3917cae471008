/*
 * Turns a label dialog's typed counts into this login's ptemp1 rows and reads them back as the
 * layouts' data set. writeLabels checks the blank count and every row count through readCount
 * before it opens a transaction. It then deletes the login's rows and inserts the blanks, followed
 * by each listed row repeated by its count. labelSource lists those rows ordered by qrowid, so it
 * shows what the last successful writeLabels stored. loginOwnerValues binds the three owner
 * columns in every statement.
 */
#include "printing/labelrows.h"

#include "common/loginowner.h"
#include <algorithm>

#include "platform/db/connection.h"
#include "platform/report/datasource.h"

namespace quelt::labels {

std::optional<int> readCount(const QString &text, BelowZero belowZero)
{
    const QString t = text.trimmed();
    // Blank or all-space text counts as 0, so an untouched field adds no label.
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int count = t.toInt(&ok);
    // Examples: " 3 " reads 3 and "abc" gives none. "-2" gives none when below-zero counts are
    // Refused, and 0 under NoLabel through the max below.
    if (!ok || (count < 0 && belowZero == BelowZero::Refused))
        return std::nullopt;
    return std::max(count, 0);
}

Result writeLabels(qdb::Connection &db, const QString &blanks, const QList<ListedRow> &rows, BelowZero belowZero)
{
    const std::optional<int> blankCount = readCount(blanks, belowZero);
    if (!blankCount)
        return Result::refused(QStringLiteral("「前面留空白」不是整數: ") + blanks);
    // Every count is parsed and kept here before anything is written, so a bad count in any row
    // refuses the whole call with the table untouched.
    QList<int> counts;
    for (int r = 0; r < rows.size(); ++r) {
        const std::optional<int> count = readCount(rows.at(r).count, belowZero);
        if (!count)
            return Result::refused(QStringLiteral("第 %1 列的數量不是整數: %2").arg(r + 1).arg(rows.at(r).count));
        counts << *count;
    }

    // Each loop below stops at the first failed statement. In that case the commit is never
    // attempted.
    qdb::Transaction transaction(db);
    bool ok = db.exec(QStringLiteral("delete from ptemp1 where comp = ? and account = ? and login_host = ?"),
                      loginOwnerValues());
    const QString insert = QStringLiteral(
        "insert into ptemp1 (comp, account, login_host, P02, P03, P04, P05, P06) values (?, ?, ?, ?, ?, ?, ?, ?)");
    // A blank position is the owner values plus five empty strings for P02 to P06.
    const QVariantList blank = loginOwnerValues() + QVariantList{QString(), QString(), QString(), QString(), QString()};
    for (int i = 0; ok && i < *blankCount; ++i)
        ok = db.exec(insert, blank);
    for (int r = 0; ok && r < rows.size(); ++r) {
        QVariantList values = loginOwnerValues();
        // texts.value(f) yields an empty string for a missing entry, so fewer than five texts
        // still fill all five columns; entries past the fifth are ignored.
        for (int f = 0; f < 5; ++f)
            values << rows.at(r).texts.value(f);
        // Example: blanks "2" with counts "3" and "0" gives 2 blank rows, then 3 copies of the
        // first row and none of the second.
        for (int i = 0; ok && i < counts.at(r); ++i)
            ok = db.exec(insert, values);
    }
    // A failed statement or a failed commit both report the connection's last error.
    if (!ok || !transaction.commit())
        return Result::refused(db.lastError());
    return {};
}

std::shared_ptr<qrep::TableSource> labelSource(qdb::Connection &db)
{
    auto source = std::make_shared<qrep::TableSource>(
        QStringList{QStringLiteral("P00"), QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"),
                    QStringLiteral("P04"), QStringLiteral("P05"), QStringLiteral("P06"), QStringLiteral("P07"),
                    QStringLiteral("P08"), QStringLiteral("P09")});
    for (const auto &row : db.rows(QStringLiteral("select P00, P01, P02, P03, P04, P05, P06, P07, P08, P09 from ptemp1 "
                                                  "where comp = ? and account = ? and login_host = ? order by qrowid"),
                                   loginOwnerValues()))
        source->addRow(row);
    return source;
}

} // namespace quelt::labels
