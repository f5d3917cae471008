/*
 * Edits one settlement of one side (receivable or payable) at a time: a header row in acct_m plus
 * five lists read for its number (documents settled, cheques, remittances, advance money over-paid
 * and advance money taken up). All six datasets hold their changes in cache, so edits stay local
 * until a save writes them together in one transaction. openList reads every header of the company
 * and side and picks one, and showCurrent reopens the five lists for that header's number. Change
 * handlers keep the header's amounts tied to its lists. save, remove and setLock first check that
 * the stored rows still match what was read, and show the stored settlement when they do not.
 */
#include "receivables/settlementsession.h"

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numbering.h"
#include "common/numfmt.h"
#include "platform/sys/clock.h"

#include <QHash>

#include <algorithm>

namespace quelt {

namespace {

// Today's date as text. It is the default date for new headers and rows, and the time stamped by
// save, delete and approval.
QString today()
{
    return qsys::dateText(qsys::today());
}

// Reads a field of the dataset's current row as text.
QString text(const qdb::Dataset &ds, const char *field)
{
    return ds.fieldByName(QLatin1String(field)).asString();
}

// Writes a field of the current row. Callers first place the dataset in insert or edit state
// through append or edit.
void set(qdb::Dataset &ds, const char *field, const QVariant &value)
{
    ds.fieldByName(QLatin1String(field)).setValue(value);
}

// Returns nullopt for a null field, so callers can tell an amount never entered from 0. For
// example, a null acct_re is passed on as "not allocated".
std::optional<double> amountOf(const qdb::Dataset &ds, const char *field)
{
    const qdb::Field &f = ds.fieldByName(QLatin1String(field));
    if (f.isNull())
        return std::nullopt;
    return f.asDouble();
}

/// Writes `value` into `field` of every row of `ds` that holds another.
bool stampRows(qdb::Dataset &ds, const std::vector<std::pair<const char *, QVariant>> &values, bool numberLines = false)
{
    // A list that is not open has nothing to stamp, so this counts as success.
    if (!ds.isActive())
        return true;
    // A pending edit is posted first, so the walk starts from posted rows. A failed post stops the
    // stamping.
    if (ds.isEditing() && !ds.post())
        return false;
    // Counts rows from 1 in the order they are walked; the count is used for `sn`.
    int line = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        ++line;
        auto wanted = values;
        if (numberLines)
            wanted.emplace_back("sn", QStringLiteral("%1").arg(line % 100, 2, 10, QLatin1Char('0')));
        // A row that already holds every wanted value is skipped, so it does not become a pending
        // change.
        bool differs = false;
        for (const auto &[field, value] : wanted)
            differs = differs || ds.fieldByName(QLatin1String(field)).value() != value;
        if (!differs)
            continue;
        // The first failed edit or post returns false and leaves the rows already stamped as they
        // are.
        if (!ds.edit())
            return false;
        for (const auto &[field, value] : wanted)
            set(ds, field, value);
        if (!ds.post())
            return false;
    }
    return true;
}

// The six header amounts that settlementAmount combines into acct_money.
const char *const AmountFields[] = {"acct_cash", "acct_checknum", "acct_bank", "acct_other", "acct_over", "acct_tover"};

} // namespace

// All six datasets run on the one connection. The names given here are only labels.
SettlementSession::SettlementSession(qdb::Connection &connection, const QString &side)
    : m_db(connection), m_side(side), m_header(&connection), m_documents(&connection), m_cheques(&connection),
      m_remittances(&connection), m_overPaid(&connection), m_takenUp(&connection)
{
    m_header.setName(QStringLiteral("acctQuery"));
    m_documents.setName(QStringLiteral("adetailQuery"));
    m_cheques.setName(QStringLiteral("checkQuery1"));
    m_remittances.setName(QStringLiteral("bankQuery1"));
    m_overPaid.setName(QStringLiteral("overQuery1"));
    m_takenUp.setName(QStringLiteral("overQuery2"));
    // Cached updates keep inserts, edits and removals in each dataset until writeSettlement sends
    // them through updateBatches; cancelBatch drops them.
    for (qdb::Dataset *ds : {&m_header, &m_documents, &m_cheques, &m_remittances, &m_overPaid, &m_takenUp})
        ds->setCachedUpdates(true);
    // The amount handlers are installed on every open of the header, so every new reading of it
    // gets them.
    m_header.afterOpen = [this](qdb::Dataset &) { installAmountRules(); };
    // Row rules are installed once. Their per-field handlers are attached again each time a list
    // opens.
    installRowRules();
}

// Only the text "應付" makes the session payable; any other side is treated as receivable.
bool SettlementSession::payable() const
{
    // Compares the side text stored at construction.
    return m_side == QStringLiteral("應付");
}

// "S" on the payable side and "C" otherwise. It filters custom.cus_type in setParty and fills
// acct_iptype on advance-money rows.
QString SettlementSession::partyType() const
{
    return payable() ? QStringLiteral("S") : QStringLiteral("C");
}

// The five lists without the header. save posts pending edits in this order.
std::vector<qdb::Dataset *> SettlementSession::rowLists()
{
    return {&m_documents, &m_cheques, &m_remittances, &m_overPaid, &m_takenUp};
}

