/*
 * Receivable or payable settlements become transfer vouchers, together with the rows written
 * beside them. prepare fixes the direction and reads the P2 or O2 rules. voucherFor reads the
 * settlement header and adds a line for each amount rule. It then adds a line for each cheque in
 * acct_check and each remittance in acct_bank. What else must be written is gathered into a shared
 * SettlementRows that the alongside callback writes once the voucher number is known.
 * clearAlongside later removes the remittance movements numbered from that voucher.
 */
#include "ledger/settlementvouchers.h"

#include "common/dbread.h"
#include "common/references.h"
#include "platform/sys/clock.h"

#include <QSet>

#include <memory>

namespace quelt {

namespace {

// The one choice that means receivable; any other accepted choice is payable.
const QString kReceivable = QStringLiteral("應收");
// These two rule codes give no amount of their own; their rules supply the account and side for
// the cheque and remittance lines.
const QString kChequeRule = QStringLiteral("000100");
const QString kRemittanceRule = QStringLiteral("000400");

// The column a rule's amount code takes; none for the codes of the cheque
// and remittance lines and for codes the family does not know.
const char *ruleColumn(const QString &code)
{
    // Each amount code maps to the settlement column its line takes; for example, a rule with code
    // 000200 takes acct_cash.
    static const std::pair<const char *, const char *> columns[] = {{"000006", "acct_money"},
                                                                    {"000005", "acct_other"},
                                                                    {"000200", "acct_cash"},
                                                                    {"000900", "acct_over"},
                                                                    {"000500", "acct_tover"}};
    for (const auto &[ruleCode, column] : columns)
        if (code == QLatin1String(ruleCode))
            return column;
    return nullptr;
}

// A settlement naming a bank that is no bank account of the company: named
// and skipped, nothing of it written.
Result unknownBank(const QString &what)
{
    return Result::refused(what + QStringLiteral(": 無此銀行！請重新輸入銀行！"));
}

// A cheque to enter in the register; sn is the number of the voucher line it produced, later part
// of its managed number.
struct ChequeToRegister {
    int sn = 0;
    QString number, dueDate, bankId, bankName, bankAccount;
    double amount = 0;
};

// A bank movement to write; sn is the voucher line number of its remittance, and bank is the bank
// number.
struct Remittance {
    int sn = 0;
    QString bank;
    double amount = 0;
};

// What a settlement writes beside its voucher.
struct SettlementRows {
    // Copied from the settlement header by voucherFor, so that the write needs nothing of the
    // dataset after it has moved on.
    QString comp, user, date, type, number, party, partyName, shortName, currency, rateText, pattern;
    bool payable = false;
    double cash = 0, rate = 0;
    std::vector<ChequeToRegister> cheques;
    std::vector<Remittance> remittances;

