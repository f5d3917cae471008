// Saving and deleting a trade document. Everything a save writes -
// payments, lines, header, the product cost of purchase kinds, the upkeep
// of the consignment and sale lines the document cites and the removal of
// lines of quantity 0 - happens in one transaction: a failure writes
// nothing and the window keeps what was typed.

#include "documents/tradedocumentwindow.h"

#include <QSet>

#include "common/calsum.h"
#include "common/costrule.h"
#include "common/dbread.h"
#include "common/globals.h"
#include "common/numbering.h"
#include "common/numfmt.h"
#include "documents/documenteditor.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

bool isPurchaseKind(const QString &kind)
{
    return kind == quelt::kind::purchase || kind == quelt::kind::purchaseReturn;
}

} // namespace

// Both checks run before saveDocument, so a document with an empty stock_ip or stock_store never
// reaches prepareSave. The first empty field found is the one reported, and the check stops there.
bool TradeDocumentWindow::checkHeader()
{
    if (m_header.fieldByName(QStringLiteral("stock_ip")).asString().isEmpty()) {
        quelt::dataError(QStringLiteral("客戶編號不可以為空!"));
        return false;
    }
    if (m_header.fieldByName(QStringLiteral("stock_store")).asString().isEmpty()) {
        quelt::dataError(QStringLiteral("倉庫不可以為空!"));
        return false;
    }
    return true;
}

// The in-memory part of the save: totals, line numbers and the header's
// values on every line, the payments numbered, paid and open amounts.
bool TradeDocumentWindow::prepareSave()
{
    // Totals are recomputed first, and a failure here returns before any line, payment or header
    // field has been touched.
    if (!recomputeTotals())
        return false;
    auto headerText = [this](const char *name) { return m_header.fieldByName(QLatin1String(name)).asString(); };
    double rate = headerRate();
    // Only the line cost uses this fallback. A rate of 0 or less counts as 1, so the cost equals
    // the price. For example, a price of 10 at rate 30 gives a cost of roundFmt(300). The payments
    // below still receive the rate exactly as read.
    const double localRate = rate > 0 ? rate : 1;
    // The filter is turned off so that every line, including the ones the grid hides, gets
    // numbered and stamped. saveDocument turns the filter back on whatever the outcome.
    m_lines.setFiltered(false);
    // n gives the visited lines consecutive numbers starting at 1, and m_lineCounter keeps the
    // last number used.
    int n = 0;
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        auto set = [this](const char *name, const QVariant &value) {
            quelt::editor::setIfChanged(m_lines, name, value);
        };
        if (!m_lines.edit())
            return false;
        quelt::editor::stampLine(m_lines, m_header, m_kind->word, ++n);
        // A line's own store is kept. Only a blank store inherits the header's store.
        if (m_lines.fieldByName(QStringLiteral("stock_store")).asString().isEmpty())
            set("stock_store", headerText("stock_store"));
        if (isPurchaseKind(m_kind->word)) {
            // The product cost is kept in the company's currency.
            const double price = m_lines.fieldByName(QStringLiteral("item_p")).asFloat();
            set("item_cost", quelt::roundFmt(main_price_fmt, price * localRate));
        }
        if (!m_lines.post())
            return false;
    }
    // Later inserts continue from this line count.
    m_lineCounter = n;

    // re1 sums the amounts of the payments that are kept, and counter numbers only those payments.
    double re1 = 0;
    int counter = 0;
    // A payment still being edited is posted first, so its amount is counted.
    if (m_payments.isEditing() && !m_payments.post())
        return false;
    m_payments.first();
    while (!m_payments.eof()) {
        const qdb::Field &amount = m_payments.fieldByName(QStringLiteral("stock_re"));
        // Null payments and payments that round to zero are removed. The loop then continues
        // without next(), reading whichever row the cursor is on after the removal.
        if (amount.isNull() || quelt::roundsToZero(amount.asFloat())) {
            if (!m_payments.remove())
                return false;
            continue;
        }
        if (!m_payments.edit())
            return false;
        ++counter;
        // The counter is padded and cut to two digits: 3 gives "003".right(2) = "03" and 12 gives
        // "12". From 100 on only the last two digits remain, so 100 gives "00".
        m_payments.fieldByName(QStringLiteral("sn")).setValue(QStringLiteral("00%1").arg(counter).right(2));
        m_payments.fieldByName(QStringLiteral("stock_type")).setValue(m_kind->word);
        m_payments.fieldByName(QStringLiteral("acct_type")).setValue(m_kind->word);
        m_payments.fieldByName(QStringLiteral("stock_cash")).setValue(headerText("stock_cash"));
        // The raw rate is stored here, not localRate, so a rate of 0 stays 0 on the payment.
        m_payments.fieldByName(QStringLiteral("stock_cash1")).setValue(rate);
        m_payments.fieldByName(QStringLiteral("comp")).setValue(main_comp);
        re1 += amount.asFloat();
        if (!m_payments.post())
            return false;
        m_payments.next();
    }
    // re2 totals every loaded settlement row, with no filter on the rows.
    double re2 = 0;
    for (m_settlements.first(); !m_settlements.eof(); m_settlements.next())
        re2 += m_settlements.fieldByName(QStringLiteral("stock_re")).asFloat();

    if (!m_header.isEditing() && !m_header.edit())
        return false;
    const double acct = m_header.fieldByName(QStringLiteral("stock_acct")).asFloat();
    m_header.fieldByName(QStringLiteral("stock_re1")).setValue(re1);
    m_header.fieldByName(QStringLiteral("stock_re2")).setValue(re2);
    // stock_ar is derived from the header's stock_acct together with both paid sums, re1 and re2.
    m_header.fieldByName(QStringLiteral("stock_ar")).setValue(quelt::openAmount(acct, re1, re2, main_amt_fmt));
    quelt::editor::stampSavedBy(m_header);
    return true;
}