// Typed cash and other amounts are rounded to the company's decimals (text
// that is no number counts 0); any of the six amounts changing recomputes
// the settlement amount.
void SettlementSession::installAmountRules()
{
    for (const char *name : {"acct_cash", "acct_other"}) {
        m_header.fieldByName(QLatin1String(name)).onSetText = [](qdb::Field &f, const QString &typed) {
            bool ok = false;
            const double value = typed.trimmed().toDouble(&ok);
            return f.setValue(roundFmt(main_amt_fmt, ok ? value : 0));
        };
    }
    for (const char *name : AmountFields)
        m_header.fieldByName(QLatin1String(name)).onChange = [this](qdb::Field &) { recomputeAmount(); };
}

// A null amount counts as 0. Note that the arguments go to settlementAmount in its own order
// (cash, bank, cheques, other, taken up, over-paid), not in the order of AmountFields.
void SettlementSession::recomputeAmount()
{
    // m_computing blocks a second run while acct_money is being written from inside a field's
    // change handler. No settlement shown means nothing to compute.
    if (m_computing || !hasSettlement())
        return;
    m_computing = true;
    auto amount = [this](const char *name) { return amountOf(m_header, name).value_or(0); };
    set(m_header, "acct_money",
        settlementAmount(amount("acct_cash"), amount("acct_bank"), amount("acct_checknum"), amount("acct_other"),
                         amount("acct_tover"), amount("acct_over"), main_amt_fmt));
    m_computing = false;
}

// ---------------------------------------------------------------- cheques, remittances, advance money

void SettlementSession::installRowRules()
{
    // New rows in these four lists take defaults from the header. Document rows get none here,
    // because load fills every one of their fields.
    for (qdb::Dataset *ds : {&m_cheques, &m_remittances, &m_overPaid, &m_takenUp})
        ds->onNewRecord = [this](qdb::Dataset &row) { newRowDefaults(row); };
    // Before a new cheque row is added, the current cheque row is removed if its number is blank
    // or its amount is zero, so abandoned blank rows do not pile up. The insert itself always goes
    // ahead.
    m_cheques.beforeInsert = [this](qdb::Dataset &ds) {
        dropBlankCurrent(ds, "acct_checkno", "acct_checknum");
        return true;
    };
    m_remittances.beforeInsert = [this](qdb::Dataset &ds) {
        dropBlankCurrent(ds, "acct_bankno", "acct_banknum");
        return true;
    };
    m_overPaid.beforeInsert = [this](qdb::Dataset &ds) {
        dropBlankCurrent(ds, "rec_no", "acct_over");
        return true;
    };
    // The same rounding the header uses for cash: "12.345" is rounded to the company's decimals
    // and "abc" becomes 0.
    const auto rounded = [](qdb::Field &f, const QString &typed) {
        bool ok = false;
        const double value = typed.trimmed().toDouble(&ok);
        return f.setValue(roundFmt(main_amt_fmt, ok ? value : 0));
    };
    // Attached on each open of the list, just as the header's handlers are.
    m_cheques.afterOpen = [rounded](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("acct_checknum")).onSetText = rounded;
    };
    m_remittances.afterOpen = [rounded](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("acct_banknum")).onSetText = rounded;
    };
    // The signed movement follows the amount, stored as typed.
    m_overPaid.afterOpen = [](qdb::Dataset &ds) {
        // An over-paid row stores its amount as the movement: 500 over-paid gives acct_tover1 =
        // 500. A null amount leaves the movement null.
        ds.fieldByName(QStringLiteral("acct_over")).onChange = [&ds](qdb::Field &f) {
            ds.fieldByName(QStringLiteral("acct_tover1")).setValue(f.isNull() ? QVariant() : QVariant(f.asDouble()));
        };
    };
    m_takenUp.afterOpen = [](qdb::Dataset &ds) {
        // A taken-up row stores the negated amount: 300 taken up gives acct_tover1 = -300.
        ds.fieldByName(QStringLiteral("acct_tover")).onChange = [&ds](qdb::Field &f) {
            ds.fieldByName(QStringLiteral("acct_tover1")).setValue(f.isNull() ? QVariant() : QVariant(-f.asDouble()));
        };
    };
}

// Every new row copies the company and the header's key fields. On a new settlement this is the
// provisional number, which writeSettlement stamps again with the final one.
void SettlementSession::newRowDefaults(qdb::Dataset &ds)
{
    set(ds, "comp", main_comp);
    // Copied as text from the header's current row.
    for (const char *name : {"acct_no", "acct_type", "acct_ip", "acct_cuery"})
        set(ds, name, text(m_header, name));
    // The branch is chosen by which dataset this is, compared by address.
    if (&ds == &m_cheques) {
        set(ds, "acct_name", text(m_header, "acct_name"));
        set(ds, "acct_checkdate", today());
        set(ds, "acct_checknum", 0.0);
        set(ds, "acct_checktype", m_side);
    } else if (&ds == &m_remittances) {
        set(ds, "acct_name", text(m_header, "acct_name"));
        set(ds, "acct_bankdate", today());
        set(ds, "acct_banknum", 0.0);
        set(ds, "acct_banktype", payable() ? QStringLiteral("提款") : QStringLiteral("存款"));
    } else {
        // On the payable side, an over-paid row gets "溢付" and a taken-up row gets "取用溢付". These
        // are the same rec_type values openRows uses to read the two lists apart.
        const QString own = payable() ? QStringLiteral("溢付") : QStringLiteral("溢收");
        set(ds, "rec_type", &ds == &m_overPaid ? own : QStringLiteral("取用") + own);
        set(ds, "acct_iptype", partyType());
        set(ds, "acct_date", today());
        set(ds, "acct_over", 0.0);
    }
}

