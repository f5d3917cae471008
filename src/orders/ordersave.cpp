// Saving and deleting an order document, and its deposits (a proposal's
// payment rows take their place). A save writes the deposits, the lines
// and the header in one transaction (a new
// document through the numbering lock, renumbered when its number was
// taken); a delete removes the lines, components, line descriptions,
// payments and header in one transaction. A failure writes nothing and the
// window keeps what was typed.

#include "orders/orderwindow.h"

#include "common/calsum.h"
#include "common/globals.h"
#include "common/numbering.h"
#include "common/numfmt.h"
#include "documents/documenteditor.h"
#include "master/listrules.h"
#include "orders/orderrules.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

using quelt::editor::setIfChanged;
using quelt::editor::today;

// Deposit rows and payment rows alike: their table, amount and the column
// holding the document's number.
struct MoneyRows {
    const char *table, *amount, *number;
};

MoneyRows moneyRows(const quelt::DocKind &kind)
{
    if (kind.paymentRows())
        return {"acct_stock", "stock_re", "stock_no"};
    return {"acct_over", "acct_over", "rec_no"};
}

} // namespace

// ---------------------------------------------------------------- deposits

void OrderWindow::depositDefaults(qdb::Dataset &ds)
{
    const bool customerSide = m_kind.partyType == QLatin1String("C");
    auto set = [&ds](const char *name, const QVariant &value) { ds.fieldByName(QLatin1String(name)).setValue(value); };
    set("rec_no", headerText("stock_no"));
    set("stock_type", headerText("stock_type"));
    set("acct_ip", headerText("stock_ip"));
    set("acct_name", headerText("stock_sname"));
    set("acct_cuery", headerText("stock_cash"));
    set("acct_cuery1", headerRate());
    set("acct_date", today());
    set("comp", main_comp);
    set("acct_over", 0.0);
    set("acct_tover1", 0.0);
    set("acct_memo", QStringLiteral("訂金"));
    set("acct_sale", main_user_name);
    set("acct_iptype", customerSide ? QStringLiteral("C") : QStringLiteral("S"));
    set("rec_type", customerSide ? QStringLiteral("溢收") : QStringLiteral("溢付"));
    set("acct_type", customerSide ? QStringLiteral("應收") : QStringLiteral("應付"));
    set("acct_no", QStringLiteral(""));
    set("finc_no", QStringLiteral(""));
}

void OrderWindow::addDeposit()
{
    if (!m_kind.hasDeposits() || !m_deposits.isActive() || !m_header.isActive() || m_header.isEmpty())
        return;
    if (m_deposits.isEditing() && !m_deposits.post())
        return;
    m_deposits.append();
    updateActions();
}

void OrderWindow::removeDeposit()
{
    if (!m_kind.hasDeposits() || !m_deposits.isActive() || m_deposits.isEmpty())
        return;
    if (!m_deposits.fieldByName(QStringLiteral("finc_no")).asString().isEmpty()) {
        quelt::dataError(QStringLiteral("已拋傳票不可刪除!"));
        return;
    }
    // A settlement that took up any balance of this document holds it.
    const QVariant takenUp = mainDb().scalar(
        QStringLiteral("select count(*) from acct_over where comp = ? and rec_no = ? and coalesce(acct_no, '') <> ''"),
        {main_comp, headerText("stock_no")});
    if (!takenUp.isValid()) {
        qui::showDataError(mainDb().lastError());
        return;
    }
    if (takenUp.toInt() > 0) {
        quelt::dataError(QStringLiteral("已取用不可刪除!"));
        return;
    }
    m_deposits.remove();
    putHeaderInEdit();
    updateActions();
}

void OrderWindow::writeDepositDate(const QString &date)
{
    if (!m_deposits.isActive() || m_deposits.isEmpty())
        return;
    if (!m_deposits.isEditing() && !m_deposits.edit())
        return;
    m_deposits.fieldByName(QStringLiteral("acct_date")).setValue(date);
}

// ---------------------------------------------------------------- save

// The in-memory part: totals, line numbers and the header's values on the
// lines, the deposit walk, who saved and when.
bool OrderWindow::prepareSave()
{
    if (!recomputeTotals() || !putHeaderInEdit())
        return false;
    const QString number = headerText("stock_no");
    m_lineWalk = true;
    int n = 0;
    bool ok = true;
    for (m_lines.first(); ok && !m_lines.eof(); m_lines.next()) {
        quelt::editor::stampLine(m_lines, m_header, m_kind.word, ++n);
        setIfChanged(m_lines, "stock_no", number);
        setIfChanged(m_lines, "rec_type", QStringLiteral("O"));
        ok = !m_lines.isEditing() || m_lines.post();
    }
    m_lineWalk = false;
    if (!ok)
        return false;
    m_lineCounter = n;

    if (m_kind.holdsMoneyRows() && m_deposits.isActive()) {
        const MoneyRows money = moneyRows(m_kind);
        if (m_deposits.isEditing() && !m_deposits.post())
            return false;
        std::vector<std::optional<double>> amounts;
        for (m_deposits.first(); !m_deposits.eof(); m_deposits.next()) {
            const qdb::Field &amount = m_deposits.fieldByName(QLatin1String(money.amount));
            amounts.push_back(amount.isNull() ? std::nullopt : std::optional<double>(amount.asFloat()));
        }
        const std::vector<quelt::DepositNumber> numbers = quelt::numberDeposits(amounts);
        m_deposits.first();
        for (const quelt::DepositNumber &d : numbers) {
            if (!d.kept) {
                if (!m_deposits.remove())
                    return false;
                continue;
            }
            setIfChanged(m_deposits, "sn", d.sn);
            setIfChanged(m_deposits, money.number, number);
            setIfChanged(m_deposits, "stock_type", headerText("stock_type"));
            if (m_kind.hasDeposits()) {   // a payment row's currency stays as taken
                setIfChanged(m_deposits, "acct_cuery", headerText("stock_cash"));
                setIfChanged(m_deposits, "acct_cuery1", headerRate());
            }
            setIfChanged(m_deposits, "comp", main_comp);
            if (m_deposits.isEditing() && !m_deposits.post())
                return false;
            m_deposits.next();
        }
    }

    if (m_kind.restampOnSave) {
        // The last one to save is the one on record.
        setHeader("stock_save", main_user_name);
        setHeader("stock_savetime", today());
        return true;
    }
    quelt::editor::stampSavedBy(m_header);
    return true;
}