// The number the save finally writes, on every row (a clash renumbers).
void TradeDocumentWindow::stampNumber(const QString &number)
{
    // The header is stamped first, then the lines and the payments. Inactive datasets are skipped.
    // Each filter is lifted so that hidden rows carry the same number.
    quelt::editor::setIfChanged(m_header, "stock_no", number);
    for (qdb::Dataset *rows : {&m_lines, &m_payments}) {
        if (!rows->isActive())
            continue;
        rows->setFiltered(false);
        quelt::editor::stampRows(*rows, "stock_no", number);
    }
}

// The purchase cost rule, line by line, before the lines are written: the
// stock sums read the database as it was before this save, and a later line
// of a product starts from the cost an earlier one wrote.
bool TradeDocumentWindow::updateProductCosts(const QString &number, bool deleting, QString *error)
{
    // Sale kinds and other non-purchase kinds leave product costs untouched.
    if (!isPurchaseKind(m_kind->word))
        return true;
    // Products the document still moves: a removed line of such a product
    // leaves the cost to the line that remains.
    QSet<QString> kept;
    // A pass over all lines collects the products that have at least one line with a non-zero
    // stock_num.
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        if (m_lines.fieldByName(QStringLiteral("stock_num")).asFloat() != 0)
            kept.insert(m_lines.fieldByName(QStringLiteral("item_no")).asString());
    }
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        const QString item = m_lines.fieldByName(QStringLiteral("item_no")).asString();
        const double price = m_lines.fieldByName(QStringLiteral("item_cost")).asFloat();
        const double stockNum = m_lines.fieldByName(QStringLiteral("stock_num")).asFloat();
        std::optional<double> cost;
        // Method "1" makes the product's cost that of its latest purchase. Method "2" gives a
        // moving average. Any other method sets no cost, so nothing is written.
        if (main_cost_method == QLatin1String("1")) {
            // On a save, a line with stock_num 0 is a removed line. On a delete every line counts
            // as removed.
            const bool removed = !deleting && stockNum == 0;
            // If another line of the same product still moves stock, that line sets the cost
            // instead.
            if (removed && kept.contains(item))
                continue;
            if (deleting || removed) {
                // The price of a deleted document or a removed line is no
                // cost: the latest purchase that remains sets it, or the
                // cost stays.
                bool ok = false;
                // The query looks for the newest purchase row of the item with item_q > 0, leaving
                // out this document's own rows. When no such row exists, cost stays empty and the
                // product's cost is not changed.
                const auto rows = mainDb().rows(
                    QStringLiteral("select top 1 item_cost from stock_item where comp = ? and item_no = ? "
                                   "and stock_type = ? and item_q > 0 and not (stock_type = ? and stock_no = ?) "
                                   "order by stock_date desc, stock_no desc, stock_sn desc"),
                    {main_comp, item, quelt::kind::purchase, m_kind->word, number}, &ok);
                if (!ok) {
                    *error = mainDb().lastError();
                    return false;
                }
                if (!rows.empty())
                    cost = quelt::storedNumber(rows.front().value(0));
            } else {
                // Here price is the item_cost that prepareSave already converted into the
                // company's currency.
                cost = quelt::roundFmt(main_price_fmt, price);
            }
        } else if (main_cost_method == QLatin1String("2")) {
            std::optional<quelt::CostInputs> in =
                quelt::readCostInputs(mainDb(), main_comp, item, m_kind->word, number);
            // When no cost inputs are found for the product, its cost is left as it is.
            if (!in)
                continue;
            // What this document's saved lines contributed, in the company's
            // currency as their costs are kept.
            in->docValue = quelt::storedNumber(mainDb().scalar(
                QStringLiteral("select sum(stock_num * item_cost) from stock_item where comp = ? and item_no = ? "
                               "and stock_type = ? and stock_no = ?"),
                {main_comp, item, m_kind->word, number}));
            cost = quelt::movingAverageCost(price, stockNum, *in, main_price_fmt);
        }
        // Lines are processed in grid order. With several lines of one product, each line's update
        // overwrites the previous one, so the last line processed decides the stored cost.
        if (cost
            && !quelt::editor::exec(QStringLiteral("update item set item_cost = ? where comp = ? and item_no = ?"),
                                    {*cost, main_comp, item}, error))
            return false;
    }
    return true;
}