// Acts on the current row, whichever it is. The amount must be exactly 0 for the row to be
// dropped.
void SettlementSession::dropBlankCurrent(qdb::Dataset &ds, const char *key, const char *amount)
{
    if (ds.isEmpty())
        return;
    // A key of only spaces counts as blank.
    if (text(ds, key).trimmed().isEmpty() || ds.fieldByName(QLatin1String(amount)).asDouble() == 0)
        ds.remove();
}

void SettlementSession::addCheque()
{
    // Does nothing unless a settlement is shown and the cheque list is open. The new row gets its
    // defaults through onNewRecord.
    if (hasSettlement() && m_cheques.isActive())
        m_cheques.append();
}

void SettlementSession::addRemittance()
{
    // The remittance date replaces today's default with the settlement's own date.
    if (!hasSettlement() || !m_remittances.isActive() || !m_remittances.append())
        return;
    set(m_remittances, "acct_bankdate", text(m_header, "acct_date"));
}

void SettlementSession::removeCurrent(qdb::Dataset &ds)
{
    // An empty or closed list has nothing to remove.
    if (!ds.isActive() || ds.isEmpty())
        return;
    // A row being added is dropped by the cancel itself.
    const bool adding = ds.state() == qdb::DatasetState::Insert;
    // An existing row being edited has its edits cancelled first and is then removed.
    if (ds.isEditing())
        ds.cancel();
    if (!adding && !ds.isEmpty())
        ds.remove();
}

// Re-totalling after a removal also drops any rows left at zero and writes the new totals to the
// header.
void SettlementSession::removeCheque()
{
    removeCurrent(m_cheques);
    totalChequesAndRemittances();
}

void SettlementSession::removeRemittance()
{
    removeCurrent(m_remittances);
    totalChequesAndRemittances();
}

// Sums a list's amount and removes every row whose amount is zero. Amounts 100, 0 and 50 give a
// total of 150 and leave two rows.
double SettlementSession::totalOf(qdb::Dataset &ds, const char *amount)
{
    if (!ds.isActive())
        return 0;
    // A pending edit is posted so its value is counted. The result of the post is not checked.
    if (ds.isEditing())
        ds.post();
    const QString field = QLatin1String(amount);
    const int current = ds.recNo();
    // Controls are disabled while the current row moves during the walk.
    ds.disableControls();
    double total = 0;
    // The row count is read again on every pass because a removal shrinks it. After a removal the
    // row index stays put, since the next row slides into that place.
    for (int row = 1; row <= ds.recordCount();) {
        const double value = storedNumber(ds.valueAt(row, field));
        if (value == 0) {
            ds.setRecNo(row);
            ds.remove();
            continue;
        }
        total += value;
        ++row;
    }
    // The current row is kept where possible. Row 3 of 3, after one removal, becomes row 2.
    if (!ds.isEmpty())
        ds.setRecNo(std::clamp(current, 1, ds.recordCount()));
    ds.enableControls();
    return total;
}

void SettlementSession::totalChequesAndRemittances()
{
    // Without a shown settlement nothing is totalled.
    if (!hasSettlement())
        return;
    const double cheques = totalOf(m_cheques, "acct_checknum");
    const double remittances = totalOf(m_remittances, "acct_banknum");
    // If the header cannot be edited, the lists have already been totalled and trimmed but the
    // header keeps its old amounts.
    if (!m_header.isEditing() && !m_header.edit())
        return;
    set(m_header, "acct_checknum", cheques);
    set(m_header, "acct_bank", remittances);
}

void SettlementSession::takeBank(const QString &bankNumber, const QString &ledgerAccount, const QString &bankName)
{
    // Needs a shown settlement and an open remittance list.
    if (!hasSettlement() || !m_remittances.isActive())
        return;
    // With no remittance row, one is appended. Otherwise the current row is edited in place, so a
    // picked bank overwrites the bank fields of whichever row is current.
    if (m_remittances.isEmpty()) {
        if (!m_remittances.append())
            return;
    } else if (!m_remittances.isEditing() && !m_remittances.edit()) {
        return;
    }
    set(m_remittances, "acct_bankno", bankNumber);
    set(m_remittances, "acct_acctno", ledgerAccount);
    set(m_remittances, "acct_bankmeno", bankName);
}

std::optional<SettlementSession::ChequeToPrint> SettlementSession::currentCheque() const
{
    // Nothing is returned when the cheque list is closed or empty. Otherwise the values are the
    // current row's fields read as text.
    if (!m_cheques.isActive() || m_cheques.isEmpty())
        return std::nullopt;
    return ChequeToPrint{text(m_cheques, "acct_name"), text(m_cheques, "acct_checknum"),
                         text(m_cheques, "acct_checkdate")};
}

void SettlementSession::addOverPayment()
{
    // Appends only when a settlement is shown; defaults come from onNewRecord.
    if (hasSettlement() && m_overPaid.isActive())
        m_overPaid.append();
}

void SettlementSession::removeOverPayment()
{
    // Removes the current over-paid row, then re-totals both advance lists into the header.
    removeCurrent(m_overPaid);
    totalAdvanceMoney();
}

void SettlementSession::removeTakenUp()
{
    // Removes the current taken-up row, then re-totals both advance lists.
    removeCurrent(m_takenUp);
    totalAdvanceMoney();
}

