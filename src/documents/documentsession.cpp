#include "documents/documentsession.h"

#include <algorithm>

#include "common/costrule.h"

#include "common/dbread.h"
#include "common/docdataset.h"
#include "common/globals.h"
#include "common/linenumberorder.h"
#include "common/numbering.h"
#include "common/numfmt.h"
#include "common/references.h"
#include "documents/posting.h"
#include "platform/sys/clock.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <utility>

namespace quelt {

namespace {

/// The walk-in customer ("門市客"), a party without a row of its own.
const QString kWalkInParty = QStringLiteral("000");

QString today()
{
    return qsys::dateText(qsys::today());
}

bool unsaved(const qdb::Dataset &ds)
{
    return ds.isActive() && (ds.isEditing() || ds.hasPendingChanges());
}

void setField(qdb::Dataset &ds, const char *name, const QVariant &value)
{
    if (qdb::Field *f = ds.findField(QLatin1String(name)))
        f->setValue(value);
}

// Only a differing value is written, so unchanged rows stay unchanged.
void setIfChanged(qdb::Dataset &ds, qdb::Field *f, const QVariant &value)
{
    if (!f || f->value() == value || (!f->isNull() && f->asString() == value.toString() && !value.isNull()))
        return;
    if (!ds.isEditing() && !ds.edit())
        return;
    f->setValue(value);
}

void setIfChanged(qdb::Dataset &ds, const char *name, const QVariant &value)
{
    setIfChanged(ds, ds.findField(QLatin1String(name)), value);
}

QString text(const qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QLatin1String(name)).asString();
}

// A count line's difference: counted - book once counted, else as it stands.
double countDifference(const qdb::Dataset &lines)
{
    const qdb::Field &counted = lines.fieldByName(QStringLiteral("item_q2"));
    if (counted.isNull())
        return lines.fieldByName(QStringLiteral("stock_num")).asDouble();
    return counted.asDouble() - lines.fieldByName(QStringLiteral("item_q")).asDouble();
}

// The header's condition of one number.
QString numberCondition()
{
    return QStringLiteral("and stock_no = ?");
}

DocumentSession::Saved refusedSave(const QString &message)
{
    DocumentSession::Saved out;
    out.result = Result::refused(message);
    return out;
}

} // namespace

DocumentSession::DocumentSession(qdb::Connection &db, const DocKind &kind)
    : m_db(&db), m_kind(&kind), m_rules(LineRules::forKind(kind)), m_header(&db), m_lines(&db), m_parts(&db),
      m_money(&db), m_settlements(&db)
{
    const bool trade = kind.editor == EditorFamily::Trade;
    m_header.setName(QStringLiteral("stockQuery"));
    m_header.setCachedUpdates(true);
    m_lines.setName(QStringLiteral("itemQuery"));
    m_lines.setCachedUpdates(true);
    m_parts.setName(QStringLiteral("partQuery"));
    m_parts.setCachedUpdates(true);
    m_money.setName(trade ? QStringLiteral("acctQuery1") : QStringLiteral("acctQuery"));
    m_money.setCachedUpdates(true);
    m_settlements.setName(QStringLiteral("acctQuery"));

    m_header.onNewRecord = [this](qdb::Dataset &ds) {
        const QString date = today();
        setField(ds, "stock_date", date);
        setField(ds, "stock_acctmon", date.left(7));
        setField(ds, "rec_type", m_kind->recType);
        setField(ds, "stock_type", m_kind->word);
        setField(ds, "stock_invtype", taxkind::none);
        setField(ds, "comp", main_comp);
        setField(ds, "acct_no", QStringLiteral("未結"));
        setField(ds, "acct_type", m_kind->side);
        setField(ds, "acct_style", m_kind->acctStyle());
        if (m_kind->movesStock())
            setField(ds, "stock_store", main_user_store);
        if (m_kind->isStockKind() && m_kind->stockLines != StockLines::Count)
            setField(ds, "stock_sale", main_user_name); // the person in charge
        // A new document is in the company's accounting currency, else in
        // its first currency by code. A writer of many documents reads it once.
        if (writerOptions.readBack || !m_startCurrency) {
            m_startCurrency =
                m_db->rows(QStringLiteral("select cuery_no, cuery_num from cuery where comp = ? and cuery_no = ?"),
                           {main_comp, homeCurrency(*m_db, main_comp)});
            if (m_startCurrency->empty())
                m_startCurrency = m_db->rows(
                    QStringLiteral("select top 1 cuery_no, cuery_num from cuery where comp = ? order by cuery_no"),
                    {main_comp});
        }
        const std::vector<QVariantList> &currency = *m_startCurrency;
        if (!currency.empty()) {
            setField(ds, "stock_cash", currency.front().value(0));
            setField(ds, "stock_cash1", currency.front().value(1));
        } else {
            setField(ds, "stock_cash1", 1.0);
        }
        setField(ds, "stock_rate", typedNumber(main_tax_rate));
        for (const char *name :
             {"stock_no", "stock_ip", "stock_name", "stock_sname", "stock_lock", "stock_locktime", "stock_save",
              "stock_savetime", "stock_memo1", "stock_memo2", "stock_memo3", "finc_no"})
            setField(ds, name, QStringLiteral(""));
        if (newHeaderDefaults)
            newHeaderDefaults(ds);
    };
    m_lines.onNewRecord = [this](qdb::Dataset &ds) {
        newLineDefaults(ds, lineHeader(), ++m_lineCounter);
        if (m_kind->isAssembly())
            setField(ds, "indus_no", kind::finishedLine);
        if (m_kind->isMaterialSlip())
            setField(ds, "stock_sn", newLineNumber());
    };
    // An assembly's components: in the component warehouse, numbered by the
    // save under their finished product (`indus_no`, set by the writer).
    m_parts.onNewRecord = [this](qdb::Dataset &ds) {
        LineHeader h = lineHeader();
        h.stock_store = hasDocument() ? text(m_header, "stock_store1") : QString();
        newLineDefaults(ds, h, 0);
    };
}

// ---------------------------------------------------------------- state

bool DocumentSession::hasDocument() const
{
    return m_header.isActive() && !m_header.isEmpty();
}

QString DocumentSession::number() const
{
    return hasDocument() ? text(m_header, "stock_no") : QString();
}

bool DocumentSession::isApproved() const
{
    return hasDocument() && !text(m_header, "stock_lock").isEmpty();
}

bool DocumentSession::headerEditing() const
{
    return unsaved(m_header);
}

bool DocumentSession::linesEditing() const
{
    return unsaved(m_lines) || unsaved(m_parts);
}

bool DocumentSession::moneyEditing() const
{
    return unsaved(m_money);
}

QString DocumentSession::lastError() const
{
    return m_lastError;
}

// ---------------------------------------------------------------- opening

bool DocumentSession::openWhere(const QString &condition, const QVariantList &values, const QString &order)
{
    m_lastCondition = condition;
    m_lastValues = values;
    m_lastOrder = order;
    m_lastError.clear();
    // A new document left for a stored one leaves its kept lists behind.
    m_keptComponents.clear();
    m_busy = true;
    m_header.close();
    selectHeader(condition, values, order);
    m_header.setReadsVersions(!benchmarkFloorWithoutCheck);
    if (!m_header.open()) {
        m_lastError = m_header.lastError();
        m_busy = false;
        return false;
    }
    keepHeaderVersions();
    m_mode = Mode::Save;
    openRows();
    return hasDocument();
}

// The headers of the kind and company that `condition` selects; `first`:
// the first of them only.
QString DocumentSession::headerStatement(const QString &condition, bool first) const
{
    return (first ? QStringLiteral("select top 1 * from ") : QStringLiteral("select * from ")) + m_kind->headerTable
           + QStringLiteral(" where stock_type = ? and comp = ? ") + condition;
}

// The header's statement: the first document of the kind and company that
// `condition` selects in `order` of the number.
void DocumentSession::selectHeader(const QString &condition, const QVariantList &values, const QString &order)
{
    const QString sql = headerStatement(condition, true) + QStringLiteral(" order by stock_no ") + order;
    if (m_header.sql() != sql) // the same statement keeps the header's write plan
        m_header.setSql(sql);
    m_header.setParams(QVariantList{m_kind->word, main_comp} + values);
}

bool DocumentSession::openLatest()
{
    return openWhere(QString(), {}, QStringLiteral("desc"));
}

bool DocumentSession::openNumber(const QString &number)
{
    return openWhere(numberCondition(), {number}, QStringLiteral("asc"));
}

bool DocumentSession::browse(bool forward)
{
    const QString from = isNew() ? m_currentNumber : number();
    QString condition = forward ? QStringLiteral("and stock_no > ?") : QStringLiteral("and stock_no < ?");
    QVariantList values{from};
    if (m_filter)
        m_filter->addConditions(condition, values);
    if (openWhere(condition, values, forward ? QStringLiteral("asc") : QStringLiteral("desc")))
        return true;
    openNumber(from);
    return false;
}

bool DocumentSession::reopen()
{
    const QString shown = isNew() ? m_currentNumber : number();
    if (!shown.isEmpty() && openNumber(shown))
        return true;
    return openLatest();
}