// The lines this document cites, now that its lines are in the database:
// the sale a purchase covers takes its cost, a consignment line keeps what
// is left out (or in) after the sales (or purchases) drawn on it.
bool TradeDocumentWindow::keepCitedLines(QString *error)
{
    // A line is handled only when both srec_type and srec_no are set. Only two cases do anything:
    // a purchase that cites a sale, and consignment lines drawn on by a sale or a purchase.
    const QString kind = m_kind->word;
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        auto text = [this](const char *name) { return m_lines.fieldByName(QLatin1String(name)).asString(); };
        const QString sourceKind = text("srec_type");
        const QString sourceNo = text("srec_no");
        const QString item = text("item_no");
        if (sourceKind.isEmpty() || sourceNo.isEmpty())
            continue;
        if (sourceKind == quelt::kind::sale && kind == quelt::kind::purchase) {
            // Only the sale's first row for the item, the one with the lowest stock_sn, receives
            // this line's cost. Further rows of the same item keep their cost.
            const auto rows = mainDb().rows(
                QStringLiteral("select top 1 qrowid from stock_item where stock_no = ? and comp = ? and item_no = ? "
                               "and stock_type = ? order by stock_sn"),
                {sourceNo, main_comp, item, quelt::kind::sale});
            if (!rows.empty()
                && !quelt::editor::exec(
                    QStringLiteral("update stock_item set item_cost = ? where qrowid = ?"),
                    {m_lines.fieldByName(QStringLiteral("item_cost")).asFloat(), rows.front().value(0)}, error))
                return false;
            continue;
        }
        const bool consignedOut = sourceKind == quelt::kind::consignOut && kind == quelt::kind::sale;
        const bool consignedIn = sourceKind == quelt::kind::consignIn && kind == quelt::kind::purchase;
        if (!consignedOut && !consignedIn)
            continue;
        // The cited row is matched on number, company, item and both item_sp fields. The same five
        // values then select the lines that draw on it.
        const QVariantList where{sourceNo, main_comp, item, text("item_sp"), text("item_sp1")};
        const auto source = mainDb().rows(
            QStringLiteral("select top 1 qrowid, item_q from stock_item where stock_no = ? and comp = ? "
                           "and item_no = ? and item_sp = ? and item_sp1 = ? and stock_type = ?"),
            where + QVariantList{sourceKind});
        if (source.empty())
            continue;
        // This query runs after updateBatches, so the sum includes this document's own lines.
        const double moved = quelt::storedNumber(mainDb().scalar(
            QStringLiteral("select sum(stock_num) from stock_item where srec_no = ? and comp = ? and item_no = ? "
                           "and item_sp = ? and item_sp1 = ? and srec_type = ? and stock_type = ?"),
            where + QVariantList{sourceKind, kind}));
        const double quantity = quelt::storedNumber(source.front().value(1));
        double done = 0, stockNum = 0;
        // Worked example for a consignment out with item_q 10, where the citing sales sum to
        // stock_num -4: done = 4 and stockNum = (10 - 4) * -1 = -6. For a consignment in with
        // item_q 10 and the citing purchases summing to 3: done = 3 and stockNum = 7.
        if (consignedOut) {
            done = 0 - moved;
            stockNum = (quantity - done) * -1;
        } else {
            done = moved;
            stockNum = quantity - done;
        }
        if (!quelt::editor::exec(QStringLiteral("update stock_item set item_q2 = ?, stock_num = ? where qrowid = ?"),
                                 {done, stockNum, source.front().value(0)}, error))
            return false;
    }
    return true;
}