// The number the save finally writes, on every row (a clash renumbers).
void OrderWindow::stampNumber(const QString &number)
{
    if (headerText("stock_no") != number) {
        putHeaderInEdit();
        setHeader("stock_no", number);
    }
    m_lineWalk = true;
    quelt::editor::stampRows(m_lines, "stock_no", number);
    m_lineWalk = false;
    if (m_kind.holdsMoneyRows() && m_deposits.isActive())
        quelt::editor::stampRows(m_deposits, moneyRows(m_kind).number, number);
}

// Inside the save's transaction: deposits, lines, header.
bool OrderWindow::writeDocument(const QString &number, QString *error)
{
    stampNumber(number);
    std::vector<qdb::Dataset *> datasets;
    if (m_kind.holdsMoneyRows() && m_deposits.isActive())
        datasets.push_back(&m_deposits);
    datasets.push_back(&m_lines);
    datasets.push_back(&m_header);
    if (!qdb::updateBatches(mainDb(), datasets, error))
        return false;
    if (afterWriteHook && !afterWriteHook(error))
        return false;
    return true;
}

bool OrderWindow::saveDocument()
{
    m_busy = true;
    m_lines.disableControls();
    bool ok = prepareSave();
    QString error = ok ? QString() : m_lines.lastError();
    QString number = headerText("stock_no");
    quelt::NumberedSave saved;
    if (ok) {
        saved = quelt::editor::saveDocumentRows(m_mode == Mode::Add, m_kind.word, number, headerText("stock_date"),
                                                [this](const QString &n, QString *e) { return writeDocument(n, e); });
        ok = saved.ok;
        if (!ok)
            error = saved.error;
    }
    m_lines.enableControls();
    m_busy = false;
    if (!ok) {
        qui::showDataError(error.isEmpty() ? QStringLiteral("存檔失敗") : error);
        updateActions();
        return false;
    }
    quelt::editor::tellRenumbered(saved);
    m_currentNumber = number;
    showNumber(number);
    m_numberEdit->setReadOnly(false);
    m_documentSearchButton->setEnabled(true);
    updateActions();
    return true;
}

void OrderWindow::save()
{
    if (!m_header.isActive() || m_header.isEmpty() || isApproved())
        return;
    // The one check: a document without lines, warehouse or date is saved.
    if (headerText("stock_ip").trimmed().isEmpty()) {
        quelt::dataError(QStringLiteral("客戶編號不可以為空!"));
        return;
    }
    // A deposit row posted at 0 goes at once, before the save's walk.
    if (m_deposits.isActive() && m_deposits.isEditing() && !m_deposits.post())
        return;
    saveDocument();
}

// ---------------------------------------------------------------- delete

void OrderWindow::deleteRecord()
{
    if (!m_header.isActive() || m_header.isEmpty() || m_mode == Mode::Add || isApproved())
        return;
    const QString number = shownNumber();
    m_currentNumber = number;
    // Deposits (or payments) shown, and those stored (rows removed on
    // screen but not saved still hold money under this number).
    bool hasDeposits = m_kind.holdsMoneyRows() && m_deposits.isActive() && !m_deposits.isEmpty();
    if (!hasDeposits) {
        const MoneyRows money = moneyRows(m_kind);
        const QVariant stored = mainDb().scalar(
            QStringLiteral("select count(*) from %1 where %2 = ? and comp = ? and stock_type = ?")
                .arg(QLatin1String(money.table), QLatin1String(money.number)),
            {number, main_comp, m_kind.word});
        if (!stored.isValid()) {
            qui::showDataError(mainDb().lastError());
            return;
        }
        hasDeposits = stored.toInt() > 0;
    }
    if (hasDeposits) {
        quelt::dataError(QStringLiteral("已收款不可刪除!"));
        return;
    }
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Question))
        return;
    cancelEdits();
    QString error;
    bool ok = false;
    {
        qdb::Transaction transaction(mainDb());
        ok = quelt::editor::removeDocumentRows(m_kind.word, number, &error)
             && (!afterWriteHook || afterWriteHook(&error)) && transaction.commit();
        if (!ok && error.isEmpty())
            error = mainDb().lastError();
    }
    if (!ok) {
        qui::showDataError(error);
        showNumber(number);
        return;
    }
    // The document before it, else the latest, else a new one.
    if (!openDocument(QStringLiteral("and stock_no < ?"), {number}, QStringLiteral("desc")) && !showLatest())
        addRecord();
}