void DocumentSession::cancel()
{
    m_keptComponents.clear();
    m_busy = true;
    for (qdb::Dataset *ds : {&m_lines, &m_parts, &m_money, &m_header}) {
        if (!ds->isActive())
            continue;
        ds->cancel();
        ds->cancelBatch();
    }
    m_busy = false;
    const QString shown = isNew() || !hasDocument() ? m_currentNumber : number();
    if (!shown.isEmpty() && openNumber(shown))
        return;
    openLatest();
}

// The statements of the lines, money rows and settlements of document
// `current`.
std::vector<DocumentSession::RowQuery> DocumentSession::rowQueries(const QString &current)
{
    const QString word = m_kind->word;
    std::vector<RowQuery> out;
    const bool tradeMoney = m_kind->editor == EditorFamily::Trade;
    if (tradeMoney) {
        out.push_back({&m_settlements,
                       QStringLiteral("select * from acct_stock where comp = ? and stock_no = ? and stock_type = ? "
                                      "and acct_type <> ?"),
                       QString(),
                       {main_comp, current, word, word}});
    }
    switch (m_kind->money) {
    case MoneyRows::Payments:
        if (tradeMoney)
            out.push_back({&m_money,
                           QStringLiteral("select * from acct_stock where comp = ? and stock_no = ? and stock_type = ? "
                                          "and acct_type = ?"),
                           QStringLiteral("sn"),
                           {main_comp, current, word, word}});
        else // payments taken before the order, whatever account they went to
            out.push_back(
                {&m_money,
                 QStringLiteral("select * from acct_stock where stock_no = ? and comp = ? and stock_type = ?"),
                 QStringLiteral("sn"),
                 {current, main_comp, word}});
        break;
    case MoneyRows::Deposits:
        out.push_back({&m_money,
                       QStringLiteral("select * from acct_over where rec_no = ? and comp = ? and stock_type = ?"),
                       QStringLiteral("sn"),
                       {current, main_comp, word}});
        break;
    case MoneyRows::None:
        break;
    }
    if (m_kind->isStockKind()) {
        // The rows of the header's warehouse; a transfer's mirrors stay hidden.
        const QString shownRows =
            m_kind->stockLines == StockLines::Transfer ? QStringLiteral(" and stock_num > 0") : QString();
        if (m_kind->isAssembly()) { // finished lines, and every finished product's components
            const QString assembled = QStringLiteral("select * from stock_item where stock_no = ? and stock_type = ? "
                                                     "and comp = ? and indus_no ");
            out.push_back({&m_lines,
                           assembled + QStringLiteral("= ?"),
                           lineNumberOrder(),
                           {current, word, main_comp, kind::finishedLine}});
            out.push_back({&m_parts,
                           assembled + QStringLiteral("<> ?"),
                           QStringLiteral("indus_no, ") + lineNumberOrder(),
                           {current, word, main_comp, kind::finishedLine}});
        } else {
            // Numeric order: material slips number past 99 ("100" after "99").
            out.push_back({&m_lines,
                           QStringLiteral("select * from stock_item where stock_no = ? and stock_type = ? and comp = ? "
                                          "and stock_store = ?")
                               + shownRows,
                           lineNumberOrder(),
                           {current, word, main_comp, hasDocument() ? text(m_header, "stock_store") : QString()}});
        }
    } else {
        // An imported web-shop order keeps the file's numbers ("1" to "12"):
        // numeric order, the same as text order for "001" on.
        out.push_back({&m_lines,
                       QStringLiteral("select * from ") + m_kind->lineTable
                           + QStringLiteral(" where stock_no = ? and stock_type = ? and comp = ?"),
                       lineNumberOrder(),
                       {current, word, main_comp}});
    }
    return out;
}

// The header's versions, read with it (on PostgreSQL), kept for the check
// of the document's row by its number: the next save, delete or approval
// then sets the header against them, not its values, as after the
// session's own save.
void DocumentSession::keepHeaderVersions()
{
    if (hasDocument())
        m_header.keepVersionsRead(headerStatement(numberCondition(), false), {m_kind->word, main_comp, number()});
}

// Lines, money rows and settlements of the header's document (none for a
// new one), then the editor's turn. Each list read on PostgreSQL with its
// rows' versions, kept for its statement without the order.
bool DocumentSession::openRows()
{
    m_busy = true;
    const QString current = number();
    bool ok = true;
    for (const RowQuery &query : rowQueries(current)) {
        qdb::Dataset &ds = *query.dataset;
        ds.close();
        ds.setSql(query.ordered());
        m_unordered[&ds] = {query.ordered(), query.sql};
        ds.setParams(query.params);
        ds.setReadsVersions(!benchmarkFloorWithoutCheck);
        if (!ds.open()) {
            ok = false;
            if (m_lastError.isEmpty())
                m_lastError = ds.lastError();
        }
        ds.keepVersionsRead(query.sql, query.params);
    }
    m_lineCounter = highestLineNumber();
    m_lineDefaults.reset();
    if (m_lines.isActive()) {
        if (hidesZeroLines()) {
            // A line set to quantity 0 is gone for the user; the save removes it.
            m_lines.setFilter(QStringLiteral("item_q > 0"));
            m_lines.setFiltered(true);
        }
        m_lines.first();
    }
    if (hasDocument() && m_header.state() != qdb::DatasetState::Insert)
        m_currentNumber = current;
    if (ok && hasDocument() && m_header.state() != qdb::DatasetState::Insert)
        noteNamed();
    else
        m_named = {};
    m_busy = false;
    if (shown)
        shown();
    return ok;
}

// The products, party and warehouse of the document as read.
void DocumentSession::noteNamed()
{
    m_named = {};
    for (const qdb::Dataset *rows : {&m_lines, &m_parts})
        if (rows->isActive())
            for (int i = 1; i <= rows->recordCount(); ++i)
                m_named.products.insert(rows->valueAt(i, QStringLiteral("item_no")).toString());
    m_named.party = text(m_header, "stock_ip");
    m_named.store = text(m_header, "stock_store");
    m_named.known = true;
}

// ---------------------------------------------------------------- a new document

Result DocumentSession::addNew(const QString &number)
{
    m_keptComponents.clear();
    m_named = {};
    if (!m_header.isActive()) {
        // No statement ran yet: an empty selection to append to.
        openWhere(QStringLiteral("and 1 = 0"), {}, QStringLiteral("asc"));
        if (!m_header.isActive())
            return Result::refused(m_lastError);
    }
    m_busy = true;
    const bool inMemory = !writerOptions.readBack && m_lines.isActive();
    if (inMemory)
        forgetRows();
    if (!m_header.append()) {
        m_busy = false;
        return Result::refused(m_header.lastError());
    }
    m_mode = Mode::Add;
    if (inMemory)
        m_busy = false;
    else
        openRows(); // the lists of the new number: none
    m_mode = Mode::Add;
    m_givenNumber = !number.isEmpty();
    if (!m_givenNumber)
        return assignNumber();
    setField(m_header, "stock_no", number);
    return {};
}

// A writer's next document without a read: the header and lists it holds
// were written (or are dropped) and go from memory only.
void DocumentSession::forgetRows()
{
    for (qdb::Dataset *ds : {&m_header, &m_lines, &m_parts, &m_money}) {
        if (!ds->isActive())
            continue;
        const bool filtered = ds->filtered();
        ds->setFiltered(false);
        ds->cancel();
        ds->acceptBatch();
        for (ds->last(); !ds->isEmpty(); ds->last())
            ds->remove();
        ds->acceptBatch();
        ds->setFiltered(filtered);
    }
    m_lineCounter = 0;
    m_lineDefaults.reset();
}

Result DocumentSession::assignNumber()
{
    const Expected<QString> number = nextDocumentNumber(*m_db, m_kind->word, text(m_header, "stock_date"));
    if (!number)
        return number.result();
    setField(m_header, "stock_no", *number);
    return {};
}

Result DocumentSession::typeDate(const QString &typed)
{
    const QString date = typed.trimmed();
    const bool valid = isDocDate(date);
    Result wrongForm = Result::refused(QStringLiteral("日期格式錯誤"));
    // A count being edited takes a new date and with it a new number.
    const bool redated = m_kind->stockLines == StockLines::Count && m_header.isEditing();
    if (!isNew() && !(redated && valid))
        return valid ? Result::refused(QString()) : wrongForm;
    if (!m_header.isEditing() && !m_header.edit())
        return Result::refused(m_header.lastError());
    const QString taken = valid ? date : today();
    m_header.fieldByName(QStringLiteral("stock_date")).setValue(taken);
    m_header.fieldByName(QStringLiteral("stock_acctmon")).setValue(taken.left(7));
    Result numbered = assignNumber();
    if (!valid)
        return wrongForm;
    return numbered;
}

// ---------------------------------------------------------------- lines and totals