// Each picked advance money becomes one taken-up row, holding its reference and the amount still
// left. Defaults and the negated movement come from the row handlers.
void SettlementSession::takeUp(const std::vector<AdvanceMoney> &picked)
{
    if (!hasSettlement() || !m_takenUp.isActive())
        return;
    for (const AdvanceMoney &money : picked) {
        // A failed append stops the loop. Rows already added stay, and the totals are not
        // recomputed.
        if (!m_takenUp.append())
            return;
        set(m_takenUp, "rec_no", money.reference);
        set(m_takenUp, "acct_tover", money.left);
        // Each row is posted before the next append. The result of the post is not checked.
        m_takenUp.post();
    }
    totalAdvanceMoney();
}

void SettlementSession::totalAdvanceMoney()
{
    if (!hasSettlement())
        return;
    // Over-paid money goes to the header's acct_over and taken-up money to acct_tover. Both are
    // amount fields, so their change handlers recompute acct_money.
    const double overPaid = totalOf(m_overPaid, "acct_over");
    const double takenUp = totalOf(m_takenUp, "acct_tover");
    if (!m_header.isEditing() && !m_header.edit())
        return;
    set(m_header, "acct_over", overPaid);
    set(m_header, "acct_tover", takenUp);
}

// ---------------------------------------------------------------- the list

bool SettlementSession::openList(const QString &number)
{
    // The error and the new flag are reset on every reading, so a new settlement that was not
    // saved is no longer flagged as new.
    m_error.clear();
    m_new = false;
    m_header.close();
    // Number order after every read, as at opening.
    m_header.setSql(QStringLiteral("select * from acct_m where comp = ? and acct_type = ? order by acct_no"));
    m_header.setParams({main_comp, m_side});
    // When the read fails, the error is kept and the lists are reopened for an empty number.
    if (!m_header.open()) {
        m_error = m_header.lastError();
        openRows(QString());
        return false;
    }
    bool found = false;
    // An empty number, or one that is not found, shows the last header, which is the highest
    // number. The return value tells the caller whether the number asked for was found.
    if (!number.isEmpty())
        found = m_header.locate(QStringLiteral("acct_no"), {number});
    if (!found)
        m_header.last();
    showCurrent();
    return found;
}

bool SettlementSession::showNumber(const QString &number)
{
    // Rereads the whole list and shows that number.
    return openList(number);
}

void SettlementSession::browse(bool forward)
{
    // Moving is refused while the header is being edited or a new settlement is shown, so the move
    // cannot step away from work that has not been saved.
    if (!m_header.isActive() || m_header.isEditing() || m_new)
        return;
    forward ? m_header.next() : m_header.prior();
    showCurrent();
}

void SettlementSession::showCurrent()
{
    // Reopens the five lists for the header's current number. That number is empty when there are
    // no headers.
    m_new = false;
    openRows(number());
}

void SettlementSession::openRows(const QString &number)
{
    // Every list is filtered by company, number and side in the same order.
    const QVariantList key{main_comp, number, m_side};
    const QString where = QStringLiteral(" where comp = ? and acct_no = ? and acct_type = ?");
    struct List {
        qdb::Dataset *ds;
        QString sql;
        QVariantList params;
    };
    // Both advance lists read acct_over; they differ only in the rec_type value added to the
    // parameters.
    const QString overRows =
        QStringLiteral("select * from acct_over") + where + QStringLiteral(" and rec_type = ? order by sn");
    const List lists[] = {
        {&m_documents,
         QStringLiteral("select * from acct_stock") + where
             + QStringLiteral(" order by stock_type desc, stock_date, stock_no"),
         key},
        {&m_cheques, QStringLiteral("select * from acct_check") + where + QStringLiteral(" order by sn"), key},
        {&m_remittances, QStringLiteral("select * from acct_bank") + where + QStringLiteral(" order by sn"), key},
        {&m_overPaid, overRows, key + QVariantList{payable() ? QStringLiteral("溢付") : QStringLiteral("溢收")}},
        {&m_takenUp, overRows, key + QVariantList{payable() ? QStringLiteral("取用溢付") : QStringLiteral("取用溢收")}},
    };
    // Each list is closed and reopened with its new SQL. Only the first failure is kept in
    // m_error; openList is where m_error is cleared.
    for (const List &list : lists) {
        list.ds->close();
        list.ds->setSql(list.sql);
        list.ds->setParams(list.params);
        if (!list.ds->open() && m_error.isEmpty())
            m_error = list.ds->lastError();
    }
}

bool SettlementSession::hasSettlement() const
{
    // Shown means the header is open and has at least one row, and an appended new header counts
    // as one.
    return m_header.isActive() && !m_header.isEmpty();
}

bool SettlementSession::isNew() const
{
    // Set by addNew and cleared by any reading of the list.
    return hasSettlement() && m_new;
}

bool SettlementSession::isApproved() const
{
    // Approved means acct_lock is not empty. withdrawApproval writes an empty value there.
    return hasSettlement() && !text(m_header, "acct_lock").isEmpty();
}

bool SettlementSession::hasPendingWork() const
{
    // Any dataset in edit state or holding cached changes counts as pending, as does a new
    // settlement. setLock refuses while any is pending.
    for (const qdb::Dataset *ds : {&m_header, &m_documents, &m_cheques, &m_remittances, &m_overPaid, &m_takenUp})
        if (ds->isActive() && (ds->isEditing() || ds->hasPendingChanges()))
            return true;
    return m_new;
}

QString SettlementSession::number() const
{
    // The empty string stands for no settlement shown.
    return hasSettlement() ? text(m_header, "acct_no") : QString();
}

// ---------------------------------------------------------------- a new settlement