// Inside the save's transaction.
bool TradeDocumentWindow::writeDocument(const QString &number, bool deleting, QString *error)
{
    // The number is stamped first so every row written afterwards carries the final number.
    // Product costs are computed before updateBatches, so they still read the stock as it was
    // before this save.
    stampNumber(number);
    if (!writeBeforeCosts(error))
        return false;
    if (!updateProductCosts(number, deleting, error))
        return false;
    std::vector<qdb::Dataset *> datasets{&m_payments, &m_lines};
    // A delete does not write the header. Its rows are removed by removeDocumentRows below.
    if (!deleting)
        datasets.push_back(&m_header);
    if (!qdb::updateBatches(mainDb(), datasets, error))
        return false;
    if (!keepCitedLines(error))
        return false;
    // This runs after keepCitedLines, so lines of quantity 0 were still present while the cited
    // lines were summed. On a delete, every line has quantity 0, so every line is removed here.
    if (!quelt::editor::exec(QStringLiteral("delete from stock_item where stock_no = ? and comp = ? "
                                            "and stock_type = ? and item_q = 0"),
                             {number, main_comp, m_kind->word}, error))
        return false;
    if (deleting && !quelt::editor::removeDocumentRows(m_kind->word, number, error))
        return false;
    // The hook is optional. If it fails, the save fails like any other step.
    if (afterWriteHook && !afterWriteHook(error))
        return false;
    return true;
}