LineHeader DocumentSession::lineHeader() const
{
    LineHeader h;
    h.comp = main_comp;
    h.stock_type = m_kind->word;
    h.rec_type = m_kind->recType;
    if (!hasDocument())
        return h;
    h.stock_no = text(m_header, "stock_no");
    h.stock_date = text(m_header, "stock_date");
    h.stock_ip = text(m_header, "stock_ip");
    h.stock_store = text(m_header, "stock_store");
    h.item_cash = text(m_header, "stock_cash");
    h.item_cash1 = rate();
    return h;
}

bool DocumentSession::appendLine(std::span<const LineValue> values)
{
    if (!m_lineDefaults || !m_lines.takesWholeRows()) {
        if (!m_lines.append())
            return false;
        if (m_lines.takesWholeRows()) {
            std::vector<QVariant> defaults;
            defaults.reserve(size_t(m_lines.fieldCount()));
            for (int i = 0; i < m_lines.fieldCount(); ++i)
                defaults.push_back(m_lines.field(i).value());
            m_lineDefaults = std::move(defaults);
        }
        for (const auto &[name, value] : values)
            m_lines.fieldByName(QLatin1String(name)).setValue(value);
        return m_lines.post();
    }
    std::vector<QVariant> row = *m_lineDefaults;
    ++m_lineCounter;
    if (const qdb::Field *number = m_lines.findField(QLatin1String("stock_sn")))
        row[size_t(number->index())] = newLineNumber();
    for (const auto &[name, value] : values) {
        if (const qdb::Field *field = m_lines.findField(QLatin1String(name)))
            row[size_t(field->index())] = value;
        else
            m_lines.fieldByName(QLatin1String(name)); // reported as setting it would be
    }
    return m_lines.appendRow(std::move(row));
}

// The highest number of the lines shown; the next line follows it.
int DocumentSession::highestLineNumber() const
{
    int highest = 0;
    if (m_lines.isActive())
        for (int row = 1; row <= m_lines.recordCount(); ++row)
            highest = std::max(highest, int(typedNumber(m_lines.valueAt(row, QStringLiteral("stock_sn")).toString())));
    return highest;
}

QString DocumentSession::newLineNumber() const
{
    if (m_kind->isMaterialSlip()) // "01" .. "09", then "10", "11", ...
        return QStringLiteral("%1").arg(m_lineCounter, 2, 10, QLatin1Char('0'));
    return lineNumber(m_lineCounter);
}

double DocumentSession::rate() const
{
    if (!hasDocument())
        return 1;
    return m_header.fieldByName(QStringLiteral("stock_cash1")).asDouble();
}

bool DocumentSession::recomputeTotals()
{
    if (!hasDocument() || !m_lines.isActive())
        return false;
    if (m_kind->isStockKind())
        return recomputeStockTotal();
    TotalsSettings params = TotalsSettings::forKind(*m_kind);
    // Stock documents total the lines shown (quantity above 0); the others every line.
    params.shownOnly = m_kind->movesStock();
    if (!m_kind->additions && m_header.fieldByName(QStringLiteral("stock_option")).asDouble() != 0) {
        // A kind without additions totals sum and tax alone, whatever was stored.
        if (!m_header.isEditing() && !m_header.edit())
            return false;
        m_header.fieldByName(QStringLiteral("stock_option")).setValue(0.0);
    }
    const bool wasBusy = m_busy;
    m_busy = true;
    const bool ok = storeDocumentTotals(m_lines, m_header, params).has_value();
    m_busy = wasBusy;
    return ok;
}

// A stock document's total: a count's differences at cost (Σ stock_num x
// item_p, added up in single precision, through the amount pattern); the
// other stock kinds have none. The line being typed counts as typed, so the
// total follows each quantity without posting the line.
bool DocumentSession::recomputeStockTotal()
{
    if (m_kind->stockLines != StockLines::Count)
        return true;
    auto number = [this](int row, const char *field) { return m_lines.valueAt(row, QLatin1String(field)).toDouble(); };
    float total = 0;
    for (int row = 1; row <= m_lines.recordCount(); ++row) {
        const QVariant counted = m_lines.valueAt(row, QStringLiteral("item_q2"));
        const double difference =
            counted.isNull() ? number(row, "stock_num") : counted.toDouble() - number(row, "item_q");
        total += float(difference) * float(number(row, "item_p"));
    }
    const double value = roundFmt(main_amt_fmt, double(total));
    if (m_header.fieldByName(QStringLiteral("stock_total")).asDouble() == value
        && !m_header.fieldByName(QStringLiteral("stock_total")).isNull())
        return true;
    if (!m_header.isEditing() && !m_header.edit())
        return false;
    m_header.fieldByName(QStringLiteral("stock_total")).setValue(value);
    return true;
}

// The movement of a stock line by its kind: as typed (adjustment, the
// transfer's shown row) or counted - book; a count line not counted yet
// keeps what it has.
void DocumentSession::setStockMovement()
{
    if (m_kind->stockLines == StockLines::Count) {
        if (!m_lines.fieldByName(QStringLiteral("item_q2")).isNull())
            setIfChanged(m_lines, "stock_num", countDifference(m_lines));
        return;
    }
    const double quantity = m_lines.fieldByName(QStringLiteral("item_q")).asDouble();
    const double sign = m_kind->isMaterialSlip() && quantity != 0 ? m_kind->qtySign : 1; // no -0 stored
    setIfChanged(m_lines, "stock_num", quantity * sign);
}

// Lines without a product go.
bool DocumentSession::dropEmptyStockLines(qdb::Dataset &rows)
{
    if (!rows.isActive())
        return true;
    if (rows.isEditing() && !rows.post())
        return false;
    for (rows.first(); !rows.eof();) {
        if (text(rows, "item_no").trimmed().isEmpty()) {
            if (!rows.remove())
                return false;
            continue;
        }
        rows.next();
    }
    return true;
}

// A transfer moves quantities above 0 only: a line of 0 or less would leave
// the shown rows yet stay stored.
Result DocumentSession::checkStockLines()
{
    if (m_kind->stockLines != StockLines::Transfer)
        return {};
    if (m_lines.isEditing() && !m_lines.post())
        return Result::refused(m_lines.lastError());
    const qdb::Bookmark at = m_lines.bookmark();
    Result out;
    m_busy = true;
    for (m_lines.first(); !m_lines.eof() && out; m_lines.next())
        if (!text(m_lines, "item_no").trimmed().isEmpty()
            && m_lines.fieldByName(QStringLiteral("item_q")).asDouble() <= 0)
            out = Result::refused(QStringLiteral("轉貨數量必須大於0!"));
    if (at != qdb::InvalidBookmark)
        m_lines.gotoBookmark(at);
    m_busy = false;
    return out;
}

bool DocumentSession::hidesZeroLines() const
{
    return m_kind->movesStock() && !m_kind->isStockKind();
}

// ---------------------------------------------------------------- approval

Result DocumentSession::approve(const QString &user, const QString &date)
{
    if (!hasDocument() || isNew() || (isApproved() && !user.isEmpty()) || (!isApproved() && user.isEmpty()))
        return Result::refused(QString());
    // Written under the approve right the window checked, not the save right.
    const qdb::RightsBypass approval(m_header);
    // The document approved is the one shown: one another clerk saved,
    // approved or withdrew meanwhile is shown again instead.
    const std::optional<ShownHold> hold = shownHold(number(), Change::Approval);
    qdb::Transaction transaction(*m_db, heldTransaction(number()), heldRead(hold), heldReadValues(hold));
    if (Result held = decideHeld(hold, transaction); !held) {
        transaction.rollback();
        showStoredIfShownNoMore(held);
        return held;
    }
    if (!m_header.isEditing() && !m_header.edit())
        return Result::refused(m_header.lastError());
    m_header.fieldByName(QStringLiteral("stock_lock")).setValue(user);
    m_header.fieldByName(QStringLiteral("stock_locktime")).setValue(date);
    // Written at once, whatever else waits for the save.
    if (!m_header.updateBatch() || !transaction.commit()) {
        const QString error = m_header.lastError().isEmpty() ? m_db->lastError() : m_header.lastError();
        transaction.rollback();
        m_header.cancelBatch();
        return Result::refused(error);
    }
    // A stamp written meanwhile, left as stored, is shown as stored.
    if (m_headerStampsMoved) {
        selectHeader(numberCondition(), {number()}, QStringLiteral("asc"));
        if (m_header.refreshRows())
            keepHeaderVersions();
    }
    return {};
}

Result DocumentSession::withdrawApproval()
{
    return approve(QString(), QString());
}

// ---------------------------------------------------------------- saving