Result SettlementSession::addNew()
{
    // The list is opened first if it is not open. If that read fails, the read error is returned.
    if (!m_header.isActive() && !openList())
        return Result::refused(m_error);
    // Any edit in progress and every cached header change are dropped before the new row is
    // appended.
    if (m_header.isEditing())
        m_header.cancel();
    m_header.cancelBatch();
    if (!m_header.append())
        return Result::refused(m_header.lastError());
    m_new = true;
    set(m_header, "comp", main_comp);
    set(m_header, "acct_type", m_side);
    set(m_header, "acct_date", today());
    // The default currency is the first one by cuery_no, together with its rate. If the read
    // fails, its error is returned with the new header already appended.
    const auto currency = readRows(m_db,
                                   QStringLiteral("select top 1 cuery_no, cuery_num from cuery where comp = ? "
                                                  "order by cuery_no"),
                                   {main_comp}, QStringLiteral("幣別讀取失敗"));
    if (!currency)
        return currency.result();
    // A rate of 31.5 is stored here as "31.5". setCurrency formats the same rate as "31.50".
    if (!currency->empty()) {
        set(m_header, "acct_cuery", currency->front().at(0).toString());
        set(m_header, "acct_cuery1", QString::number(storedNumber(currency->front().at(1))));
    }
    // The lists are reopened for an empty number, so the new settlement starts with empty lists.
    openRows(QString());
    // The number is taken from today's date.
    return setDate(today());
}

Result SettlementSession::setDate(const QString &date)
{
    // The date can only be changed on a new settlement, because the number is derived from it.
    if (!isNew())
        return Result::refused(QString());
    if (Result checked = checkDate(date); !checked)
        return checked;
    if (!m_header.isEditing() && !m_header.edit())
        return Result::refused(m_header.lastError());
    set(m_header, "acct_date", date.trimmed());
    // The number comes from the series for this side and company, with a stem built from the
    // prefix and the trimmed date. It stays provisional until save, which may give another one.
    const Expected<QString> next =
        nextNumber(m_db, settlementNumbers(m_side, main_comp), numberStem(main_no_prefix, date.trimmed()));
    if (!next)
        return next.result();
    set(m_header, "acct_no", *next);
    return {};
}

Result SettlementSession::setParty(const QString &code)
{
    // The party is matched on the trimmed code and on the side's party type.
    const auto rows = readRows(m_db,
                               QStringLiteral("select cus_no, cus_fname, cus_name, cus_att, cus_sale from custom "
                                              "where comp = ? and cus_no = ? and cus_type = ?"),
                               {main_comp, code.trimmed(), partyType()}, QStringLiteral("對象讀取失敗"));
    if (!rows)
        return rows.result();
    // An unknown code is refused and the header is left unchanged.
    if (rows->empty())
        return Result::refused(QStringLiteral("編號錯誤!"));
    if (!m_header.isEditing() && !m_header.edit())
        return Result::refused(m_header.lastError());
    // The columns are copied in select order: cus_no, cus_fname, cus_name, cus_att and cus_sale go
    // to acct_ip, acct_name, acct_sname, acct_att and acct_sale.
    const QVariantList &party = rows->front();
    set(m_header, "acct_ip", party.at(0));
    set(m_header, "acct_name", party.at(1));
    set(m_header, "acct_sname", party.at(2));
    set(m_header, "acct_att", party.at(3));
    set(m_header, "acct_sale", party.at(4));
    return {};
}

Result SettlementSession::setCurrency(const QString &code)
{
    // The code is used as given, without trimming.
    const auto rows = readRows(m_db, QStringLiteral("select cuery_num from cuery where comp = ? and cuery_no = ?"),
                               {main_comp, code}, QStringLiteral("幣別讀取失敗"));
    if (!rows)
        return rows.result();
    if (!m_header.isEditing() && !m_header.edit())
        return Result::refused(m_header.lastError());
    set(m_header, "acct_cuery", code);
    // An unknown code is still stored, but then the previous rate stays.
    if (!rows->empty())
        set(m_header, "acct_cuery1", QString::asprintf("%0.2f", storedNumber(rows->front().at(0))));
    return {};
}

// ---------------------------------------------------------------- documents

Result SettlementSession::load(const OpenDocumentRange &range)
{
    if (!allocationOpen())
        return Result::refused(QString());
    // Open documents are read for the header's side, party and currency within the range.
    const auto open = openDocuments(m_db, main_comp, text(m_header, "acct_type"), text(m_header, "acct_ip"),
                                    text(m_header, "acct_cuery"), range);
    if (!open)
        return open.result();
    // Rows loaded before and not saved go.
    m_documents.cancelBatch();
    // Controls are disabled while every document is appended and posted one row at a time.
    m_documents.disableControls();
    std::vector<double> opens;
    const QString settlement = number();
    for (const OpenDocument &doc : *open) {
        m_documents.append();
        set(m_documents, "comp", main_comp);
        set(m_documents, "stock_type", doc.kind);
        set(m_documents, "stock_no", doc.number);
        set(m_documents, "stock_date", doc.date);
        set(m_documents, "stock_ip", doc.party);
        set(m_documents, "stock_cash", doc.currency);
        set(m_documents, "stock_cash1", doc.rate);
        set(m_documents, "stock_acct", doc.amount);
        set(m_documents, "stock_ar", doc.open);
        set(m_documents, "acct_no", settlement);
        set(m_documents, "acct_type", m_side);
        m_documents.post();
        // The open amounts are collected in row order for the header total.
        opens.push_back(doc.open);
    }
    // After loading, the first document is current.
    m_documents.first();
    m_documents.enableControls();
    if (!m_header.isEditing() && !m_header.edit())
        return Result::refused(m_header.lastError());
    set(m_header, "acct_ar", openTotal(opens, main_amt_fmt));
    return {};
}

