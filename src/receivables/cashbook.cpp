/*
 * Writes the cash book: bank operations in cash_op (deposits, withdrawals and transfers) and
 * petty-cash entries in cash, each save, delete or approval in one transaction. A save first
 * checks the input and proposes a number from the kind's prefix and the date. It then runs its
 * writes through numberedWrite, which either claims a number through saveNumbered or opens a plain
 * transaction. Inside the write, stored rows are held and compared with what the window showed,
 * and bank accounts are held against deletion, before any row is inserted or updated. Deposits and
 * withdrawals also rewrite their approved petty-cash mirror under the same number.
 */
#include "receivables/cashbook.h"

#include <cmath>

#include "common/dbread.h"
#include "common/numfmt.h"
#include "receivables/bankrules.h"

namespace quelt::cashbook {

namespace {

// printf pattern with no decimals, handed to roundFmt wherever money must be whole.
const QString kWholeMoney = QStringLiteral("%.0f");

Result failed(qdb::Connection &connection)
{
    return Result::refused(connection.lastError());
}

Result goneMeanwhile()
{
    return Result::refused(QStringLiteral("資料已被其他使用者刪除，請重新查詢！"));
}

// Which change is being decided; it chooses the refusal text for a row found approved.
enum class Change { Save, Delete, Approval };

// The refusal of a row approved meanwhile; none for an approval or its
// withdrawal, which sees the approver as part of the row shown.
QString approvedRefusal(Change change)
{
    switch (change) {
    case Change::Save:
        return QStringLiteral("已審核不可以存檔!");
    case Change::Delete:
        return QStringLiteral("已審核不可以刪除!");
    case Change::Approval:
        break;
    }
    return {};
}

// Another clerk may have deleted or approved the rows since the window read
// them: their review locks, read by `sql`, are held and decided again.
Result checkStillOpen(qdb::Connection &connection, const QString &sql, const QVariantList &values, Change change)
{
    // First column of each held row is the review lock, the approver's name or blank.
    const auto locks = readHeldRows(connection, sql, values, QStringLiteral("資料讀取失敗"));
    if (!locks)
        return locks.result();
    // No rows at all: the row was deleted after the window read it.
    if (locks->empty())
        return goneMeanwhile();
    // Any non-blank approver refuses. A transfer's delete reads both of its rows, so one approved
    // side blocks the whole delete.
    for (const QVariantList &lock : *locks)
        if (!lock.at(0).toString().trimmed().isEmpty())
            return Result::refused(approvedRefusal(change));
    return {};
}

Result checkBankRowOpen(qdb::Connection &connection, qint64 row, Change change)
{
    return checkStillOpen(connection, QStringLiteral("select cop_lock from cash_op where qrowid = ?"), {row}, change);
}

Result checkPettyRowOpen(qdb::Connection &connection, const QString &comp, const QString &number, Change change)
{
    return checkStillOpen(connection, QStringLiteral("select cash_lock from cash where comp = ? and cash_no = ?"),
                          {comp, number}, change);
}

/// An approval that found no row: deleted by another clerk.
Result approvalWritten(qdb::Connection &connection, bool ok, qdb::Transaction &transaction)
{
    if (!ok)
        return failed(connection);
    // An update that matched nothing means the row vanished. It is reported as deleted by another
    // user, not as success.
    if (connection.affectedRows() == 0)
        return goneMeanwhile();
    return transaction.commit() ? Result() : failed(connection);
}

bool isPositive(const QVariant &amount)
{
    // A null, blank or non-positive amount counts as missing. "", "0" and "-5" fail, "0.01"
    // passes.
    return !amount.isNull() && !amount.toString().trimmed().isEmpty() && amount.toDouble() > 0;
}

double localValue(const BankSide &side)
{
    // Amount times rate, in local money: 100 at rate 30.5 gives 3050.
    return side.amount.toDouble() * side.rate;
}

// The stored direction of a side, or `fallback` for a row not stored yet.
double direction(const BankSide &side, double fallback)
{
    // Only the sign of the stored movement counts, so re-saving a stored transfer keeps which side
    // pays.
    if (side.storedMovement > 0)
        return 1;
    if (side.storedMovement < 0)
        return -1;
    return fallback;
}

Result writeSide(qdb::Connection &connection, const BankOperation &op, const BankSide &side, double movement,
                 const QString &userName, const QString &today)
{
    // Thirteen values shared by insert and update, in the column order both statements list. The
    // insert appends memo, comp, saver and save time (17 values); the update appends memo and the
    // qrowid (15 values).
    const QVariantList common{op.kind,       op.number,     op.date,      op.user,
                              side.bank,     side.bankName, side.account, side.amount.toDouble(),
                              side.currency, side.rate,     side.pattern, movement,
                              op.enteredOn};
    bool ok;
    // Row 0 means the side is not stored yet, so it is inserted; otherwise it is updated by its
    // qrowid.
    if (side.row == 0) {
        ok = connection.exec(
            QStringLiteral("insert into cash_op (cop_type, cop_no, cop_dat, cop_user, cop_bid, cop_bname, cop_bacc, "
                           "cop_amou, cop_cur, cop_num, cop_for, cop_lamou, cop_dat2, cop_memo, comp, cop_save, "
                           "cop_savetime) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            QVariantList(common) << side.memo << op.comp << userName << today);
    } else {
        ok = connection.exec(
            QStringLiteral("update cash_op set cop_type = ?, cop_no = ?, cop_dat = ?, cop_user = ?, cop_bid = ?, "
                           "cop_bname = ?, cop_bacc = ?, cop_amou = ?, cop_cur = ?, cop_num = ?, cop_for = ?, "
                           "cop_lamou = ?, cop_dat2 = ?, cop_memo = ? where qrowid = ?"),
            QVariantList(common) << side.memo << side.row);
    }
    return ok ? Result() : failed(connection);
}

// The petty-cash mirror of a deposit or withdrawal, approved from the start.
Result writeMirror(qdb::Connection &connection, const BankOperation &op, const QString &userName, const QString &today)
{
    // Local value rounded to whole money: 1000.4 at rate 1 gives 1000.
    const double local = roundFmt(kWholeMoney, localValue(op.first));
    // The mirror's movement is the opposite sign of the bank side: a deposit of 1000 writes
    // cash_lamou -1000, a withdrawal +1000.
    const double movement = op.kind == kDeposit ? -local : local;
    // Any mirror already under this number is deleted first, so a re-save replaces it rather than
    // adding a second. The new one is written with cash_lock and cash_locktime already set to the
    // saver and today.
    const bool ok =
        connection.exec(QStringLiteral("delete from cash where comp = ? and cash_no = ?"), {op.comp, op.number})
        && connection.exec(
            QStringLiteral("insert into cash (comp, cash_date, cash_no, cash_type, cash_money, cash_lamou, cash_item, "
                           "cash_memo, cash_user, cash_save, cash_savetime, cash_lock, cash_locktime) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {op.comp, op.date, op.number, op.kind, local, movement, op.first.bankName,
             QString(op.kind + QStringLiteral(" 單據號碼:") + op.number), op.user, userName, today, userName, today});
    return ok ? Result() : failed(connection);
}

// A stored row to be saved or approved, held under `lockName` and decided on
// as the window showed it: gone or (saved) approved meanwhile refused as
// before (its review lock selected by `approvalSql` with `key`), then the
// rows `shown` set against the stored ones.
Result holdOpenAsShown(qdb::Connection &connection, const QStringList &lockName, const QString &approvalSql,
                       const QVariantList &key, const std::vector<ShownList> &shown, Change change)
{
    // An approval passes an empty refusal text, since its approver is part of what was shown.
    return holdAsShown(connection, ShownRecord{lockName, approvalSql, key, approvedRefusal(change)}, shown);
}

// A stored operation's rows, a transfer's both, held and decided on as the
// window showed them.
Result holdStoredAsShown(qdb::Connection &connection, const BankOperation &op, Change change)
{
    const QStringList lockName{QStringLiteral("cash_op"), op.comp, op.number};
    bool listsHeld = false;
    // Both sides are held under the one lock name. The shown lists go only with the first stored
    // side, so they are compared once. An unstored side (row 0) is skipped, so a fresh operation
    // holds nothing.
    for (const BankSide *side : {&op.first, &op.second}) {
        if (side->row == 0)
            continue;
        if (Result held =
                holdOpenAsShown(connection, lockName, QStringLiteral("select cop_lock from cash_op where qrowid = ?"),
                                {side->row}, listsHeld ? std::vector<ShownList>() : op.shown, change);
            !held)
            return held;
        listsHeld = true;
    }
    return {};
}

// A stored petty-cash row held and decided on as the window showed it.
Result holdPettyAsShown(qdb::Connection &connection, const PettyEntry &entry, Change change)
{
    return holdOpenAsShown(connection, {QStringLiteral("cash"), entry.comp, entry.storedNumber},
                           QStringLiteral("select cash_lock from cash where comp = ? and cash_no = ?"),
                           {entry.comp, entry.storedNumber}, entry.shown, change);
}

// Runs `write` for a stored number in one transaction, or claims a new
// number under `stem` first.
Result numberedWrite(qdb::Connection &connection, const NumberSource &source, bool claim, QString &number,
                     const QString &stem, bool *renumbered, const std::function<Result(const QString &number)> &write)
{
    // Without a claim, the number is kept and the write runs in a plain transaction committed
    // here. With a claim, saveNumbered runs the write under the number it claims.
    if (renumbered)
        *renumbered = false;
    if (claim) {
        const Expected<NumberClaim> saved = saveNumbered(connection, source, number, stem, write);
        if (!saved)
            return saved.result();
        // The claim may end under a number other than the one proposed; the caller's number and
        // the renumbered flag take that result.
        number = saved->number;
        if (renumbered)
            *renumbered = saved->renumbered;
        return Result();
    }
    qdb::Transaction transaction(connection);
    // A refused write returns before the commit.
    if (Result written = write(number); !written)
        return written;
    return transaction.commit() ? Result() : failed(connection);
}

} // namespace

Result writtenElsewhere()
{
    return Result::refused(QStringLiteral("此為系統自動產生單據，不可修改！"));
}

NumberSource bankNumbers(const QString &comp)
{
    return NumberSource::cashier(QStringLiteral("cash_op"), QStringLiteral("cop_no"), comp);
}

NumberSource pettyNumbers(const QString &comp)
{
    return NumberSource::cashier(QStringLiteral("cash"), QStringLiteral("cash_no"), comp);
}

QString bankPrefix(const QString &kind)
{
    // Only the three bank kinds have a prefix; any other kind gets an empty one.
    if (kind == kDeposit)
        return QStringLiteral("S");
    if (kind == kWithdrawal)
        return QStringLiteral("W");
    if (kind == kTransfer)
        return QStringLiteral("T");
    return {};
}

bool enteredByBankWindow(const QString &kind)
{
    // A kind without a bank prefix counts as written elsewhere, and a stored row of it cannot be
    // saved or deleted here.
    return !bankPrefix(kind).isEmpty();
}

Expected<QString> nextBankNumber(qdb::Connection &connection, const QString &kind, const QString &date,
                                 const QString &comp)
{
    return nextNumber(connection, bankNumbers(comp), numberStem(bankPrefix(kind), date));
}

Expected<QString> nextPettyNumber(qdb::Connection &connection, const QString &date, const QString &comp)
{
    return nextNumber(connection, pettyNumbers(comp), numberStem(QStringLiteral("P"), date));
}

Result checkBankOperation(const BankOperation &op)
{
    if (op.kind.trimmed().isEmpty())
        return Result::refused(QStringLiteral("作業類別不可為空！請重新確認！"));
    Result noBank = Result::refused(QStringLiteral("請輸入往來銀行！"));
    Result noAmount = Result::refused(QStringLiteral("請輸入金額！"));
    // Checks run in this order: kind, first bank, first amount, then for a transfer the second
    // bank, its amount, different banks and equal local values.
    if (op.first.bank.trimmed().isEmpty())
        return noBank;
    if (!isPositive(op.first.amount))
        return noAmount;
    if (op.kind != kTransfer)
        return {};
    if (op.second.bank.trimmed().isEmpty())
        return noBank;
    if (!isPositive(op.second.amount))
        return noAmount;
    if (op.first.bank == op.second.bank)
        return Result::refused(QStringLiteral("轉出銀行與轉入銀行相等！請重新確認！"));
    const double paid = localValue(op.first), received = localValue(op.second);
    // Relative tolerance of 1e-9 of the paid value, at least 1e-9 absolute. At 3050, a gap of
    // 0.000001 passes and a gap of 1 is refused.
    if (std::abs(paid - received) > 1e-9 * std::max(1.0, std::abs(paid)))
        return Result::refused(QStringLiteral("轉出與轉入不相等！請重新確認！"));
    return {};
}

Result saveBankOperation(qdb::Connection &connection, BankOperation &op, const QString &userName, const QString &today,
                         bool *renumbered)
{
    if (!enteredByBankWindow(op.kind) && op.first.row != 0)
        return writtenElsewhere();
    if (Result checked = checkBankOperation(op); !checked)
        return checked;
    // The first side's row tells whether the operation is stored.
    const bool fresh = op.first.row == 0;
    // A new operation takes its number of the kind and date chosen last.
    if (fresh) {
        const Expected<QString> next = nextBankNumber(connection, op.kind, op.date, op.comp);
        if (!next)
            return next.result();
        op.number = *next;
    }
    return numberedWrite(
        connection, bankNumbers(op.comp), fresh, op.number, numberStem(bankPrefix(op.kind), op.date), renumbered,
        [&](const QString &number) {
            // The claimed number replaces the proposed one before any row is written, so every row
            // written carries it.
            op.number = number;
            // Held before writing, so a row deleted or approved meanwhile refuses the whole save.
            if (Result held = holdStoredAsShown(connection, op, Change::Save); !held)
                return held;
            // A deposit or withdrawal passes an empty second number, which the hold skips.
            if (Result held = quelt::bank::holdAccounts(
                    connection, op.comp, {op.first.bank, op.kind == kTransfer ? op.second.bank : QString()});
                !held)
                return held;
            if (op.kind == kTransfer) {
                // The paying side defaults to -1 and the receiving side to its opposite. A fresh
                // transfer of 100 from A to B writes A as -100 and B as +100 in each bank's own
                // amount. Stored sides keep their stored signs.
                const double paying = direction(op.first, -1);
                if (Result written =
                        writeSide(connection, op, op.second,
                                  direction(op.second, -paying) * op.second.amount.toDouble(), userName, today);
                    !written)
                    return written;
                return writeSide(connection, op, op.first, paying * op.first.amount.toDouble(), userName, today);
            }
            // A deposit adds to the bank account and a withdrawal subtracts: 500 deposited writes
            // +500, 500 withdrawn writes -500.
            const double sign = op.kind == kDeposit ? 1 : -1;
            if (Result written = writeMirror(connection, op, userName, today); !written)
                return written;
            return writeSide(connection, op, op.first, sign * op.first.amount.toDouble(), userName, today);
        });
}

Result deleteBankOperation(qdb::Connection &connection, const QString &comp, const QString &kind, const QString &number,
                           qint64 row)
{
    if (!enteredByBankWindow(kind))
        return writtenElsewhere();
    qdb::Transaction transaction(connection);
    // A transfer's rows are found by company, number and kind, and checked together. Any other
    // kind checks only its one row, by qrowid.
    Result open =
        kind == kTransfer ? checkStillOpen(
            connection, QStringLiteral("select cop_lock from cash_op where comp = ? and cop_no = ? and cop_type = ?"),
            {comp, number, kind}, Change::Delete)
                          : checkBankRowOpen(connection, row, Change::Delete);
    if (!open)
        return open;
    // A deposit or withdrawal deletes its petty-cash mirror by the shared number, then its bank
    // row.
    const bool ok =
        kind == kTransfer
            ? connection.exec(QStringLiteral("delete from cash_op where comp = ? and cop_no = ? and cop_type = ?"),
                              {comp, number, kind})
            : connection.exec(QStringLiteral("delete from cash where comp = ? and cash_no = ?"), {comp, number})
                  && connection.exec(QStringLiteral("delete from cash_op where qrowid = ?"), {row});
    if (!ok)
        return failed(connection);
    return transaction.commit() ? Result() : failed(connection);
}

Result checkPettyEntry(const PettyEntry &entry)
{
    // Only the two petty kinds pass, so mirrors written by writeMirror, which carry bank kinds,
    // are refused here.
    if (entry.kind != kReceipt && entry.kind != kPayment)
        return Result::refused(QStringLiteral("請輸入類別 零用金收入/零用金支出！"));
    // The amount is tested after rounding to whole money: 0.4 rounds to 0 and is refused.
    if (entry.money.isNull() || entry.money.toString().trimmed().isEmpty()
        || roundFmt(kWholeMoney, entry.money.toDouble()) == 0)
        return Result::refused(QStringLiteral("金額不得為零！"));
    return {};
}

Result savePettyEntry(qdb::Connection &connection, PettyEntry &entry, const QString &userName, const QString &today,
                      bool *renumbered)
{
    if (Result checked = checkPettyEntry(entry); !checked)
        return checked;
    const double money = roundFmt(kWholeMoney, entry.money.toDouble());
    const double movement = entry.kind == kReceipt ? money : -money;
    // A number that differs from the stored one (a new entry, or a number retyped) is claimed. An
    // empty one first takes the next number for the date.
    const bool claim = entry.number != entry.storedNumber;
    if (claim && entry.number.isEmpty()) {
        const Expected<QString> next = nextPettyNumber(connection, entry.date, entry.comp);
        if (!next)
            return next.result();
        entry.number = *next;
    }
    return numberedWrite(
        connection, pettyNumbers(entry.comp), claim, entry.number, numberStem(QStringLiteral("P"), entry.date),
        renumbered, [&](const QString &number) {
            entry.number = number;
            // Only a stored entry is held and compared; a new one has nothing stored to compare
            // against.
            if (!entry.storedNumber.isEmpty())
                if (Result held = holdPettyAsShown(connection, entry, Change::Save); !held)
                    return held;
            const QVariantList values{entry.date, number, entry.kind, money, movement, entry.item, entry.memo};
            // The update finds the row by its stored number, so a claimed new number renames the
            // row.
            const bool ok =
                entry.storedNumber.isEmpty()
                    ? connection.exec(QStringLiteral("insert into cash (cash_date, cash_no, cash_type, cash_money, "
                                                     "cash_lamou, cash_item, cash_memo, comp, cash_user, cash_save, "
                                                     "cash_savetime) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                      QVariantList(values) << entry.comp << entry.user << userName << today)
                    : connection.exec(QStringLiteral("update cash set cash_date = ?, cash_no = ?, cash_type = ?, "
                                                     "cash_money = ?, cash_lamou = ?, cash_item = ?, cash_memo = ? "
                                                     "where comp = ? and cash_no = ?"),
                                      QVariantList(values) << entry.comp << entry.storedNumber);
            return ok ? Result() : failed(connection);
        });
}

Result deletePettyEntry(qdb::Connection &connection, const QString &comp, const QString &number)
{
    qdb::Transaction transaction(connection);
    if (Result open = checkPettyRowOpen(connection, comp, number, Change::Delete); !open)
        return open;
    if (!connection.exec(QStringLiteral("delete from cash where comp = ? and cash_no = ?"), {comp, number}))
        return failed(connection);
    return transaction.commit() ? Result() : failed(connection);
}

Result pettyEditRefusal(const QString &kind)
{
    // Only kinds beginning with 零用金 are editable; any other kind is refused as written elsewhere.
    return kind.startsWith(QStringLiteral("零用金")) ? Result() : writtenElsewhere();
}

Result pettyDeleteRefusal(const QString &kind)
{
    // Kinds beginning with 提款 or 存款 (the bank mirrors) are refused; any other kind may be deleted.
    return kind.startsWith(QStringLiteral("提款")) || kind.startsWith(QStringLiteral("存款")) ? writtenElsewhere()
                                                                                              : Result();
}

Result setBankApproval(qdb::Connection &connection, const BankOperation &shown, const QString &user, const QString &day)
{
    qdb::Transaction transaction(connection);
    if (Result held = holdStoredAsShown(connection, shown, Change::Approval); !held)
        return held;
    const bool ok =
        connection.exec(QStringLiteral("update cash_op set cop_lock = ?, cop_locktime = ? where qrowid = ?"),
                        {user, user.isEmpty() ? QString() : day, shown.first.row});
    return approvalWritten(connection, ok, transaction);
}

Result setPettyApproval(qdb::Connection &connection, const PettyEntry &shown, const QString &user, const QString &day)
{
    qdb::Transaction transaction(connection);
    if (Result held = holdPettyAsShown(connection, shown, Change::Approval); !held)
        return held;
    const bool ok = connection.exec(
        QStringLiteral("update cash set cash_lock = ?, cash_locktime = ? where comp = ? and cash_no = ?"),
        {user, user.isEmpty() ? QString() : day, shown.comp, shown.storedNumber});
    return approvalWritten(connection, ok, transaction);
}

} // namespace quelt::cashbook