Result DocumentSession::checkHeader() const
{
    if (m_kind->productionDepartment) {
        // A production order is made for a department, not a party.
        if (text(m_header, "stock_part").trimmed().isEmpty())
            return Result::refused(QStringLiteral("生產部門不可以為空!"));
    } else if (m_kind->tradeHeader && text(m_header, "stock_ip").trimmed().isEmpty()) {
        return Result::refused(QStringLiteral("客戶編號不可以為空!"));
    }
    if (m_kind->stockLines == StockLines::Transfer) {
        const QString from = text(m_header, "stock_store1");
        if (from.isEmpty())
            return Result::refused(QStringLiteral("轉出倉庫不可以為空!"));
        // Mirrors in the to-warehouse itself would replace the lines shown.
        if (from == text(m_header, "stock_store"))
            return Result::refused(QStringLiteral("轉出倉庫與轉入倉庫不可以相同!"));
    }
    if (m_kind->isAssembly()) {
        if (text(m_header, "stock_store1").isEmpty())
            return Result::refused(QStringLiteral("零件倉庫不可以為空!"));
        if (text(m_header, "stock_store").isEmpty())
            return Result::refused(QStringLiteral("成品倉庫不可以為空!"));
    }
    if (m_kind->movesStock() && text(m_header, "stock_store").isEmpty())
        return Result::refused(QStringLiteral("倉庫不可以為空!"));
    return {};
}

void DocumentSession::stampSavedBy()
{
    if (m_kind->restampOnSave) {
        // The last one to save is the one on record.
        setField(m_header, "stock_save", main_user_name);
        setField(m_header, "stock_savetime", today());
        return;
    }
    if (text(m_header, "stock_save").isEmpty()) {
        setField(m_header, "stock_save", main_user_name);
        setField(m_header, "stock_savetime", today());
    }
    setField(m_header, "stock_ch", main_user_name);
    setField(m_header, "stock_chtime", today());
}

// Every line (the filter off) numbered "001", ... and given the header's
// values; purchase kinds keep the line's cost in the company's currency.
bool DocumentSession::prepareLines()
{
    const double headerRate = rate();
    const double localRate = headerRate > 0 ? headerRate : 1;
    // What every line takes from the header, read once per save.
    const QVariant number = text(m_header, "stock_no");
    const QVariant date = text(m_header, "stock_date");
    const QVariant party = text(m_header, "stock_ip");
    const QVariant currency = text(m_header, "stock_cash");
    const QVariant rateText = QString::number(headerRate, 'g', 15);
    const QVariant taxKind = text(m_header, "stock_invtype");
    const QVariant store = text(m_header, "stock_store");
    const QVariant word = m_kind->word;
    const QVariant comp = main_comp;
    const QVariant recType = m_kind->recType;
    const bool keepNumber = writerOptions.keepLineNumbers || m_kind->isMaterialSlip();
    // The columns, looked up once for every line.
    const auto column = [this](const char *name) { return m_lines.findField(QLatin1String(name)); };
    qdb::Field *const sn = column("stock_sn");
    qdb::Field *const storeColumn = column("stock_store");
    const std::pair<qdb::Field *, const QVariant &> fromHeader[] = {
        {column("stock_type"), word},    {column("comp"), comp},           {column("stock_no"), number},
        {column("rec_type"), recType},   {column("stock_date"), date},     {column("stock_ip"), party},
        {column("item_cash"), currency}, {column("item_cash1"), rateText}, {column("item_invtype"), taxKind}};
    qdb::Field *const price = column("item_p");
    qdb::Field *const cost = column("item_cost");
    const auto textOf = [](const qdb::Field *f) { return f ? f->asString() : QString(); };
    int n = 0;
    int highest = 0;
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        ++n;
        if (!keepNumber || textOf(sn).isEmpty())
            setIfChanged(m_lines, sn, lineNumber(n));
        highest = std::max(highest, int(typedNumber(textOf(sn))));
        for (const auto &[field, value] : fromHeader)
            setIfChanged(m_lines, field, value);
        if (m_kind->isAssembly()) {
            // prepareAssemblyLines numbers and places them.
        } else if (m_kind->isStockKind()) {
            setIfChanged(m_lines, storeColumn, store);
            setStockMovement();
        } else if (m_kind->movesStock() && (m_kind->isConsignmentReturn() || textOf(storeColumn).isEmpty())) {
            // A return's lines are all in the warehouse its header shows.
            setIfChanged(m_lines, storeColumn, store);
        }
        if (m_kind->setsCost && !m_kind->isAssembly()) {
            const double linePrice = price ? price->asDouble() : 0;
            setIfChanged(m_lines, cost, roundFmt(main_price_fmt, linePrice * localRate));
        }
        if (m_lines.isEditing() && !m_lines.post())
            return false;
    }
    // The next line follows the highest number, kept or given, as on opening.
    m_lineCounter = highest;
    if (m_kind->costsFromComponents && !costLinesFromComponents())
        return false;
    return !m_kind->isAssembly() || prepareAssemblyLines();
}

// A production receipt's lines taken over from an order cost what the
// order's components of their product cost per unit (item_cost and the
// item_p the cost rule reads); a line of quantity 0 or entered by hand
// keeps what it has.
bool DocumentSession::costLinesFromComponents()
{
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        const QString sourceNo = text(m_lines, "srec_no");
        if (sourceNo.isEmpty() || m_lines.fieldByName(QStringLiteral("item_q")).asDouble() == 0)
            continue;
        const Expected<std::optional<double>> unit = posting::componentUnitCost(
            *m_db, main_comp, text(m_lines, "srec_type"), sourceNo, text(m_lines, "item_no"));
        if (!unit) {
            m_lastError = unit.result().message();
            return false;
        }
        if (!*unit)
            continue;
        const double cost = roundFmt(main_price_fmt, **unit);
        setIfChanged(m_lines, "item_cost", cost);
        setIfChanged(m_lines, "item_p", cost);
        if (m_lines.isEditing() && !m_lines.post())
            return false;
    }
    return true;
}

// An assembly's lines: finished lines numbered "01".. in the finished-goods
// warehouse at the kind's sign, each finished product's components "01"..
// in the component warehouse at the opposite sign; an assembly's finished
// line of quantity above 0 costs what its own components cost.
bool DocumentSession::prepareAssemblyLines()
{
    const int sign = m_kind->finishedSign();
    QHash<QString, int> counters; // by finished product; the finished lines under ""
    QHash<QString, std::vector<ComponentCost>> costs;
    auto place = [&](qdb::Dataset &rows, bool finished) {
        for (rows.first(); !rows.eof(); rows.next()) {
            const QString owner = finished ? QString() : text(rows, "indus_no");
            const double quantity = rows.fieldByName(QStringLiteral("item_q")).asDouble();
            setIfChanged(rows, "stock_no", text(m_header, "stock_no"));
            setIfChanged(rows, "stock_date", text(m_header, "stock_date"));
            if (finished)
                setIfChanged(rows, "indus_no", kind::finishedLine);
            setIfChanged(rows, "stock_sn", QStringLiteral("%1").arg(++counters[owner], 2, 10, QLatin1Char('0')));
            setIfChanged(rows, "stock_store", text(m_header, finished ? "stock_store" : "stock_store1"));
            setIfChanged(rows, "stock_num", quantity * (finished ? sign : -sign));
            if (!finished)
                costs[owner].push_back({quantity, rows.fieldByName(QStringLiteral("item_cost")).asDouble()});
            if (rows.isEditing() && !rows.post())
                return false;
        }
        return true;
    };
    if (!place(m_lines, true) || (m_parts.isActive() && !place(m_parts, false)))
        return false;
    if (!m_kind->finishedLinesEnter())
        return true;
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        const std::optional<double> cost = assembledUnitCost(costs.value(text(m_lines, "item_no")),
                                                             m_lines.fieldByName(QStringLiteral("item_q")).asDouble());
        if (cost)
            setIfChanged(m_lines, "item_cost", *cost);
        if (m_lines.isEditing() && !m_lines.post())
            return false;
    }
    return true;
}

// The save's walk over the money rows (posting::numberMoneyRows): rows
// that are empty or round to 0 go, the others take their number and what
// `stamp` sets.
static bool walkMoneyRows(qdb::Dataset &rows, const char *amountField, const std::function<void(qdb::Dataset &)> &stamp)
{
    if (rows.isEditing() && !rows.post())
        return false;
    std::vector<std::optional<double>> amounts;
    for (rows.first(); !rows.eof(); rows.next()) {
        const qdb::Field &amount = rows.fieldByName(QLatin1String(amountField));
        amounts.push_back(amount.isNull() ? std::nullopt : std::optional<double>(amount.asDouble()));
    }
    const std::vector<posting::MoneyRowNumber> numbers = posting::numberMoneyRows(amounts);
    rows.first();
    for (const posting::MoneyRowNumber &row : numbers) {
        if (!row.kept) {
            if (!rows.remove())
                return false;
            continue;
        }
        setIfChanged(rows, "sn", row.sn);
        stamp(rows);
        if (rows.isEditing() && !rows.post())
            return false;
        rows.next();
    }
    return true;
}

// A trade document's payments take the document's currency; `paid`
// receives their sum.
bool DocumentSession::preparePayments(double *paid)
{
    *paid = 0;
    return walkMoneyRows(m_money, "stock_re", [this, paid](qdb::Dataset &rows) {
        setIfChanged(rows, "stock_type", m_kind->word);
        setIfChanged(rows, "acct_type", m_kind->word);
        setIfChanged(rows, "stock_cash", text(m_header, "stock_cash"));
        setIfChanged(rows, "stock_cash1", rate());
        setIfChanged(rows, "comp", main_comp);
        *paid += rows.fieldByName(QStringLiteral("stock_re")).asDouble();
    });
}