void SettlementSession::removeLine()
{
    // Removes the current document only while allocationOpen allows it.
    if (!allocationOpen() || !m_documents.isActive() || m_documents.isEmpty())
        return;
    m_documents.remove();
    std::vector<double> opens;
    // The open total is recomputed from the remaining rows. The result of the header edit is not
    // checked.
    for (int i = 1; i <= m_documents.recordCount(); ++i)
        opens.push_back(storedNumber(m_documents.valueAt(i, QStringLiteral("stock_ar"))));
    if (!m_header.isEditing())
        m_header.edit();
    set(m_header, "acct_ar", openTotal(opens, main_amt_fmt));
}

Result SettlementSession::allocate()
{
    // Allocation needs a shown settlement.
    if (!hasSettlement())
        return Result::refused(QString());
    if (m_documents.isEditing())
        m_documents.post();
    std::vector<SettlementLine> lines;
    // Lines follow row order from 1, so line i is matched to row i when results are written back.
    for (int i = 1; i <= m_documents.recordCount(); ++i)
        lines.push_back({storedNumber(m_documents.valueAt(i, QStringLiteral("stock_ar"))), std::nullopt});
    // The input holds the settlement amount, the open total, whether acct_re already holds a
    // value, and the format.
    const AllocationInput input{amountOf(m_header, "acct_money"), amountOf(m_header, "acct_ar"),
                                !m_header.fieldByName(QStringLiteral("acct_re")).isNull(), main_amt_fmt};
    double allocated = 0;
    if (Result r = allocateSettlement(lines, input, &allocated); !r)
        return r;
    m_documents.disableControls();
    const QString settlement = number();
    // A row that receives money stores its paid and new open amounts, and the index moves on. A
    // row without payment is removed, and the next row slides into its place. With three documents
    // where the money reaches only two, the third row is removed.
    int row = 1;
    for (const SettlementLine &line : lines) {
        m_documents.setRecNo(row);
        m_documents.edit();
        set(m_documents, "acct_no", settlement);
        if (line.paid) {
            set(m_documents, "stock_re", *line.paid);
            set(m_documents, "stock_ar", line.open);
            m_documents.post();
            ++row;
        } else {
            m_documents.post();
            m_documents.remove(); // the money did not reach it
        }
    }
    m_documents.first();
    m_documents.enableControls();
    // The header's acct_re takes the total allocated.
    if (!m_header.isEditing() && !m_header.edit())
        return Result::refused(m_header.lastError());
    set(m_header, "acct_re", allocated);
    return {};
}

// ---------------------------------------------------------------- save and delete

SettlementSession::Saved SettlementSession::save()
{
    Saved out;
    // Nothing is saved when no settlement is shown or when it is approved.
    if (!hasSettlement() || isApproved()) {
        out.result = Result::refused(QString());
        return out;
    }
    // Every pending row edit is posted first. The first failure ends the save with that list's
    // error.
    for (qdb::Dataset *ds : rowLists())
        if (ds->isActive() && ds->isEditing() && !ds->post()) {
            out.result = Result::refused(ds->lastError());
            return out;
        }
    // The header's party, the number of documents, acct_re and acct_money are checked first, then
    // the list lengths.
    out.result =
        checkSettlementSave(text(m_header, "acct_ip"), m_documents.recordCount(), amountOf(m_header, "acct_re"),
                            amountOf(m_header, "acct_money").value_or(0), main_amt_fmt);
    if (out.result)
        out.result = checkListLengths();
    if (!out.result)
        return out;
    // The header is stamped with the saving user and date before it is posted.
    if (!m_header.isEditing() && !m_header.edit()) {
        out.result = Result::refused(m_header.lastError());
        return out;
    }
    set(m_header, "acct_save", main_user_no);
    set(m_header, "acct_savetime", today());
    if (!m_header.post()) {
        out.result = Result::refused(m_header.lastError());
        return out;
    }
    // For a new settlement this is the provisional number from setDate.
    QString number = this->number();
    auto write = [this](const QString &n) { return writeSettlement(n); };
    Result written;
    // Reset here; checkStillFits sets it when a document is no longer open as shown.
    m_documentsMovedOn = false;
    // A new settlement is written under a claimed number. saveNumbered returns the number used and
    // whether it differs from the provisional one.
    if (m_new) {
        const Expected<NumberClaim> saved =
            saveNumbered(m_db, settlementNumbers(m_side, main_comp), number,
                         numberStem(main_no_prefix, text(m_header, "acct_date")), write);
        if (saved) {
            number = saved->number;
            out.renumbered = saved->renumbered;
        }
        written = saved.result();
    } else {
        // An existing settlement is written in its own transaction. A failed commit is refused,
        // and a refusal with no message takes the connection's error.
        qdb::Transaction transaction(m_db);
        written = write(number);
        if (written && !transaction.commit())
            written = Result::refused(QString());
        if (!written && written.message().isEmpty())
            written = Result::refused(m_db.lastError());
    }
    if (!written) {
        out.result = Result::refused(written.message().isEmpty() ? QStringLiteral("存檔失敗") : written.message());
        // No longer as shown: the edits go and the stored settlement shows.
        if (!m_new && refusedAsShownNoMore(out.result)) {
            cancel();
            return out;
        }
        if (m_documentsMovedOn && m_new && m_header.edit()) {
            // Loading and allocating apply again; the money typed stays.
            set(m_header, "acct_re", QVariant());
            m_header.post();
        }
        return out;
    }
    // On success the list is reread and the saved number is shown.
    openList(number);
    return out;
}