    // The register kind, used both to test whether a cheque is already registered and to register
    // it.
    QString noteKind() const { return payable ? QStringLiteral("應付票據") : QStringLiteral("應收票據"); }
    Result write(qdb::Connection &db, const QString &voucherNumber) const;
};

// Steps run in this order and the first failing statement ends the write with the connection's
// error: choose the cheques, hold the banks, then write the cash row, the cheques and the
// remittances.
Result SettlementRows::write(qdb::Connection &db, const QString &voucherNumber) const
{
    auto failed = [&db] { return Result::refused(db.lastError()); };
    // The cheques not yet registered (by number and note kind) are written,
    // a number twice on the settlement once.
    std::vector<const ChequeToRegister *> toRegister;
    QSet<QString> registering;
    // For example, cheques A, A and B, where B is already registered under this note kind,
    // register only the first A.
    for (const ChequeToRegister &cheque : cheques) {
        if (registering.contains(cheque.number))
            continue;
        const QVariant registered =
            db.scalar(QStringLiteral("select count(*) from che where comp = ? and ch_no = ? and ch_type = ?"),
                      {comp, cheque.number, noteKind()});
        // An invalid scalar means the count itself failed, not that the cheque is missing.
        if (!registered.isValid())
            return failed();
        if (registered.toLongLong() == 0) {
            registering.insert(cheque.number);
            toRegister.push_back(&cheque);
        }
    }
    // The company's bank accounts the rows name (a payment's cheques are
    // drawn on one, a received cheque on its drawer's bank, which is none),
    // held against their delete before anything is written: one deleted
    // meanwhile refuses the record, and a delete deciding meanwhile waits
    // for it and then counts its rows.
    QStringList banks;
    if (payable)
        for (const ChequeToRegister *cheque : toRegister)
            banks << cheque->bankId;
    for (const Remittance &remittance : remittances)
        banks << remittance.bank;
    const Expected<std::vector<QStringList>> missing =
        holdReferenced(db, comp, {{QStringLiteral("bank"), QStringLiteral("bank_no"), banks}});
    if (!missing)
        return missing.result();
    // Any named bank found missing refuses the whole write before a row is written.
    if (Result held = refuseGone(*missing); !held)
        return held;
    // The cash row is written only for nonzero cash and when none exists yet for this settlement
    // number, so a second transfer of the same settlement adds no cash row.
    if (cash != 0
        && !db.scalar(QStringLiteral("select 1 from cash where comp = ? and cash_no = ?"), {comp, number}).isValid()) {
        const double money = localAmount(cash, rate);
        const QString memo = type + QStringLiteral("貨款:") + shortName;
        // For a payable settlement cash_lamou is the local amount of the negated cash, so it
        // carries the opposite sign of cash_money.
        if (!db.exec(QStringLiteral("insert into cash (comp, cash_date, cash_no, cash_type, cash_money, cash_lamou, "
                                    "cash_memo, cash_item) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {comp, date, number, QStringLiteral("貨款"), money, payable ? localAmount(-cash, rate) : money,
                      memo, QString(memo + QStringLiteral("  日期:") + date)}))
            return failed();
    }
    // Registration time stamp for the cheques written below.
    const QString today = qsys::dateText(qsys::today());
    for (const ChequeToRegister *registering : toRegister) {
        const ChequeToRegister &cheque = *registering;
        const QString managed = voucherNumber + QString::number(cheque.sn);
        if (!db.exec(QStringLiteral("insert into che (comp, ch_no2, ch_no, ch_qu, ch_dat1, ch_dat3, ch_dat2, ch_dat4, "
                                    "ch_ip, ch_att, ch_cur, ch_amou, ch_nbid, ch_nbname, ch_nbacc, ch_stat, ch_type, "
                                    "ch_user, ch_usertime) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                    "?, ?)"),
                     {comp, managed, cheque.number, QStringLiteral("自支票"), date, date, cheque.dueDate,
                      cheque.dueDate, party, partyName, currency, cheque.amount, cheque.bankId, cheque.bankName,
                      cheque.bankAccount, QStringLiteral("未處理"), noteKind(), user, today})
            || !db.exec(QStringLiteral("delete from che_det where comp = ? and det_depno = ?"), {comp, managed})
            || !db.exec(QStringLiteral("insert into che_det (comp, det_chno, det_chno2, det_depno, det_chamou, det_sn, "
                                       "det_stat2, det_type, det_pro, det_dat) values (?, ?, ?, ?, ?, 1, ?, ?, ?, ?)"),
                        {comp, cheque.number, managed, managed, cheque.amount, QStringLiteral("未處理"), noteKind(),
                         QStringLiteral("票據登錄"), date}))
            return failed();
    }
    // Each movement is numbered the same way, as voucher number plus line number, which is the
    // prefix clearAlongside deletes by; the local amount is negated for payables, and cop_num
    // stores the rate text's value.
    for (const Remittance &remittance : remittances) {
        if (!db.exec(QStringLiteral("insert into cash_op (comp, cop_type, cop_no, cop_bid, cop_dat, cop_dat2, "
                                    "cop_user, cop_amou, cop_lamou, cop_cur, cop_num, cop_for) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {comp, QStringLiteral("匯款"), QString(voucherNumber + QString::number(remittance.sn)),
                      remittance.bank, date, date, user, remittance.amount,
                      payable ? -remittance.amount : remittance.amount, currency, rateText.toDouble(), pattern}))
            return failed();
    }
    return Result();
}

} // namespace

QStringList SettlementFamily::choices()
{
    return {kReceivable, QStringLiteral("應付")};
}

Result SettlementFamily::prepare(const QString &choice, const QString &user)
{
    if (Result chosen = checkChoice(choice, choices()); !chosen)
        return chosen;
    // checkChoice has already limited the choice to the two offered, so anything but receivable is
    // payable.
    m_payable = choice != kReceivable;
    m_user = user;
    return readTerms(m_payable ? QStringLiteral("P2") : QStringLiteral("O2"));
}

Expected<TransferVoucher> SettlementFamily::voucherFor(const qdb::Dataset &settlement) const
{
    const QString currency = recordText(settlement, "acct_cuery");
    const Expected<TransferCurrencies::Terms> terms = currencyTerms(currency);
    if (!terms)
        return terms.result();

    // The rows are shared because the alongside callback runs after voucherFor returns and copies
    // this pointer.
    auto rows = std::make_shared<SettlementRows>();
    rows->comp = m_comp;
    rows->user = m_user;
    rows->date = recordText(settlement, "acct_date");
    rows->type = recordText(settlement, "acct_type");
    rows->number = recordText(settlement, "acct_no");
    rows->party = recordText(settlement, "acct_ip");
    rows->partyName = recordText(settlement, "acct_name");
    rows->shortName = recordText(settlement, "acct_sname");
    rows->currency = currency;
    rows->rate = recordNumber(settlement, "acct_cuery1");
    rows->rateText = transferRateText(rows->rate);
    rows->pattern = terms->pattern;
    rows->payable = m_payable;
    rows->cash = recordNumber(settlement, "acct_cash");
    const QString memo =
        rows->date + QLatin1Char(' ') + rows->type + QStringLiteral("沖帳 ") + rows->number + QStringLiteral(" 轉入");

    TransferVoucher made;
    Voucher &voucher = made.voucher;
    voucher = ruleVoucher(rows->date, memo, currency, rows->rate, terms->pattern);

    // sn is the next voucher line number; cheques and remittances record the sn of their own line.
    int sn = 1;
    auto add = [&](VoucherLine line, const QString &summary) {
        line.sn = sn;
        line.summary = summary;
        line.partyKind = m_payable ? QStringLiteral("廠商") : QStringLiteral("客戶");
        line.party = rows->party;
        line.origin = rows->number;
        voucher.lines.push_back(line);
    };
    // The last rule with each code wins; these rules are kept only for the cheque and remittance
    // loops below.
    TransferRule chequeRule, remittanceRule;
    for (const TransferRule &rule : m_rules) {
        if (rule.code == kChequeRule)
            chequeRule = rule;
        if (rule.code == kRemittanceRule)
            remittanceRule = rule;
        // The cheque and remittance codes have no column, so their rules add no line here.
        const char *column = ruleColumn(rule.code);
        if (!column)
            continue;
        const double taken = recordNumber(settlement, column);
        const double local = transferLocalAmount(taken, rows->rateText);
        // A zero local amount at the rate text adds no line.
        if (local == 0)
            continue;
        Expected<VoucherLine> charted = chartedRuleLine(rule, taken, local);
        if (!charted)
            return charted.result();
        add(*charted, memo);
        ++sn;
    }

    const QString lineMemo = rows->date + QLatin1Char(' ') + rows->type + QStringLiteral("沖帳  ");
    // A settlement's cheques and remittances are found by company, settlement number and type.
    const QVariantList key{m_comp, rows->number, rows->type};
    // With each cheque and remittance, whether its bank is one of the
    // company's bank accounts.
    const auto cheques =
        readRows(m_connection,
                 QStringLiteral("select c.acct_checkno, c.acct_checknum, c.acct_checkdate, c.ch_nbid, "
                                "c.ch_nbname, c.ch_nbacc, k.bank_no from acct_check c left join bank k "
                                "on k.comp = c.comp and k.bank_no = c.ch_nbid where c.comp = ? "
                                "and c.acct_no = ? and c.acct_type = ? order by c.qrowid"),
                 key, QStringLiteral("支票讀取失敗"));
    if (!cheques)
        return cheques.result();
    // Columns: 0 number, 1 amount, 2 due date, 3 to 5 bank id, name and account, and 6 the
    // matching company bank number, which is null when there is none.
    for (const QVariantList &cheque : *cheques) {
        const double amount = storedNumber(cheque.value(1));
        const double local = transferLocalAmount(amount, rows->rateText);
        if (local == 0)
            continue;
        // A payment's cheque is drawn on a bank account of the company.
        if (m_payable && !cheque.value(3).toString().isEmpty() && cheque.value(6).isNull())
            return unknownBank(
                QStringLiteral("票據 %1 的銀行 %2").arg(cheque.value(0).toString(), cheque.value(3).toString()));
        Expected<VoucherLine> charted = chartedRuleLine(chequeRule, amount, local);
        if (!charted)
            return charted.result();
        add(*charted, lineMemo + QStringLiteral("票據: ") + cheque.value(0).toString());
        // The cheque is kept with the sn of the line just added, before sn advances.
        rows->cheques.push_back({sn, cheque.value(0).toString(), cheque.value(2).toString(), cheque.value(3).toString(),
                                 cheque.value(4).toString(), cheque.value(5).toString(), amount});
        ++sn;
    }

    const auto remittances = readRows(m_connection,
                                      QStringLiteral("select acct_bankno, acct_banknum, acct_acctno, acct_cn, acct_4, "
                                                     "k.bank_no from acct_bank b left join acct a on a.comp = b.comp "
                                                     "and a.acct_4 = b.acct_acctno left join bank k on k.comp = b.comp "
                                                     "and k.bank_no = b.acct_bankno where b.comp = ? and b.acct_no = ? "
                                                     "and b.acct_type = ? order by b.qrowid"),
                                      key, QStringLiteral("匯款讀取失敗"));
    if (!remittances)
        return remittances.result();
    // Columns: 0 bank number, 1 amount, 2 and 3 ledger account and name, 4 that account as found
    // in the chart (null when absent), and 5 the company bank number.
    for (const QVariantList &remittance : *remittances) {
        const double amount = storedNumber(remittance.value(1));
        const double local = transferLocalAmount(amount, rows->rateText);
        if (local == 0)
            continue;
        // A bank movement is written only on a bank account of the company.
        if (remittance.value(5).isNull())
            return unknownBank(QStringLiteral("匯款銀行 %1").arg(remittance.value(0).toString()).trimmed());
        // A ledger account not in the chart gives no line; the bank
        // movement is written all the same.
        if (!remittance.value(4).isNull()) {
            // The account and name come from the remittance row, while side and code come from the
            // remittance rule; the chart was already checked by the join, so the plain ruleLine is
            // used.
            const TransferRule onBank{remittance.value(2).toString(), remittance.value(3).toString(),
                                      remittanceRule.side, remittanceRule.code};
            add(ruleLine(onBank, amount, local),
                lineMemo + QStringLiteral("匯款銀行: ") + remittance.value(0).toString());
        }
        // sn advances even when no line was added, so each movement keeps a number of its own.
        rows->remittances.push_back({sn, remittance.value(0).toString(), amount});
        ++sn;
    }
    setTransferTotals(voucher);
    // Runs with the stored voucher's number and writes the gathered rows through the same
    // connection.
    made.alongside = [rows, this](const QString &number) { return rows->write(m_connection, number); };
    return made;
}

QString SettlementFamily::recordName(const qdb::Dataset &settlement) const
{
    // Settlements are named by type and number, which together with the company form their key.
    return recordText(settlement, "acct_type") + QLatin1Char(' ') + recordText(settlement, "acct_no");
}

Result SettlementFamily::clearAlongside(const qdb::Dataset &, const QString &number)
{
    // Only the bank movements are removed: every remittance whose cop_no begins with the voucher
    // number, as written by write; cash and cheque rows are left.
    if (!m_connection.exec(QStringLiteral("delete from cash_op where comp = ? and cop_type = ? "
                                          "and substr(cop_no, 1, ?) = ?"),
                           {m_comp, QStringLiteral("匯款"), int(number.size()), number}))
        return Result::refused(m_connection.lastError());
    return Result();
}

} // namespace quelt