// An order's deposits or payments.
bool DocumentSession::prepareOrderMoney()
{
    const QString number = text(m_header, "stock_no");
    const char *numberField = m_kind->hasDeposits() ? "rec_no" : "stock_no";
    return walkMoneyRows(m_money, m_kind->hasDeposits() ? "acct_over" : "stock_re",
                         [this, &number, numberField](qdb::Dataset &rows) {
                             setIfChanged(rows, numberField, number);
                             setIfChanged(rows, "stock_type", m_kind->word);
                             // A manufacturing order's deposits are its own payments.
                             if (m_kind->isManufacturingKind())
                                 setIfChanged(rows, "acct_type", m_kind->word);
                             if (m_kind->hasDeposits()) { // a payment row's currency stays as taken
                                 setIfChanged(rows, "acct_cuery", text(m_header, "stock_cash"));
                                 setIfChanged(rows, "acct_cuery1", rate());
                             }
                             setIfChanged(rows, "comp", main_comp);
                         });
}

// The in-memory part of the save: totals, lines, money rows, paid and open
// amounts, who saved.
bool DocumentSession::prepareSave()
{
    if (!writerOptions.totalsAsGiven && !recomputeTotals())
        return false;
    if (!m_header.isEditing() && !m_header.edit())
        return false;
    m_lines.setFiltered(false);
    m_parts.setFiltered(false);
    if (m_kind->isStockKind() && !(dropEmptyStockLines(m_lines) && dropEmptyStockLines(m_parts)))
        return false;
    if (!prepareLines())
        return false;
    if (m_kind->editor == EditorFamily::Trade) {
        double paid = 0;
        if (m_money.isActive() && !preparePayments(&paid))
            return false;
        double settled = 0;
        if (m_settlements.isActive())
            for (m_settlements.first(); !m_settlements.eof(); m_settlements.next())
                settled += m_settlements.fieldByName(QStringLiteral("stock_re")).asDouble();
        if (!m_header.isEditing() && !m_header.edit())
            return false;
        const double acct = m_header.fieldByName(QStringLiteral("stock_acct")).asDouble();
        m_header.fieldByName(QStringLiteral("stock_re1")).setValue(paid);
        m_header.fieldByName(QStringLiteral("stock_re2")).setValue(settled);
        m_header.fieldByName(QStringLiteral("stock_ar")).setValue(openAmount(acct, paid, settled, main_amt_fmt));
    } else if (m_kind->holdsMoneyRows() && m_money.isActive() && !prepareOrderMoney()) {
        return false;
    }
    if (!m_header.isEditing() && !m_header.edit())
        return false;
    stampSavedBy();
    return true;
}

// The number the save finally writes, on every row (a clash renumbers).
void DocumentSession::stampNumber(const QString &number)
{
    setIfChanged(m_header, "stock_no", number);
    auto stamp = [&number](qdb::Dataset &rows, const char *field) {
        if (!rows.isActive())
            return;
        for (rows.first(); !rows.eof(); rows.next()) {
            setIfChanged(rows, field, number);
            if (rows.isEditing())
                rows.post();
        }
    };
    stamp(m_lines, "stock_no");
    stamp(m_parts, "stock_no");
    if (m_kind->holdsMoneyRows())
        stamp(m_money, m_kind->hasDeposits() ? "rec_no" : "stock_no");
}

// The cost rule over an assembly's lines that enter stock, before they
// are written.
Result DocumentSession::updateAssemblyCosts(const posting::Posted &doc)
{
    const bool finishedEnter = m_kind->finishedLinesEnter();
    qdb::Dataset &rows = finishedEnter ? m_lines : m_parts;
    std::vector<posting::PostingLine> entering;
    for (rows.first(); rows.isActive() && !rows.eof(); rows.next()) {
        posting::PostingLine line;
        line.itemNo = text(rows, "item_no");
        line.cost = rows.fieldByName(QStringLiteral("item_cost")).asDouble();
        line.stockNum = rows.fieldByName(QStringLiteral("stock_num")).asDouble();
        line.quantity = rows.fieldByName(QStringLiteral("item_q")).asDouble();
        entering.push_back(line);
    }
    const QString store = text(m_header, finishedEnter ? "stock_store" : "stock_store1");
    return posting::updateAssemblyCosts(doc, entering, store, main_cost_method);
}

// Deposits removed on screen were checked when 刪除 was pressed; another
// clerk may since have put one into a voucher or taken up the order's
// balance in a settlement. Decided again on the stored deposits, held till
// the save's transaction ends (a transfer or a take-up waits for them).
Result DocumentSession::checkRemovedDeposits()
{
    if (!m_kind->hasDeposits() || !m_money.isActive() || isNew() || m_currentNumber.isEmpty())
        return {};
    QSet<qlonglong> shownRows;
    for (int i = 1; i <= m_money.recordCount(); ++i) {
        const QVariant id = m_money.valueAt(i, QStringLiteral("qrowid"));
        if (!id.isNull())
            shownRows.insert(id.toLongLong());
    }
    const QString failure = QStringLiteral("訂金讀取失敗");
    const auto stored = readHeldRows(*m_db,
                                     QStringLiteral("select qrowid, finc_no from acct_over where rec_no = ? "
                                                    "and comp = ? and stock_type = ? order by qrowid"),
                                     {m_currentNumber, main_comp, m_kind->word}, failure);
    if (!stored)
        return stored.result();
    bool removing = false;
    for (const QVariantList &row : *stored) {
        if (shownRows.contains(row.at(0).toLongLong()))
            continue;
        removing = true;
        if (!row.at(1).toString().trimmed().isEmpty())
            return Result::refused(QStringLiteral("已拋傳票不可刪除!"));
    }
    if (!removing)
        return {};
    const auto takenUp = readRows(*m_db,
                                  QStringLiteral("select count(*) from acct_over where comp = ? and rec_no = ? "
                                                 "and coalesce(acct_no, '') <> ''"),
                                  {main_comp, m_currentNumber}, failure);
    if (!takenUp)
        return takenUp.result();
    if (!takenUp->empty() && takenUp->front().value(0).toInt() > 0)
        return Result::refused(QStringLiteral("已取用不可刪除!"));
    return {};
}