// `sn` has two digits: a list holds at most 99 rows.
Result SettlementSession::checkListLengths()
{
    // The names used in the message depend on the side.
    const QString own = payable() ? QStringLiteral("溢付") : QStringLiteral("溢收");
    const std::pair<const qdb::Dataset *, QString> lists[] = {{&m_cheques, QStringLiteral("支票")},
                                                              {&m_remittances, QStringLiteral("匯款")},
                                                              {&m_overPaid, own},
                                                              {&m_takenUp, QStringLiteral("取用") + own}};
    // Checks only lists that are open.
    for (const auto &[ds, name] : lists)
        if (ds->isActive() && ds->recordCount() > 99)
            return Result::refused(name + QStringLiteral("明細不可超過99筆!"));
    return {};
}

// The header and its rows under `number`, written in order, then the
// documents' paid and open amounts; inside the save's transaction.
Result SettlementSession::writeSettlement(const QString &number)
{
    // Read before any stamping, so the rows get the header's values.
    const QString date = text(m_header, "acct_date");
    const QString collector = text(m_header, "acct_sale");
    const QString shortName = text(m_header, "acct_sname");
    // A new settlement renumbered by saveNumbered has its header changed to the final number.
    if (text(m_header, "acct_no") != number) {
        m_header.edit();
        set(m_header, "acct_no", number);
        m_header.post();
    }
    // Documents take the number, date and collector. The four other lists take the number and a
    // fresh `sn`, and advance rows also take the short name. The first failure stops the rest.
    const bool stamped = stampRows(m_documents, {{"acct_no", number}, {"acct_date", date}, {"acct_sale", collector}})
                         && stampRows(m_cheques, {{"acct_no", number}}, true)
                         && stampRows(m_remittances, {{"acct_no", number}}, true)
                         && stampRows(m_overPaid, {{"acct_no", number}, {"acct_name", shortName}}, true)
                         && stampRows(m_takenUp, {{"acct_no", number}, {"acct_name", shortName}}, true);
    if (!stamped)
        return Result::refused(QStringLiteral("存檔失敗"));
    // Checked after stamping and before anything is written, inside the same transaction.
    if (Result fits = checkStillFits(number); !fits)
        return fits;
    QString error;
    // All six cached lists are written in one call. Its error text becomes the refusal.
    if (!qdb::updateBatches(m_db, {&m_header, &m_documents, &m_cheques, &m_remittances, &m_overPaid, &m_takenUp},
                            &error))
        return Result::refused(error);
    // Each saved document is named by its type and number, so its paid and open amounts can be
    // updated.
    std::vector<SettledDocument> paid;
    for (int i = 1; i <= m_documents.recordCount(); ++i)
        paid.push_back({m_documents.valueAt(i, QStringLiteral("stock_type")).toString(),
                        m_documents.valueAt(i, QStringLiteral("stock_no")).toString()});
    if (Result updated = updateSettledDocuments(m_db, main_comp, paid, main_user_name, today(), main_amt_fmt); !updated)
        return updated;
    // An optional hook runs last, and its result becomes the write's result.
    if (afterWrite)
        return afterWrite();
    return {};
}

// Other clerks may have settled the same documents, taken up the same
// advance money or changed this settlement since it was shown: decided
// again on the rows held by the save's transaction, in the order every
// writer of them holds them (the documents, the advance money, then the
// settlement), so that two writers never wait on each other.
Result SettlementSession::checkStillFits(const QString &number)
{
    // Payments are merged per document. Two rows of one document paid 100 and 50 give one payment
    // of 150.
    std::vector<DocumentPayment> payments;
    QHash<QString, size_t> paymentOf;
    for (int i = 1; i <= m_documents.recordCount(); ++i) {
        const QString kind = m_documents.valueAt(i, QStringLiteral("stock_type")).toString();
        const QString document = m_documents.valueAt(i, QStringLiteral("stock_no")).toString();
        const double paid = storedNumber(m_documents.valueAt(i, QStringLiteral("stock_re")));
        // A NUL character separates type from number, so "AB" with "C" and "A" with "BC" make
        // different keys.
        const QString key = kind + QChar(0) + document;
        if (const auto found = paymentOf.constFind(key); found != paymentOf.cend()) {
            payments[*found].paid += paid;
            continue;
        }
        paymentOf.insert(key, payments.size());
        payments.push_back({kind, document, paid});
    }
    if (Result open = checkStillOpen(m_db, main_comp, m_side, number, payments, main_amt_fmt); !open) {
        // Marks that the documents moved on, so save can ask for loading and allocating again.
        m_documentsMovedOn = true;
        return open;
    }
    // Taken-up amounts are listed per row and are not merged.
    std::vector<std::pair<QString, double>> takenUp;
    for (int i = 1; i <= m_takenUp.recordCount(); ++i)
        takenUp.emplace_back(m_takenUp.valueAt(i, QStringLiteral("rec_no")).toString(),
                             storedNumber(m_takenUp.valueAt(i, QStringLiteral("acct_tover"))));
    if (Result left = checkAdvanceMoneyLeft(m_db, main_comp, m_side, number, text(m_header, "acct_ip"), partyType(),
                                            text(m_header, "acct_cuery"), takenUp, main_amt_fmt);
        !left)
        return left;
    // Only an existing settlement has stored rows to compare against.
    return m_new ? Result() : holdShown(number, Change::Save);
}

