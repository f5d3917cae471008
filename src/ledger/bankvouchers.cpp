/*
 * Builds the transfer vouchers for bank movements of `cash_op`: deposits, withdrawals and the
 * paying side of bank transfers. `prepare` must run first, since it checks the choice, stores it
 * and prepares the cash account used by deposits and withdrawals. For each listed row,
 * `voucherFor` reads the row again to find its bank's ledger account and builds a two-line voucher
 * in NT$ at rate 1 with whole-number amounts. For a transfer, it also reads the receiving row of
 * the same number. Each line keeps the movement's currency, amount and rate in its summary.
 */
#include "ledger/bankvouchers.h"

#include "common/dbread.h"
#include "common/numfmt.h"

namespace quelt {

namespace {

const QString kDeposit = QStringLiteral("存款作業");
const QString kWithdrawal = QStringLiteral("提款作業");
const QString kTransfer = QStringLiteral("銀行轉出");
// Amounts on the vouchers and in the cash line's summary are shown with no decimals.
const QString kWholeNumber = QStringLiteral("%.0f");

// A bank movement as its voucher line shows it.
struct Movement {
    QString account, accountName, currency, pattern;
    double amount = 0, rate = 0;

    double local() const { return localAmount(amount, rate); }
    // "存款　金額：US$ 100.00　匯率：30.00"
    QString memo(const QString &what) const
    {
        return what + QStringLiteral("　金額：") + currency + QLatin1Char(' ') + fmtText(pattern, amount)
               + QStringLiteral("　匯率：") + QString::asprintf("%.2f", rate);
    }
};

// The movement of a `cash_op` row (`condition` picks it) with its bank's
// ledger account; none when no row is found.
Expected<std::optional<Movement>> readMovement(qdb::Connection &db, const QString &comp, const QString &condition,
                                               const QVariant &value)
{
    // Both joins are left joins, so a row without a bank, or whose bank has no account, still
    // gives a movement with an empty account.
    const auto rows =
        readRows(db,
                 QStringLiteral("select o.cop_cur, o.cop_for, o.cop_amou, o.cop_num, b.finc_acc, a.acct_cn "
                                "from cash_op o left join bank b on b.comp = o.comp and "
                                "b.bank_no = o.cop_bid left join acct a on a.comp = b.comp and "
                                "a.acct_4 = b.finc_acc where o.comp = ? and ")
                     + condition,
                 {comp, value}, QStringLiteral("銀行存提資料讀取失敗"));
    if (!rows)
        return rows.result();
    if (rows->empty())
        return std::optional<Movement>();
    const QVariantList &row = rows->front();
    return std::optional<Movement>(Movement{row.value(4).toString(), row.value(5).toString(), row.value(0).toString(),
                                            row.value(1).toString(), storedNumber(row.value(2)),
                                            storedNumber(row.value(3))});
}

} // namespace

QStringList BankOperationFamily::choices()
{
    return {kDeposit, kWithdrawal, kTransfer};
}

QString BankOperationFamily::kindCondition(const QString &choice) const
{
    // Only the paying side of a transfer is listed.
    return QStringLiteral(" and cop_type like ?")
           + (choice == kTransfer ? QStringLiteral(" and cop_lamou <= 0") : QString());
}

Result BankOperationFamily::prepare(const QString &choice, const QString &user)
{
    if (Result chosen = checkChoice(choice, choices()); !chosen)
        return chosen;
    m_choice = choice;
    // Only the cash account is prepared. Transfers do not use it, but it is still required.
    return prepareAccounts(user, {&m_cash});
}

Expected<TransferVoucher> BankOperationFamily::voucherFor(const qdb::Dataset &record) const
{
    const QString date = recordText(record, "cop_dat");
    const QString number = recordText(record, "cop_no");
    const auto listed = readMovement(m_connection, m_comp, QStringLiteral("o.qrowid = ?"),
                                     record.fieldByName(QStringLiteral("qrowid")).value());
    if (!listed)
        return listed.result();
    // The listed row read again gives its bank; a row gone meanwhile is
    // taken as listed, without bank.
    const Movement paying =
        listed->value_or(Movement{QString(), QString(), recordText(record, "cop_cur"), recordText(record, "cop_for"),
                                  recordNumber(record, "cop_amou"), recordNumber(record, "cop_num")});
    // The choice selects the voucher kind; a bank transfer uses the general transfer kind.
    const QString kind = m_choice == kDeposit      ? QStringLiteral("現金支出")
                         : m_choice == kWithdrawal ? QStringLiteral("現金收入")
                                                   : kTransferVoucherKind;
    TransferVoucher made;
    Voucher &voucher = made.voucher;
    voucher = fixedVoucher(
        date, kind, date + recordText(record, "cop_bname") + QLatin1Char(' ') + m_choice + QStringLiteral("　傳票轉入"),
        QStringLiteral("NT$"), 1, kWholeNumber);

    // The paying line's local amount; for deposits and withdrawals both lines carry it, so they
    // balance.
    const double amount = paying.local();
    VoucherLine first, second;
    if (m_choice == kTransfer) {
        // The receiving side is the row with the same number and `cop_lamou` above 0.
        const auto received =
            readMovement(m_connection, m_comp, QStringLiteral("o.cop_no = ? and o.cop_lamou > 0"), number);
        if (!received)
            return received.result();
        // Without its receiving row the line has no account and 0.
        const Movement receiving = received->value_or(Movement{});
        first = fixedLine(1, paying.account, paying.accountName, false, amount, amount);
        first.summary = paying.memo(QStringLiteral("轉出"));
        // The receiving line uses its own local amount, so the two lines match only when both
        // sides' local amounts do.
        second = fixedLine(2, receiving.account, receiving.accountName, true, receiving.local(), receiving.local());
        second.summary = receiving.memo(QStringLiteral("轉入"));
    } else {
        const bool deposit = m_choice == kDeposit;
        const QString what = deposit ? QStringLiteral("存款") : QStringLiteral("提款");
        // The bank line takes the flag `deposit`, and the cash line takes the opposite flag. The
        // two lines therefore sit on opposite sides.
        first = fixedLine(1, paying.account, paying.accountName, deposit, amount, amount);
        first.summary = paying.memo(what);
        second = fixedLine(2, m_cash.code, m_cash.name, !deposit, amount, amount);
        second.summary =
            what + QStringLiteral("　金額：NT ") + fmtText(kWholeNumber, amount) + QStringLiteral("　匯率：1.00");
    }
    for (VoucherLine *line : {&first, &second}) {
        // Each line records the movement's number as its origin.
        line->origin = number;
        voucher.lines.push_back(*line);
    }
    setTransferTotals(voucher);
    return made;
}

QString BankOperationFamily::recordName(const qdb::Dataset &record) const
{
    return recordText(record, "cop_type") + QLatin1Char(' ') + recordText(record, "cop_no");
}

} // namespace quelt