// Inside the save's transaction.
Result DocumentSession::writeDocument(const QString &number, bool deleting)
{
    if (!deleting)
        if (Result deposits = checkRemovedDeposits(); !deposits)
            return deposits;
    // A save decides here on what was shown; a delete did before it read
    // the document again.
    if (!deleting && !isNew() && m_heldAtBegin)
        if (Result held = *std::exchange(m_heldAtBegin, std::nullopt); !held)
            return held;
    stampNumber(number);
    // What a read would show differently from the rows in memory: a hook's
    // writes, a transfer's mirrors, recounted sold quantities, lines of
    // quantity 0 removed.
    m_writtenDiffers = beforePosting || afterWrite || m_kind->stockLines == StockLines::Transfer || m_recountOnSave;
    if (beforePosting)
        if (Result done = beforePosting(number); !done)
            return done;
    const posting::Posted doc{*m_db, main_comp, *m_kind, number};
    std::vector<posting::PostingLine> posted;
    for (qdb::Dataset *rows : {&m_lines, &m_parts}) {
        for (rows->first(); rows->isActive() && !rows->eof(); rows->next()) {
            const qdb::Field &listPrice = rows->fieldByName(QStringLiteral("item_p0"));
            posted.push_back({text(*rows, "item_no"), text(*rows, "item_sp"), text(*rows, "item_sp1"),
                              rows->fieldByName(QStringLiteral("item_cost")).asDouble(),
                              rows->fieldByName(QStringLiteral("stock_num")).asDouble(), text(*rows, "srec_type"),
                              text(*rows, "srec_no"), text(*rows, "item_name"), text(*rows, "item_ps"),
                              listPrice.isNull() ? std::nullopt : std::optional<double>(listPrice.asDouble()),
                              rows->fieldByName(QStringLiteral("item_q")).asDouble()});
        }
    }
    // Each step runs while the ones before it were done.
    Result done =
        deleting || benchmarkFloorWithoutHolds ? posting::lockStockBalances(doc, posted) : holdReferences(doc, posted);
    if (done && !deleting && checkHeldStock)
        done = checkHeldStock();
    if (done && !deleting)
        done = posting::addNewProducts(doc, posted, rate(), main_price_fmt);
    if (done)
        done = posting::updateProductCosts(doc, posted, deleting, main_cost_method, main_price_fmt);
    if (done && m_kind->isAssembly())
        done = updateAssemblyCosts(doc);
    if (done && m_kind->costsFromComponents && !deleting)
        done = posting::updateProductionCosts(doc, posted, main_cost_method, main_price_fmt);
    // The lists whose versions the save reads at its commit (none for the
    // benchmark's floor, which decides nothing again).
    const std::vector<RowQuery> queries =
        deleting || benchmarkFloorWithoutCheck ? std::vector<RowQuery>() : rowQueries(number);
    if (done) {
        // A list this save leaves as it is, held since the decision at the
        // versions it keeps, keeps them: not read again at the commit.
        for (const RowQuery &query : queries)
            if (!query.dataset->hasPendingChanges() && !query.dataset->isEditing()
                && std::find(m_unmovedAtBegin.begin(), m_unmovedAtBegin.end(), query.dataset) != m_unmovedAtBegin.end())
                m_writtenVersions.carry({query.dataset, query.sql, query.params});
        std::vector<qdb::Dataset *> datasets;
        if (m_kind->holdsMoneyRows() && m_money.isActive())
            datasets.push_back(&m_money);
        datasets.push_back(&m_lines);
        if (m_parts.isActive())
            datasets.push_back(&m_parts);
        if (!deleting)
            datasets.push_back(&m_header);
        QString error;
        if (!qdb::updateBatches(*m_db, datasets, &error))
            done = Result::refused(error);
    }
    if (done && m_kind->isStockKind()) {
        // Every line of a stock document stands, a count's at book 0 too.
        if (m_kind->stockLines == StockLines::Transfer) {
            const QString from = text(m_header, "stock_store1");
            const QString to = text(m_header, "stock_store");
            done = posting::writeTransferMirrors(doc, from, to);
            if (done)
                done = posting::twinTransferSerials(doc, from, to);
        }
        if (done && m_kind->isAssembly()) {
            done = posting::removeZeroLines(doc);
            m_writtenDiffers = true; // zero lines and components gone: read the document again
        }
    } else if (done && m_kind->movesStock()) {
        done = posting::keepCitedLines(doc, posted);
        if (done && !writerOptions.keepZeroLines) {
            done = posting::removeZeroLines(doc);
            m_writtenDiffers = m_writtenDiffers
                               || std::any_of(posted.begin(), posted.end(),
                                              [](const posting::PostingLine &line) { return line.quantity == 0; });
        }
    }
    if (done && !deleting && m_kind->isManufacturingKind()) {
        done = writeKeptComponents(number);
        if (done)
            done = posting::explodeMissingComponents(doc, posted, main_price_fmt);
    }
    if (done && m_recountOnSave)
        done = posting::applySoldQuantities(doc);
    if (done && deleting)
        done = posting::removeDocumentRows(doc);
    if (done && afterWrite)
        done = afterWrite();
    // Last of the save: the versions its lists are stored in, for the next
    // check (kept once the save committed).
    if (done && !deleting && !benchmarkFloorWithoutCheck) {
        // Rows the save's own statements wrote beside the lists' (a hook's,
        // a transfer's mirrors, zero lines removed, sold quantities,
        // components): every list is read again.
        if (m_writtenDiffers || m_kind->isManufacturingKind())
            m_writtenVersions.forget();
        std::vector<ShownList> lists{
            {&m_header, headerStatement(numberCondition(), false), {m_kind->word, main_comp, number}, true}};
        for (const RowQuery &query : queries)
            lists.push_back({query.dataset, query.sql, query.params});
        m_writtenVersions.read(*m_db, lists);
    }
    return done;
}

// The products, party and warehouse the save refers to (those a product's,
// party's or warehouse's delete counts), held against their delete till
// the save commits, in one statement (ReferenceHold; on the server that
// locking the stock balances where the document moves stock): a delete
// deciding meanwhile waits for the save and then sees it. A product, party
// or warehouse deleted before is refused (a product a goods receipt creates,
// the walk-in customer, or names an import gives as they come, are no
// refusal; an empty party names none). What the stored document names
// already is neither held nor asked for: a delete counts it.
Result DocumentSession::holdReferences(const posting::Posted &doc, const std::vector<posting::PostingLine> &posted)
{
    const bool lines = m_kind->lineTable == QLatin1String("stock_item");
    const bool header = m_kind->headerTable == QLatin1String("stock_m") && m_header.isActive();
    std::vector<Referenced> references{{QStringLiteral("item"), QStringLiteral("item_no"), {}},
                                       {QStringLiteral("custom"), QStringLiteral("cus_no"), {}},
                                       {QStringLiteral("store"), QStringLiteral("store_no"), {}}};
    if (lines)
        for (const posting::PostingLine &line : posted)
            references[0].keys << line.itemNo;
    if (header) {
        references[1].keys << text(m_header, "stock_ip");
        references[2].keys << text(m_header, "stock_store");
    }
    // What the save writes, noted once it is stored.
    m_namedWritten = {QSet<QString>(references[0].keys.begin(), references[0].keys.end()), references[1].keys.value(0),
                      references[2].keys.value(0), true};
    if (!isNew() && m_named.known) {
        // What the stored document names already is counted by a delete.
        QStringList added;
        for (const QString &product : std::as_const(references[0].keys))
            if (!m_named.products.contains(product))
                added << product;
        references[0].keys = added;
        references[1].keys.removeAll(m_named.party);
        references[2].keys.removeAll(m_named.store);
    } else if (!isNew()) {
        // The same, as stored.
        const QString where = QStringLiteral(" where comp = ? and stock_type = ? and stock_no = ?");
        const QVariantList key{main_comp, m_kind->word, doc.number};
        references[0].named = QStringLiteral("select item_no k from ") + m_kind->lineTable + where;
        references[1].named = QStringLiteral("select stock_ip k from ") + m_kind->headerTable + where;
        references[2].named = QStringLiteral("select stock_store k from ") + m_kind->headerTable + where;
        for (Referenced &reference : references)
            reference.namedValues = key;
    }
    const ReferenceHold hold(*m_db, main_comp, std::move(references));
    // On the server the hold rides in the statement that locks the stock
    // balances, where the document moves stock.
    std::optional<std::vector<QVariantList>> held;
    if (Result locked = posting::lockStockBalances(doc, posted, hold.sql(), hold.params(), &held); !locked)
        return locked;
    if (hold.sql().isEmpty())
        return {};
    Expected<std::vector<QStringList>> read = held ? hold.missing(*held) : hold.run(*m_db);
    if (!read)
        return read.result();
    std::vector<QStringList> &missing = *read;
    // The walk-in customer is no party row.
    if (m_kind->walkIn)
        missing[1].removeAll(kWalkInParty);
    if (m_kind->newProducts || writerOptions.namesAsGiven)
        missing[0].clear();
    for (const QString &product : std::as_const(writerOptions.productsAsDocumentsName))
        missing[0].removeAll(product);
    if (writerOptions.namesAsGiven || writerOptions.partyAndStoreAsGiven) {
        missing[1].clear();
        missing[2].clear();
    }
    return refuseGone(missing);
}

void DocumentSession::keepComponents(const QString &itemNo, std::vector<KeptComponent> rows)
{
    m_keptComponents[itemNo] = std::move(rows);
}

const std::vector<DocumentSession::KeptComponent> *DocumentSession::keptComponents(const QString &itemNo) const
{
    const auto kept = m_keptComponents.find(itemNo);
    return kept == m_keptComponents.end() ? nullptr : &kept->second;
}

void DocumentSession::carryComponents(const QString &itemNo, std::vector<KeptComponent> rows, const qdb::Dataset &shown)
{
    m_carriedComponents = CarriedComponents{itemNo, std::move(rows), &shown};
}