bool TradeDocumentWindow::saveDocument(bool deleting)
{
    // m_busy and disabled controls keep the lines listener from refreshing components and actions
    // for every row the save loops visit.
    m_busy = true;
    m_lines.disableControls();
    bool ok = prepareSave();
    QString error = ok ? QString() : m_lines.lastError();
    // This number is read before the save. saveDocumentRows may write a different number, and
    // writeDocument receives the number actually used as n.
    QString number = m_header.fieldByName(QStringLiteral("stock_no")).asString();
    quelt::NumberedSave saved;
    if (ok) {
        saved = quelt::editor::saveDocumentRows(
            m_mode == Mode::Add, m_kind->word, number, m_header.fieldByName(QStringLiteral("stock_date")).asString(),
            [this, deleting](const QString &n, QString *e) { return writeDocument(n, deleting, e); });
        ok = saved.ok;
        if (!ok)
            error = saved.error;
    }
    // The filter and the controls are restored on failure as well as on success.
    m_lines.setFiltered(true);
    m_lines.enableControls();
    m_busy = false;
    if (!ok) {
        if (error.isEmpty())
            error = QStringLiteral("存檔失敗");
        qui::showDataError(error);
        updateActions();
        return false;
    }
    // tellRenumbered receives the whole result, including whether the number had to change because
    // of a clash.
    quelt::editor::tellRenumbered(saved);
    m_currentNumber = number;
    // After a delete, deleteRecord decides which document to show next.
    if (!deleting)
        showNumber(number);
    m_numberEdit->setReadOnly(false);
    return true;
}

void TradeDocumentWindow::save()
{
    // Nothing happens without a loaded, non-empty header or when the document is approved. On an
    // approved document, save does nothing and shows no message.
    if (!m_header.isActive() || m_header.isEmpty() || isApproved())
        return;
    if (!checkHeader())
        return;
    saveDocument(false);
}

void TradeDocumentWindow::deleteRecord()
{
    // A record that has not been saved yet cannot be deleted.
    if (!m_header.isActive() || m_header.isEmpty() || m_mode == Mode::Add || isApproved())
        return;
    const QString number = shownNumber();
    m_currentNumber = number;
    // An invalid result means the count query failed. That error is shown, and nothing is deleted.
    const QVariant serials = mainDb().scalar(
        QStringLiteral("select count(*) from stock_itemsn where stock_no = ? and stock_type = ? and comp = ?"),
        {number, m_kind->word, main_comp});
    if (!serials.isValid()) {
        qui::showDataError(mainDb().lastError());
        return;
    }
    if (serials.toInt() > 0) {
        quelt::dataError(QStringLiteral("序號資料不為空無法刪除!"));
        return;
    }
    const QVariant paid = mainDb().scalar(
        QStringLiteral("select count(*) from acct_stock where stock_no = ? and stock_type = ? and comp = ?"),
        {number, m_kind->word, main_comp});
    if (!paid.isValid()) {
        qui::showDataError(mainDb().lastError());
        return;
    }
    // Payments loaded in the window also block the delete, not only rows in acct_stock.
    if (paid.toInt() > 0 || !m_payments.isEmpty() || !m_settlements.isEmpty()) {
        quelt::dataError(QStringLiteral("已有收款記錄不可刪除!"));
        return;
    }
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Question))
        return;
    // When finc_no is set, a second confirmation with a warning icon is asked for.
    if (!m_header.fieldByName(QStringLiteral("finc_no")).asString().isEmpty()
        && !qui::confirm(QStringLiteral("已經拋轉傳票確定刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Warning))
        return;
    // Pending edits are dropped, so the delete works on the lines as stored.
    cancelEdits();
    m_mode = Mode::Delete;
    m_busy = true;
    m_lines.setFiltered(false);
    // Every line, hidden lines included, is set to quantity 0 through the same rules as typing.
    // writeDocument then deletes these rows as quantity-0 rows. The result of post() is not
    // checked.
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        quelt::LineValues line = quelt::readLine(m_lines);
        quelt::typeQuantity(line, m_rules, QStringLiteral("0"));
        quelt::writeLine(m_lines, line);
        m_lines.post();
    }
    m_lines.setFiltered(true);
    m_busy = false;
    if (!saveDocument(true)) {
        showNumber(number);   // the quantities set to 0 are dropped
        return;
    }
    // After a delete, the window opens the nearest lower number. If there is none, it opens the
    // last document of any number, and failing that it starts a new record.
    if (!openDocument(QStringLiteral("and stock_no < ?"), {number}, QStringLiteral("desc"))
        && !openDocument(QString(), {}, QStringLiteral("desc")))
        addRecord();
}
