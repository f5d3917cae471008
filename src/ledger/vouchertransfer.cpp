#include "ledger/vouchertransfer.h"

#include <cmath>

namespace quelt {

namespace {

const QString kVoucherNumber = QStringLiteral("finc_no");

QString text(const qdb::Dataset &ds, const QString &name)
{
    return ds.fieldByName(name).asString();
}

// Sides are compared on the local amounts of every line, negative ones too
// (a count loss books -x on both sides and balances).
bool balances(const Voucher &voucher)
{
    double debits = 0, credits = 0;
    for (const VoucherLine &line : voucher.lines) {
        debits += line.localDebit;
        credits += line.localCredit;
    }
    return std::abs(debits - credits) < 0.0005;
}

} // namespace

void sumTransferTotals(Voucher &voucher)
{
    for (const VoucherLine &line : voucher.lines) {
        if (line.debit > 0) {
            ++voucher.debitCount;
            voucher.debitTotal += line.localDebit;
        }
        if (line.credit > 0) {
            ++voucher.creditCount;
            voucher.creditTotal += line.localCredit;
        }
    }
}

QString TransferOutcome::message() const
{
    // A run stopped at a record still names what it wrote before.
    QString out = result ? QStringLiteral("拋轉完畢!") : result.message();
    if (!unbalanced.isEmpty())
        out += QStringLiteral("\n借貸不平衡的傳票: ") + unbalanced.join(QStringLiteral(", "));
    if (!withoutLines.isEmpty())
        out += QStringLiteral("\n沒有分錄的傳票: ") + withoutLines.join(QStringLiteral(", "));
    return out;
}

VoucherTransfer::VoucherTransfer(qdb::Connection &connection, TransferFamily &family, const QString &comp)
    : m_connection(connection), m_family(family), m_comp(comp)
{}

Result VoucherTransfer::load(qdb::Dataset &list, const QString &choice, const QString &from, const QString &to)
{
    QString sql = QStringLiteral("select * from %1 where comp = ?").arg(m_family.table()) + m_family.kindCondition();
    QVariantList values = QVariantList{m_comp} + m_family.kindValues(choice);
    if (!from.isEmpty()) {
        sql += QStringLiteral(" and %1 >= ?").arg(m_family.dateColumn());
        values << from;
    }
    if (!to.isEmpty()) {
        sql += QStringLiteral(" and %1 <= ?").arg(m_family.dateColumn());
        values << to;
    }
    list.close();
    list.setCachedUpdates(true);
    list.setSql(sql + QStringLiteral(" order by ") + m_family.listOrder());
    list.setParams(values);
    if (!list.open())
        return Result::refused(list.lastError());
    return Result();
}

Result VoucherTransfer::writeBack(const qdb::Dataset &record, const QString &number)
{
    QString sql = QStringLiteral("update %1 set finc_no = ? where comp = ?").arg(m_family.table());
    QVariantList values{number, m_comp};
    for (const QString &key : m_family.keyColumns()) {
        sql += QStringLiteral(" and %1 = ?").arg(key);
        values << record.fieldByName(key).value();
    }
    // A record no longer there takes nothing back.
    if (!m_connection.exec(sql, values))
        return Result::refused(m_connection.lastError());
    return Result();
}

TransferOutcome VoucherTransfer::run(qdb::Dataset &list, const QString &choice, const QString &user)
{
    TransferOutcome outcome;
    if (!list.isActive() || list.isEmpty())
        return outcome;
    if (const Result prepared = m_family.prepare(choice); !prepared) {
        outcome.result = prepared;
        return outcome;
    }
    VoucherWriter writer(m_connection);
    const qdb::Bookmark at = list.bookmark();
    list.disableControls();
    for (list.first(); !list.eof(); list.next()) {
        if (!text(list, kVoucherNumber).isEmpty())
            continue;
        if (const Result checked = m_family.checkRecord(list); !checked) {
            outcome.result = Result::refused(
                QStringLiteral("%1 拋轉失敗，此筆未拋轉:\n%2").arg(m_family.recordName(list), checked.message()));
            break;
        }
        Voucher voucher = m_family.voucherFor(list);
        voucher.comp = m_comp;
        voucher.savedBy = user;
        const Result written = writer.addVoucher(voucher, nullptr, [&](const QString &number) {
            Result done = writeBack(list, number);
            if (done && afterWrite)
                done = afterWrite(number);
            return done;
        });
        if (!written) {
            outcome.result = Result::refused(
                QStringLiteral("%1 拋轉失敗，此筆未拋轉:\n%2").arg(m_family.recordName(list), written.message()));
            break;
        }
        outcome.written << voucher.number;
        if (voucher.lines.empty())
            outcome.withoutLines << voucher.number;
        else if (!balances(voucher))
            outcome.unbalanced << voucher.number;
        list.edit();
        list.fieldByName(kVoucherNumber).setAsString(voucher.number);
        list.post();
    }
    list.gotoBookmark(at);
    list.enableControls();
    return outcome;
}

Result VoucherTransfer::clearVoucherNumber(const qdb::Dataset &list)
{
    if (!list.isActive() || list.isEmpty())
        return Result();
    return writeBack(list, QStringLiteral("")); // empty text, not null
}

} // namespace quelt