// The kept lists, and the one carried with this save, of the products still
// on a line, in place of any rows stored under the number. A stored order's
// carried list is written over the rows its window read, or refused (the
// save's lock is held, so no other save of the order writes meanwhile).
Result DocumentSession::writeKeptComponents(const QString &number)
{
    QSet<QString> onLines;
    for (int row = 1; row <= m_lines.recordCount(); ++row)
        onLines.insert(m_lines.valueAt(row, QStringLiteral("item_no")).toString());
    if (m_carriedComponents && !isNew() && onLines.contains(m_carriedComponents->itemNo)) {
        const qdb::Dataset &shown = *m_carriedComponents->shown;
        const std::optional<bool> same = shown.storesRowsAsRead(shown.sql(), shown.params(), true);
        if (!same)
            return Result::refused(QStringLiteral("資料讀取失敗\n") + shown.connection()->lastError());
        if (!*same)
            return Result::refused(kChangedMeanwhile);
    }
    std::map<QString, std::vector<KeptComponent>> lists = m_keptComponents;
    if (m_carriedComponents)
        lists[m_carriedComponents->itemNo] = m_carriedComponents->rows;
    for (const auto &[itemNo, rows] : lists) {
        if (!onLines.contains(itemNo))
            continue;
        const QVariantList key{main_comp, m_kind->word, number, itemNo};
        if (!m_db->exec(QStringLiteral("delete from stock_itembom where comp = ? and stock_type = ? and stock_no = ? "
                                       "and item_no = ?"),
                        key))
            return Result::refused(m_db->lastError());
        for (const KeptComponent &row : rows)
            if (!m_db->exec(QStringLiteral("insert into stock_itembom (comp, stock_type, stock_no, item_no, sn, "
                                           "item_ano, item_name, item_ps, item_q, item_cost) "
                                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            key + QVariantList{row.sn, row.component, row.name, row.unit, row.quantity, row.cost}))
                return Result::refused(m_db->lastError());
    }
    return {};
}

DocumentSession::Saved DocumentSession::saveDocument(bool deleting)
{
    Saved out;
    m_busy = true;
    // The lines' controls (an editor's line grid) are off for the whole
    // save, the saved document's showing included, and told once at its
    // end (tellLineControls).
    m_lines.disableControls();
    m_parts.disableControls();
    m_lastError.clear();
    m_headerStampsMoved = m_moneyStampsMoved = false;
    m_writtenVersions.forget();
    bool ok = prepareSave();
    QString error;
    if (!ok)
        error = !m_lastError.isEmpty()           ? m_lastError
                : !m_lines.lastError().isEmpty() ? m_lines.lastError()
                : !m_parts.lastError().isEmpty() ? m_parts.lastError()
                                                 : m_header.lastError();
    QString number = text(m_header, "stock_no");
    bool renumbered = false;
    if (ok) {
        auto write = [this, deleting](const QString &n) { return writeDocument(n, deleting); };
        Result written;
        if (isNew() && !m_givenNumber) {
            const Expected<NumberClaim> saved =
                saveNumbered(*m_db, NumberSource::document(m_kind->word, main_comp), number,
                             numberStem(main_no_prefix, text(m_header, "stock_date")), write);
            if (saved) {
                number = saved->number;
                renumbered = saved->renumbered;
            }
            written = saved.result();
        } else {
            // A stored document's save holds it and decides on it with the
            // transaction's begin (the decision told by writeDocument).
            const bool held = !isNew() && !deleting;
            const std::optional<ShownHold> hold =
                held ? shownHold(m_currentNumber, Change::Save) : std::optional<ShownHold>();
            qdb::Transaction transaction(*m_db, held ? heldTransaction(m_currentNumber) : QString(), heldRead(hold),
                                         heldReadValues(hold));
            m_unmovedAtBegin.clear();
            m_heldAtBegin = decideHeld(hold, transaction, &m_unmovedAtBegin);
            written = write(number);
            m_heldAtBegin.reset();
            m_unmovedAtBegin.clear();
            if (written && !transaction.commit())
                written = Result::refused(QString());
            if (!written && written.message().isEmpty())
                written = Result::refused(m_db->lastError());
        }
        ok = written.ok();
        error = written.message();
    }
    if (hidesZeroLines())
        m_lines.setFiltered(true);
    if (!ok) {
        tellLineControls(false);
        m_busy = false;
        out.result = Result::refused(error.isEmpty() ? QStringLiteral("存檔失敗") : error);
        if (!deleting)
            showStoredIfShownNoMore(out.result);
        return out;
    }
    m_busy = false;
    out.renumbered = renumbered;
    out.number = number;
    m_keptComponents.clear();
    m_named = deleting ? Named() : m_namedWritten;
    m_currentNumber = number;
    m_mode = Mode::Save;
    bool reread = !deleting && writerOptions.readBack && m_writtenDiffers;
    if (!reread && !deleting) {
        // Written, also when a caller's transaction has yet to commit.
        for (qdb::Dataset *ds : {&m_header, &m_lines, &m_parts, &m_money})
            if (ds->isActive())
                ds->acceptBatch();
        m_writtenVersions.keep();
        if (writerOptions.readBack)
            reread = !showSaved();
    }
    if (reread)
        openNumber(number);
    // The rows shown again in place are the rows the controls had, changed:
    // they are told so and show what changed. The current line is followed
    // as after an opening (opened again: as when it opened).
    tellLineControls(!deleting && !reread);
    return out;
}

// The lines' controls on again after a save, told once what changed (the
// rows alone, unless the save read them again); `follow`: the current line's
// followers run, else they see the session busy as during an opening.
void DocumentSession::tellLineControls(bool follow)
{
    const bool wasBusy = std::exchange(m_busy, !follow);
    m_lines.enableControlsAfterRowChanges();
    m_parts.enableControlsAfterRowChanges();
    m_busy = wasBusy;
}

// The saved document shown again, its controls kept, from what was just
// written: a new document's number is its own, a stored one was written
// only as shown (shownHold), so a read would give the same rows (texts left
// empty are stored as '', the data layer keeps them so; a hook, a mirror or
// a removal makes the save read it again). On PostgreSQL each value takes
// the form its column keeps (a number rounded to a numeric column's scale);
// only a list with a column of a kind not foreseen is set against the
// server, and read again in place where it differs. A stamp another window
// wrote meanwhile, which the save left as stored, is read again. False
// when such a read failed (nothing shown).
bool DocumentSession::showSaved()
{
    const QString current = number();
    const bool server = m_db->engine() == qdb::Engine::PostgreSQL && !benchmarkFloorWithoutCheck;
    const auto heldAsStored = [server](qdb::Dataset &rows, const QString &sql, const QVariantList &params,
                                       bool stampsMoved) {
        if (!rows.isActive())
            return true;
        if (stampsMoved)
            return false;
        return !server || rows.takeStoredForm() || rows.holdsStoredRows(sql, params).value_or(false);
    };
    if (!heldAsStored(m_header, headerStatement(numberCondition(), false), {m_kind->word, main_comp, current},
                      m_headerStampsMoved)) {
        selectHeader(numberCondition(), {current}, QStringLiteral("asc"));
        if (!m_header.refreshRows() || !hasDocument())
            return false;
        keepHeaderVersions();
    }
    // After the header: a stock document's lines are those of its warehouse.
    const std::vector<RowQuery> queries = rowQueries(current);
    for (const RowQuery &query : queries) {
        query.dataset->setParams(query.params);
        if (heldAsStored(*query.dataset, query.sql, query.params, query.dataset == &m_money && m_moneyStampsMoved))
            continue;
        bool changed = false;
        if (!query.dataset->refreshRows(&changed))
            return false;
        query.dataset->keepVersionsRead(query.sql, query.params);
        if (changed && query.dataset == &m_lines)
            m_lineCounter = highestLineNumber();
    }
    if (m_lines.isActive())
        m_lines.first();
    // What an editor does after its rows open, as a read would have run it.
    for (const RowQuery &query : queries)
        if (query.dataset->isActive() && query.dataset->afterOpen)
            query.dataset->afterOpen(*query.dataset);
    m_currentNumber = current;
    if (shown)
        shown();
    return true;
}

// A stored document's save, delete or approval decides again, inside its
// transaction (its statement run with the begin: decideHeld()), on the
// document as the window showed it. The stored header
// is held first, so that a second writer of the document waits here for the
// first and then sees what it wrote; a document deleted or approved
// meanwhile is refused, and so is one whose header, lines, money rows or
// settlements are no longer stored as they were read (another clerk's save,
// a settlement, a transfer). Totals, paid and open amounts worked out from
// the rows shown are then those of the rows stored.
std::optional<ShownHold> DocumentSession::shownHold(const QString &number, Change change)
{
    if (benchmarkFloorWithoutCheck)
        return std::nullopt;
    const QVariantList key{m_kind->word, main_comp, number};
    const ShownRecord record{lockName(number),
                             QStringLiteral("select stock_lock from ") + m_kind->headerTable
                                 + QStringLiteral(" where stock_type = ? and comp = ? and stock_no = ?"),
                             key,
                             change == Change::Approval ? QString()
                             : change == Change::Delete ? QStringLiteral("已審核不可以刪除!")
                                                        : QStringLiteral("已審核不可以存檔!"),
                             true};
    // Each list by its statement without its order: the digest needs none.
    const auto own = [this](const qdb::Dataset &rows) {
        const auto statement = m_unordered.find(&rows);
        const bool ordered = statement != m_unordered.end() && statement->second.first == rows.sql();
        return ShownList{&rows, ordered ? statement->second.second : rows.sql(), rows.params()};
    };
    // The voucher number the transfer stamps on a header, and on an order's
    // deposits, is neither edited nor worked from by a save or approval: left
    // as stored. A delete decides on it (the window warns, or refuses a
    // deposit's removal, by it).
    const QStringList stamps = change == Change::Delete ? QStringList() : QStringList{QStringLiteral("finc_no")};
    m_headerStampsMoved = m_moneyStampsMoved = false;
    ShownList money = own(m_money);
    if (m_kind->hasDeposits()) {
        money.stamps = stamps;
        money.stampsMoved = &m_moneyStampsMoved;
    }
    return std::optional<ShownHold>(std::in_place, *m_db, record,
                                    std::vector<ShownList>{{&m_header, headerStatement(numberCondition(), false), key,
                                                            true, stamps, &m_headerStampsMoved},
                                                           own(m_lines),
                                                           own(m_parts),
                                                           money,
                                                           own(m_settlements)});
}

// The check of `hold` on what the begin of `transaction` read with it.
Result DocumentSession::decideHeld(const std::optional<ShownHold> &hold, const qdb::Transaction &transaction,
                                   std::vector<const qdb::Dataset *> *unmoved)
{
    return hold ? hold->decide(*m_db, transaction.firstRead(), unmoved) : Result();
}

QString DocumentSession::heldRead(const std::optional<ShownHold> &hold)
{
    return hold ? hold->sql() : QString();
}

QVariantList DocumentSession::heldReadValues(const std::optional<ShownHold> &hold)
{
    return hold ? hold->params() : QVariantList();
}

// The lock of document `number` that its save, delete and approval hold
// (shownHold): taken as their transaction begins (heldTransaction()).
QStringList DocumentSession::lockName(const QString &number) const
{
    return {m_kind->headerTable, main_comp, m_kind->word, number};
}

// The statement a write of stored document `number` begins its transaction
// with: its lock, in the round trip of the begin (none for the benchmark's
// floor, which decides nothing again).
QString DocumentSession::heldTransaction(const QString &number) const
{
    return benchmarkFloorWithoutCheck ? QString() : lockStatement(*m_db, lockName(number));
}

// A refusal because the document is no longer as shown drops the edits and
// shows it as stored now (gone: the latest).
void DocumentSession::showStoredIfShownNoMore(const Result &refusal)
{
    if (refusedAsShownNoMore(refusal))
        cancel();
}

DocumentSession::Saved DocumentSession::save()
{
    Saved saved = checkAndSave();
    m_carriedComponents.reset();
    return saved;
}

DocumentSession::Saved DocumentSession::checkAndSave()
{
    if (!hasDocument())
        return refusedSave(QString());
    if (const Result checked = checkHeader(); !checked)
        return refusedSave(checked.message());
    if (m_money.isActive() && m_money.isEditing() && !m_money.post())
        return refusedSave(m_money.lastError());
    if (const Result checked = checkStockLines(); !checked)
        return refusedSave(checked.message());
    return saveDocument(false);
}

// ---------------------------------------------------------------- deleting

Result DocumentSession::checkRemovable()
{
    if (!hasDocument() || isNew())
        return Result::refused(QString());
    const QString shown = number();
    auto stored = [this, &shown](const QString &sql, int *count) {
        const QVariant n = m_db->scalar(sql, {shown, m_kind->word, main_comp});
        if (!n.isValid())
            return false;
        *count = n.toInt();
        return true;
    };
    int count = 0;
    if (m_kind->editor == EditorFamily::Trade) {
        if (!stored(
                QStringLiteral("select count(*) from stock_itemsn where stock_no = ? and stock_type = ? and comp = ?"),
                &count))
            return Result::refused(m_db->lastError());
        if (count > 0)
            return Result::refused(QStringLiteral("序號資料不為空無法刪除!"));
        if (!stored(
                QStringLiteral("select count(*) from acct_stock where stock_no = ? and stock_type = ? and comp = ?"),
                &count))
            return Result::refused(m_db->lastError());
        if (count > 0 || (m_money.isActive() && !m_money.isEmpty())
            || (m_settlements.isActive() && !m_settlements.isEmpty()))
            return Result::refused(QStringLiteral("已有收款記錄不可刪除!"));
        return {};
    }
    if (!m_kind->holdsMoneyRows())
        return {};
    // Money rows shown, and those stored (rows removed on screen but not
    // saved still hold money under this number).
    if (m_money.isActive() && !m_money.isEmpty())
        return Result::refused(QStringLiteral("已收款不可刪除!"));
    const QString sql =
        m_kind->hasDeposits()
            ? QStringLiteral("select count(*) from acct_over where rec_no = ? and stock_type = ? and comp = ?")
            : QStringLiteral("select count(*) from acct_stock where stock_no = ? and stock_type = ? and comp = ?");
    if (!stored(sql, &count))
        return Result::refused(m_db->lastError());
    if (count > 0)
        return Result::refused(QStringLiteral("已收款不可刪除!"));
    return {};
}

Result DocumentSession::removeRows()
{
    const QString shown = number();
    qdb::Transaction transaction(*m_db);
    const posting::Posted doc{*m_db, main_comp, *m_kind, shown};
    Result done = posting::removeDocumentRows(doc);
    if (done && m_kind->isStockKind())
        done = posting::removeStockSerials(doc);
    if (done && afterWrite)
        done = afterWrite();
    if (done && transaction.commit())
        return {};
    return Result::refused(done.message().isEmpty() ? m_db->lastError() : done.message());
}

Result DocumentSession::remove()
{
    if (!hasDocument() || isNew())
        return Result::refused(QString());
    const QString shown = number();
    // The rows a delete reverses first are written under the delete right
    // the window checked, not the save right.
    const qdb::RightsBypass header(m_header), lines(m_lines), parts(m_parts), money(m_money);
    // One transaction: the document decided on as shown, then read again
    // and reversed or removed.
    const std::optional<ShownHold> hold = shownHold(shown, Change::Delete);
    qdb::Transaction transaction(*m_db, heldTransaction(shown), heldRead(hold), heldReadValues(hold));
    if (Result held = decideHeld(hold, transaction); !held) {
        transaction.rollback();
        showStoredIfShownNoMore(held);
        return held;
    }
    Result removed = removeShown(shown);
    if (removed && !transaction.commit())
        removed = Result::refused(m_db->lastError());
    if (!removed) {
        transaction.rollback();
        openNumber(shown); // the quantities set to 0 are dropped
        return removed;
    }
    m_mode = Mode::Save;
    m_currentNumber.clear();
    if (!openWhere(QStringLiteral("and stock_no < ?"), {shown}, QStringLiteral("desc")))
        openLatest();
    return {};
}

// Inside the delete's transaction: the stored document `shown` read again
// (what is pending is dropped: the stored document is what goes), a stock
// document's quantities reversed, and its rows removed.
Result DocumentSession::removeShown(const QString &shown)
{
    if (!openNumber(shown))
        return Result::refused(m_lastError.isEmpty() ? QStringLiteral("存檔失敗") : m_lastError);
    if (m_kind->isAssembly()) {
        // Every quantity 0 and saved, so the cost rule sees the document
        // leave; the save's header check keeps a document without its
        // warehouses.
        if (Result checked = checkHeader(); !checked)
            return checked;
        m_mode = Mode::Delete;
        m_busy = true;
        for (qdb::Dataset *rows : {&m_lines, &m_parts})
            for (rows->first(); !rows->eof(); rows->next()) {
                setIfChanged(*rows, "item_q", 0.0);
                if (rows->isEditing())
                    rows->post();
            }
        m_busy = false;
        return saveDocument(true).result;
    }
    if (hidesZeroLines()) { // stock documents of the trade family: reversed first
        m_mode = Mode::Delete;
        m_busy = true;
        m_lines.setFiltered(false);
        for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
            LineValues line = readLine(m_lines);
            typeQuantity(line, m_rules, QStringLiteral("0"));
            writeLine(m_lines, line);
            m_lines.post();
        }
        m_lines.setFiltered(true);
        m_busy = false;
        return saveDocument(true).result;
    }
    return removeRows();
}