// Inside a save's, delete's or approval's transaction: the stored
// settlement's lock taken and its header held, then its header and five
// lists set against the stored rows as the window read them. Deleted
// meanwhile, approved meanwhile ("已審核不可以存檔!" / "已審核不可以刪除!"; an
// approval or its withdrawal sees the approver as part of the header) or no
// longer stored as read ("資料已被其他使用者修改，請重新查詢！") refuses. The
// header's amounts are worked out from the rows shown, so they are those of
// the rows stored. A save or approval passes over the voucher number a
// transfer stamps on the header (the window neither edits it nor works a
// figure from it, and the write keeps the stored one; `stampsMoved` tells
// whether it moved); a delete, whose question depends on it, does not.
Result SettlementSession::holdShown(const QString &number, Change change, bool *stampsMoved) const
{
    // The key used for both the lock query and the header query.
    const QVariantList key{main_comp, m_side, number};
    const QString where = QStringLiteral(" from acct_m where comp = ? and acct_type = ? and acct_no = ?");
    const bool deleting = change == Change::Delete;
    // Approval gives no "approved" message of its own, because its check treats the approver as
    // part of the header.
    const ShownRecord record{{QStringLiteral("acct_m"), main_comp, m_side, number},
                             QStringLiteral("select acct_lock") + where,
                             key,
                             change == Change::Approval ? QString()
                             : deleting                 ? QStringLiteral("已審核不可以刪除!")
                                                        : QStringLiteral("已審核不可以存檔!")};
    // The header is compared with finc_no passed over, except when deleting. stampsMoved reports
    // whether finc_no changed.
    const ShownList header{&m_header,
                           QStringLiteral("select *") + where,
                           key,
                           true,
                           deleting ? QStringList() : QStringList{QStringLiteral("finc_no")},
                           stampsMoved};
    // Each list is compared using its own SQL and parameters, that is, as the window read it.
    const auto own = [](const qdb::Dataset &rows) { return ShownList{&rows, rows.sql(), rows.params()}; };
    return holdAsShown(m_db, record,
                       {header, own(m_documents), own(m_cheques), own(m_remittances), own(m_overPaid), own(m_takenUp)});
}

Result SettlementSession::remove()
{
    // A new, approved or absent settlement cannot be deleted.
    if (!hasSettlement() || isNew() || isApproved())
        return Result::refused(QString());
    const int row = m_header.recNo();
    const QString shown = number();
    // The hold is passed as a callback, so removeSettlement runs it inside its own transaction.
    if (Result removed = removeSettlement(m_db, main_comp, m_side, shown, main_user_name, today(), main_amt_fmt,
                                          [this, &shown] { return holdShown(shown, Change::Delete); });
        !removed) {
        // A settlement changed meanwhile is shown as it is stored.
        if (refusedAsShownNoMore(removed))
            cancel();
        return removed;
    }
    openList();
    // The same position is shown again, which now holds the next number. If the deleted row was
    // last, openList has already shown the last row.
    if (m_header.recordCount() >= row) {
        m_header.setRecNo(row);
        showCurrent();
    }
    return {};
}

void SettlementSession::cancel()
{
    // A new settlement has no stored number, so cancelling it shows the last row.
    const QString shown = m_new ? QString() : number();
    if (m_header.isActive()) {
        if (m_header.isEditing())
            m_header.cancel();
        // Header edits and every cached header change are dropped. openList then reopens the lists
        // too.
        m_header.cancelBatch();
    }
    openList(shown);
}

// ---------------------------------------------------------------- review lock

// The settlement approved or withdrawn is the one shown: one another clerk
// saved, approved, withdrew or deleted meanwhile is refused, nothing
// written, and shown as stored instead.
Result SettlementSession::setLock(const QString &user, const QString &date)
{
    // Refused while anything is unsaved, so the write carries only the lock fields.
    if (!hasSettlement() || isNew() || hasPendingWork())
        return Result::refused(QString());
    const QString shown = number();
    qdb::Transaction transaction(m_db);
    bool stampsMoved = false;
    // The shown rows are held in this transaction before the lock is written.
    if (Result held = holdShown(shown, Change::Approval, &stampsMoved); !held) {
        transaction.rollback();
        if (refusedAsShownNoMore(held))
            cancel();
        return held;
    }
    if (!m_header.edit())
        return Result::refused(m_header.lastError());
    set(m_header, "acct_lock", user);
    set(m_header, "acct_locktime", date);
    // On failure everything is rolled back and the cached lock change is dropped. The error is the
    // header's, or else the connection's.
    if (!m_header.post() || !m_header.updateBatch() || !transaction.commit()) {
        const QString error = m_header.lastError().isEmpty() ? m_db.lastError() : m_header.lastError();
        transaction.rollback();
        m_header.cancelBatch();
        return Result::refused(error);
    }
    // A voucher stamped meanwhile, left as stored, is shown as stored.
    if (stampsMoved)
        openList(shown);
    return {};
}

Result SettlementSession::approve()
{
    // Stamps the current user number and today's date.
    return setLock(main_user_no, today());
}

Result SettlementSession::withdrawApproval()
{
    // Clearing both fields makes isApproved false again.
    return setLock(QString(), QString());
}

} // namespace quelt