// ---------------------------------------------------------------- consignment

Result DocumentSession::recountSoldQuantities()
{
    if (!hasDocument() || isNew() || m_header.isEditing() || m_header.hasPendingChanges() || m_lines.isEditing()
        || m_lines.hasPendingChanges())
        return Result::refused(QString());
    const QString shown = number();
    qdb::Transaction transaction(*m_db);
    const Result applied = posting::applySoldQuantities(posting::Posted{*m_db, main_comp, *m_kind, shown});
    if (!applied || !transaction.commit())
        return Result::refused(applied.message().isEmpty() ? m_db->lastError() : applied.message());
    openNumber(shown);
    return {};
}

Result DocumentSession::mergeLines()
{
    if (!hasDocument() || isNew() || isApproved() || m_header.isEditing() || m_header.hasPendingChanges()
        || m_lines.isEditing() || m_lines.hasPendingChanges() || moneyEditing())
        return Result::refused(QString());
    m_busy = true;
    const bool merged = mergeEqualLines(m_lines, m_rules);
    m_busy = false;
    if (!merged)
        return {};
    m_recountOnSave = m_kind->isConsignmentKind();
    const Saved saved = save();
    m_recountOnSave = false;
    if (!saved.result)
        cancel();
    return saved.result;
}

std::optional<std::vector<SourceParty>>
DocumentSession::sourceParties(const std::vector<std::pair<QString, QString>> &documents) const
{
    std::vector<SourceParty> parties;
    QSet<QString> seen;
    for (const auto &[stockType, stockNo] : documents) {
        if (seen.contains(stockType + QChar(1) + stockNo))
            continue;
        seen.insert(stockType + QChar(1) + stockNo);
        const DocKind *source = findDocKind(stockType);
        const QString table = source ? source->headerTable : QStringLiteral("stock_m");
        bool ok = false;
        const std::vector<QVariantList> rows =
            m_db->rows(QStringLiteral("select stock_ip, stock_invtype, stock_rate from ") + table
                           + QStringLiteral(" where comp = ? and stock_type = ? and stock_no = ?"),
                       {main_comp, stockType, stockNo}, &ok);
        if (!ok)
            return std::nullopt;
        if (rows.empty())
            continue;
        const QString party = rows.front().value(0).toString();
        const bool known =
            std::any_of(parties.begin(), parties.end(), [&party](const SourceParty &p) { return p.party == party; });
        if (!known)
            parties.push_back({party, rows.front().value(1).toString(), rows.front().value(2)});
    }
    return parties;
}

} // namespace quelt
