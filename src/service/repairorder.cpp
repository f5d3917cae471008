/*
 * The repair-order editor and its helpers. A header row from service_m is opened together with its
 * charges, parts, log, payments and settlements, and every dataset except the settlements caches
 * its edits. Field hooks attached on open check typed customers, products, currencies and rates,
 * refresh amounts and keep the header totals in step. A save posts every row, checks the header
 * and the amounts, then writes all cached batches and the order's receivable in one transaction; a
 * new order gets its number through saveNumbered. Review, save and remove each hold the stored
 * order first and decide on it as the window showed it.
 */
#include "service/repairorder.h"

#include "common/dbread.h"
#include "common/docdataset.h"
#include "common/documenttotals.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "common/pricing.h"
#include "common/references.h"
#include "common/shortname.h"
#include "platform/sys/clock.h"
#include "service/repaircatalogue.h"
#include "service/repairreads.h"

namespace quelt::repair {

namespace {

// Refusal texts for when the customer or product lookup finds no row.
const QString kUnknownCustomer = QStringLiteral("客戶不存在!");
const QString kUnknownProduct = QStringLiteral("產品編號錯誤!");

QString textOf(const qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QLatin1String(name)).asString();
}

void setField(qdb::Dataset &ds, const char *name, const QVariant &value)
{
    ds.fieldByName(QLatin1String(name)).setValue(value);
}

// Enters edit only when the row is not already being edited, so callers can use it before any
// write without checking state.
void editRow(qdb::Dataset &ds)
{
    if (!ds.isEditing())
        ds.edit();
}

// Posts only a row that is being edited. A browsing dataset is left as it is, so this can be
// called freely before reading, appending or saving.
void postRow(qdb::Dataset &ds)
{
    if (ds.isEditing())
        ds.post();
}

// The clock's current day as date text. It dates new orders, log and payment rows, and the save
// and review stamps.
QString today()
{
    return qsys::dateText(qsys::today());
}

// Deletes the rows whose `field` the test finds empty.
void dropRows(qdb::Dataset &ds, const char *field, const std::function<bool(const QVariant &)> &empty)
{
    // Walks from the last row down to row 1, so removing a row never shifts a row still to be
    // tested. With rows 1 to 3 where 2 and 3 are empty, row 3 is removed, then row 2, and row 1
    // stays.
    for (int row = ds.recordCount(); row >= 1; --row) {
        if (empty(ds.valueAt(row, QLatin1String(field)))) {
            ds.setRecNo(row);
            ds.remove();
        }
    }
}

// Collects the numbers of every row whose value is neither null nor empty text. Blank rows add no
// entry rather than adding a zero.
std::vector<double> columnValues(const qdb::Dataset &ds, const char *field)
{
    std::vector<double> values;
    for (int row = 1; row <= ds.recordCount(); ++row) {
        const QVariant v = ds.valueAt(row, QLatin1String(field));
        if (!v.isNull() && !v.toString().isEmpty())
            values.push_back(storedNumber(v));
    }
    return values;
}

// A value counts as blank when its text is empty after trimming, so whitespace alone is blank.
bool blank(const QVariant &value)
{
    return value.toString().trimmed().isEmpty();
}

// The allowance of a spare part is shown and stored but counts in no amount.
Notice withoutAllowance(LineValues &line, const std::function<Notice(LineValues &)> &rule)
{
    // Zeroes the allowance while the rule runs and puts it back afterwards, even when the rule
    // refuses, so the line still carries its allowance but every amount is computed without it.
    const double allowance = line.item_ms;
    line.item_ms = 0;
    Notice notice = rule(line);
    line.item_ms = allowance;
    return notice;
}

} // namespace

// The numbering source for repair orders is ser_no in service_m, per company, with no kind column
// set.
NumberSource orderNumbers(const QString &comp)
{
    NumberSource source;
    source.table = QStringLiteral("service_m");
    source.numberColumn = QStringLiteral("ser_no");
    source.kindColumn.clear();
    source.comp = comp;
    return source;
}

// Sums charges and parts in float, then splits the sum by tax kind. With added tax, tax is sum
// times rate. With tax included, net is sum divided by one plus rate. Any other kind has no tax.
// For example, a sum of 105 at rate 0.05 with tax included gives net 100 and tax 5. The same sum
// with added tax gives tax 5.25 and a total of 110.25.
RepairTotals repairTotals(const RepairTotalsInput &input)
{
    // A blank rate text takes the default rate, and typedNumber parses whichever text is chosen.
    const QString rateText = input.rateText.trimmed().isEmpty() ? input.defaultRate : input.rateText;
    const float rate = float(typedNumber(rateText));
    float sum = 0;
    for (double amount : input.charges)
        sum = float(sum + float(amount));
    for (double amount : input.parts)
        sum = float(sum + float(amount));
    float net = sum;
    float tax = 0;
    // taxkind::none and any unknown kind leave net equal to the sum and tax at zero.
    if (input.taxKind == taxkind::added) {
        tax = float(sum * rate);
    } else if (input.taxKind == taxkind::included) {
        net = float(sum / (rate + 1));
        tax = float(sum - net);
    }
    // Money received is the payments typed on the order plus the settlements recorded against it.
    float received = 0;
    for (double amount : input.payments)
        received = float(received + float(amount));
    for (double amount : input.settled)
        received = float(received + float(amount));
    RepairTotals totals;
    totals.net = roundFmt(input.amtFmt, net);
    totals.tax = roundFmt(input.amtFmt, tax);
    // The total is rounded from the unrounded net plus tax. Open is rounded total minus rounded
    // received, so a total of 110.25 with 30 received leaves 80.25 at two decimals.
    totals.total = roundFmt(input.amtFmt, float(net + tax));
    totals.received = roundFmt(input.amtFmt, received);
    totals.open = roundFmt(input.amtFmt, totals.total - totals.received);
    return totals;
}

namespace {

// A pick list: the texts read, none when the read fails.
QStringList firstColumn(qdb::Connection &db, const QString &sql, const QVariantList &values)
{
    // A failed read gives an empty pick list instead of an error.
    const Expected<QStringList> texts = readTexts(db, sql, values);
    return texts ? *texts : QStringList();
}

} // namespace

// Builds the user, state, currency and category lists. Users come from every account, with no
// company filter. Categories stay empty when their read fails.
RepairPickLists repairPickLists(qdb::Connection &db, const QString &comp)
{
    RepairPickLists lists;
    lists.users = firstColumn(db, QStringLiteral("select distinct user_name from account order by user_name"), {});
    lists.states =
        firstColumn(db, QStringLiteral("select cat_name from catlog where cat_type = 'service' and comp = ?"), {comp});
    lists.currencies =
        firstColumn(db, QStringLiteral("select cuery_no from cuery where comp = ? order by cuery_no"), {comp});
    const Expected<QStringList> categories = catalogueCategories(db, comp);
    if (categories)
        lists.categories = *categories;
    return lists;
}

// The report finds each dataset by these names. Note that the company is set number 3 and the
// parts are number 4.
RepairOrderPrint::RepairOrderPrint(qdb::Connection &db) : header(&db), charges(&db), parts(&db), company(&db)
{
    header.setName(QStringLiteral("frDBDataSet1"));
    charges.setName(QStringLiteral("frDBDataSet2"));
    company.setName(QStringLiteral("frDBDataSet3"));
    parts.setName(QStringLiteral("frDBDataSet4"));
}

// Reads the header, charges and parts of one order and stops at the first failing read. The
// company row is matched on comp_name using main_comp.
Result RepairOrderPrint::open(const QString &number)
{
    const std::pair<qdb::Dataset *, QString> reads[] = {
        {&header, QStringLiteral("select * from service_m where comp = ? and ser_no = ?")},
        {&charges, chargesOfOrder()},
        {&parts, partsOfOrder()},
    };
    for (const auto &[ds, sql] : reads)
        if (Result opened = reopenRows(*ds, sql, {main_comp, number}); !opened)
            return opened;
    return reopenRows(company, QStringLiteral("select * from company where comp_name = ?"), {main_comp});
}

// Line rules for repair parts. Quantities take a negative sign and money a positive one, discount
// prices use one decimal, a zero list price keeps the typed price, and stock is checked.
LineRules partRules()
{
    LineRules rules;
    rules.kind = kRepairKind;
    rules.qtySign = -1;
    rules.moneySign = +1;
    rules.qtyFmt = main_qty_fmt;
    rules.priceFmt = main_price_fmt;
    rules.amtFmt = main_amt_fmt;
    rules.discountPriceFmt = QStringLiteral("%.1f");
    rules.zeroListPriceKeepsPrice = true;
    rules.stockCheck = true;
    return rules;
}

// The settlements dataset only shows records, so only the five edited datasets cache their
// updates.
RepairOrder::RepairOrder(qdb::Connection &db)
    : m_db(db), m_header(&db), m_charges(&db), m_parts(&db), m_log(&db), m_payments(&db), m_settled(&db)
{
    m_header.setName(QStringLiteral("sermQuery"));
    m_charges.setName(QStringLiteral("seritemQuery"));
    m_parts.setName(QStringLiteral("itemQuery"));
    m_log.setName(QStringLiteral("serhisQuery"));
    m_payments.setName(QStringLiteral("serarQuery"));
    m_settled.setName(QStringLiteral("acctQuery"));
    for (qdb::Dataset *ds : editedDatasets())
        ds->setCachedUpdates(true);
    installRules();
}

// The five datasets a save writes, header first. Save posts them and accepts their batches in this
// order; the settlements are left out.
std::vector<qdb::Dataset *> RepairOrder::editedDatasets()
{
    return {&m_header, &m_charges, &m_parts, &m_log, &m_payments};
}

// Review writes the reviewer's name into ser_lock and clearing the review empties it, so any text
// there means reviewed.
bool RepairOrder::isReviewed() const
{
    return !field("ser_lock").isEmpty();
}

QString RepairOrder::number() const
{
    return field("ser_no");
}

// Gives empty text when the header is closed or has no row, so callers on an empty order read ""
// instead of touching a missing field.
QString RepairOrder::field(const char *name) const
{
    return m_header.isActive() && !m_header.isEmpty() ? textOf(m_header, name) : QString();
}

// True when any active edited dataset is mid-edit or holds cached changes not yet written. The
// settlements never count.
bool RepairOrder::hasChanges() const
{
    for (const qdb::Dataset *ds : {&m_header, &m_charges, &m_parts, &m_log, &m_payments})
        if (ds->isActive() && (ds->isEditing() || ds->hasPendingChanges()))
            return true;
    return false;
}

// Empty notices are dropped, and nothing is sent when no handler is set.
void RepairOrder::notify(const Notice &notice)
{
    if (notice && onNotice)
        onNotice(notice);
}

// ---------------------------------------------------------------- rules on the datasets

void RepairOrder::installRules()
{
    // The hooks are attached to the fields of the dataset as each open leaves it. Each onSetText
    // hook returns whether the typed text is accepted and passes any refusal to notify.
    m_header.afterOpen = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("ser_no")).onSetText = [this](qdb::Field &, const QString &text) {
            const Result r = typeNumber(text.trimmed());
            if (!r)
                notify(Notice::refusal(r.message()));
            return r.ok();
        };
        ds.fieldByName(QStringLiteral("ser_ip")).onSetText = [this](qdb::Field &, const QString &text) {
            const Result r = typeCustomer(text.trimmed());
            if (!r)
                notify(Notice::refusal(r.message()));
            return r.ok();
        };
        ds.fieldByName(QStringLiteral("ser_itemno")).onSetText = [this](qdb::Field &, const QString &text) {
            const Result r = typeProduct(text.trimmed());
            if (!r)
                notify(Notice::refusal(r.message()));
            return r.ok();
        };
        // The rate text goes to typeRate untrimmed, so that function does all the parsing.
        ds.fieldByName(QStringLiteral("ser_cash1")).onSetText = [this](qdb::Field &, const QString &text) {
            const Result r = typeRate(text);
            if (!r)
                notify(Notice::refusal(r.message()));
            return r.ok();
        };
        // Runs after the currency has changed. A refusal is only reported, and the new currency
        // code stays in the field.
        ds.fieldByName(QStringLiteral("ser_cash")).onChange = [this](qdb::Field &currency) {
            if (const Result r = chooseCurrency(currency.asString()); !r)
                notify(Notice::refusal(r.message()));
        };
        // The tax kind and the tax rate both feed repairTotals, so changing either recomputes the
        // header amounts.
        ds.fieldByName(QStringLiteral("ser_invtype")).onChange = [this](qdb::Field &) { recomputeTotals(); };
        ds.fieldByName(QStringLiteral("ser_rate")).onChange = [this](qdb::Field &) { recomputeTotals(); };
    };

    // A new charge row takes the company, order number and order date from the header.
    m_charges.onNewRecord = [this](qdb::Dataset &ds) {
        setField(ds, "comp", main_comp);
        setField(ds, "ser_no", number());
        setField(ds, "ser_date", field("ser_date"));
    };
    m_charges.afterOpen = [this](qdb::Dataset &ds) {
        // An item chosen takes its catalogue amount (empty when it has none).
        ds.fieldByName(QStringLiteral("item_name")).onChange = [this](qdb::Field &item) {
            qdb::Dataset &line = item.dataset();
            // Looks the amount up by the row's category and the chosen item, so the category must
            // be set before the item.
            const std::optional<double> amount =
                catalogueAmount(m_db, main_comp, textOf(line, "item_cat"), item.asString());
            setField(line, "item_p", amount ? QVariant(*amount) : QVariant());
        };
    };

    // A new part copies the header's party, warehouse, currency and rate. Incrementing
    // m_partCounter gives it the next line serial after the highest one read on open or written on
    // save.
    m_parts.onNewRecord = [this](qdb::Dataset &ds) {
        LineHeader h;
        h.comp = main_comp;
        h.stock_type = kRepairKind;
        h.stock_no = number();
        h.stock_date = field("ser_date");
        h.stock_ip = field("ser_ip");
        h.stock_store = field("ser_store");
        h.item_cash = field("ser_cash");
        h.item_cash1 = m_header.fieldByName(QStringLiteral("ser_cash1")).asDouble();
        newLineDefaults(ds, h, ++m_partCounter);
        setField(ds, "item_invtype", field("ser_invtype"));
    };
    m_parts.afterOpen = [this](qdb::Dataset &ds) {
        // Warnings are shown but let the text stand; only a refusal rejects it.
        ds.fieldByName(QStringLiteral("item_no")).onSetText = [this](qdb::Field &, const QString &text) {
            const Notice notice = typePartProduct(text.trimmed());
            notify(notice);
            return !notice.refused();
        };
        // The three value columns share one hook, and each hook keeps its own column name. The
        // names are string literals, so the pointers stay valid.
        for (const char *column : {"item_q", "item_p", "item_dis"}) {
            ds.fieldByName(QLatin1String(column)).onSetText = [this, column](qdb::Field &, const QString &text) {
                const Notice notice = typePartValue(column, text);
                notify(notice);
                return !notice.refused();
            };
        }
    };

    // A log entry is dated today and stamped with the logged-in user.
    m_log.onNewRecord = [this](qdb::Dataset &ds) {
        setField(ds, "comp", main_comp);
        setField(ds, "ser_no", number());
        setField(ds, "ser_date", today());
        setField(ds, "item_user", main_user_name);
    };
    // A payment takes the order's currency and rate and starts out as the whole open amount.
    m_payments.onNewRecord = [this](qdb::Dataset &ds) {
        setField(ds, "comp", main_comp);
        setField(ds, "ser_no", number());
        setField(ds, "ser_date", today());
        setField(ds, "ser_user", main_user_name);
        setField(ds, "ser_cash", field("ser_cash"));
        setField(ds, "ser_cash1", m_header.fieldByName(QStringLiteral("ser_cash1")).value());
        // The open amount as the company keeps amounts.
        setField(ds, "ser_num", roundFmt(main_amt_fmt, m_header.fieldByName(QStringLiteral("ser_ar")).asDouble()));
    };
}

// ---------------------------------------------------------------- opening

Result RepairOrder::openOrder(const QString &number)
{
    // An empty number opens an empty header. addNew uses that to start a new order, and openLatest
    // uses it when there is no order and none is to be started.
    if (Result opened = reopenRows(m_header, QStringLiteral("select * from service_m where comp = ? and ser_no = ?"),
                                   {main_comp, number});
        !opened)
        return opened;
    m_new = false;
    // m_rate is the rate the part prices were last converted at. With no header row it is 1.
    // chooseCurrency compares against it, and applyRate passes it to changeRate as the old rate.
    const double rate = m_header.isEmpty() ? 1 : m_header.fieldByName(QStringLiteral("ser_cash1")).asDouble();
    m_rate = float(rate);
    return openLines(number);
}

// Reads every line list with the same company and number key. The first failing read returns at
// once and leaves the later datasets as they were.
Result RepairOrder::openLines(const QString &number)
{
    const QVariantList key{main_comp, number};
    const std::pair<qdb::Dataset *, QString> reads[] = {
        {&m_charges, chargesOfOrder()},
        {&m_parts, partsOfOrder()},
        {&m_log, QStringLiteral("select * from service_his where comp = ? and ser_no = ? order by sn, qrowid")},
        {&m_payments, QStringLiteral("select * from service_ar where comp = ? and ser_no = ? order by sn, qrowid")},
        {&m_settled, QStringLiteral("select * from acct_stock where comp = ? and stock_no = ? and stock_type = '維修'"
                                    " order by acct_date, acct_no")},
    };
    for (const auto &[ds, sql] : reads)
        if (Result opened = reopenRows(*ds, sql, key); !opened)
            return opened;
    m_partCounter = 0;
    // The part counter continues from the stock_sn of the last part row as read, and the cursor
    // then goes back to the first row.
    if (!m_parts.isEmpty()) {
        m_parts.last();
        m_partCounter = textOf(m_parts, "stock_sn").toInt();
        m_parts.first();
    }
    return {};
}

// Opens the company's highest order number. With no orders it either starts a new order or shows
// an empty one, depending on m_startsNew.
Result RepairOrder::openLatest()
{
    const Expected<std::vector<QVariantList>> rows =
        readRows(m_db, QStringLiteral("select ser_no from service_m where comp = ? order by ser_no desc limit 1"),
                 {main_comp}, QString());
    if (!rows)
        return rows.result();
    if (rows->empty())
        return m_startsNew ? addNew() : openOrder(QString());
    return openOrder(rows->front().value(0).toString());
}

// Checks that the number exists before opening it, so an unknown number is refused and the order
// shown stays as it is.
Result RepairOrder::openNumber(const QString &number)
{
    const Expected<std::vector<QVariantList>> rows =
        readRows(m_db, QStringLiteral("select ser_no from service_m where comp = ? and ser_no = ?"),
                 {main_comp, number}, QString());
    if (!rows)
        return rows.result();
    if (rows->empty())
        return Result::refused(QStringLiteral("找不到此單號!"));
    return openOrder(number);
}

// Opens the nearest number above or below the one shown, in the order the database compares
// ser_no. False means no such order and nothing changes; a failed open is returned.
Expected<bool> RepairOrder::browse(bool forward)
{
    const Expected<std::vector<QVariantList>> rows =
        readRows(m_db,
                 QStringLiteral("select ser_no from service_m where comp = ? and ser_no ")
                     + (forward ? QStringLiteral("> ? order by ser_no") : QStringLiteral("< ? order by ser_no desc"))
                     + QStringLiteral(" limit 1"),
                 {main_comp, number()}, QString());
    if (!rows)
        return rows.result();
    if (rows->empty())
        return false;
    if (Result opened = openOrder(rows->front().value(0).toString()); !opened)
        return opened;
    return true;
}

// A failed read counts as having no neighbour.
bool RepairOrder::hasNeighbour(bool forward) const
{
    bool ok = true;
    const auto rows =
        m_db.rows(QStringLiteral("select ser_no from service_m where comp = ? and ser_no ")
                      + (forward ? QStringLiteral("> ?") : QStringLiteral("< ?")) + QStringLiteral(" limit 1"),
                  {main_comp, number()}, &ok);
    return ok && !rows.empty();
}

// A stored order is read again, which drops its edits. A new order goes back to the order shown
// before it, or to the latest when there was none.
Result RepairOrder::cancel()
{
    if (!m_new)
        return openOrder(number());
    if (!m_before.isEmpty())
        return openOrder(m_before);
    return openLatest();
}

// ---------------------------------------------------------------- the header

Result RepairOrder::addNew()
{
    // Keeps the first order remembered when addNew runs again on an unsaved new order. Showing A
    // and adding twice still returns to A on cancel.
    m_before = m_new ? m_before : number();
    if (Result opened = openOrder(QString()); !opened)
        return opened;
    const Expected<std::vector<QVariantList>> currency =
        readRows(m_db, QStringLiteral("select cuery_no, cuery_num from cuery where comp = ? order by cuery_no limit 1"),
                 {main_comp}, QString());
    // The login warehouse when the company keeps it, else its first one.
    const Expected<std::vector<QVariantList>> store = readRows(
        m_db,
        QStringLiteral("select store_no from store where comp = ? order by case when store_no = ? then 0 else 1 end,"
                       " store_no limit 1"),
        {main_comp, main_user_store}, QString());
    // Both reads happen after the empty open, so a failed read leaves an empty order shown with
    // m_new unchanged.
    if (!currency)
        return currency.result();
    if (!store)
        return store.result();
    // The company's first currency by code gives the currency and its rate. Without one the rate
    // stays unset and m_rate keeps the 1 that openOrder set.
    m_new = true;
    m_header.append();
    setField(m_header, "comp", main_comp);
    setField(m_header, "ser_user", main_user_name);
    setField(m_header, "ser_date", today());
    setField(m_header, "ser_rate", 0.05);
    double rate = 1;
    if (!currency->empty()) {
        rate = storedNumber(currency->front().value(1));
        setField(m_header, "ser_cash1", rate);
        m_rate = float(rate);
        // The rate is set first: the currency's own rule finds it unchanged.
        setField(m_header, "ser_cash", currency->front().value(0).toString());
    }
    if (!store->empty())
        setField(m_header, "ser_store", store->front().value(0).toString());
    setField(m_header, "ser_invtype", taxkind::none);
    // The number is drawn last because its stem depends on the order date just set.
    return renumber();
}

// Puts the next number for the stem built from the prefix and the order date into ser_no. Save
// later passes this number and its stem to saveNumbered.
Result RepairOrder::renumber()
{
    const Expected<QString> next =
        nextNumber(m_db, orderNumbers(main_comp), numberStem(main_no_prefix, field("ser_date")));
    if (!next)
        return next.result();
    editRow(m_header);
    setField(m_header, "ser_no", *next);
    return {};
}

// The date is always checked, but only a new order takes it. For a saved order a valid date
// changes nothing and gives success.
Result RepairOrder::setDate(const QString &date)
{
    if (Result checked = checkDate(date); !checked)
        return checked;
    if (!m_new)
        return {};
    editRow(m_header);
    setField(m_header, "ser_date", date.trimmed());
    return renumber();
}

// Only a new order takes the typed number into its header.
Result RepairOrder::typeNumber(const QString &text)
{
    // A saved order keeps its number; the window moves to the typed one.
    if (!m_new)
        return {};
    editRow(m_header);
    setField(m_header, "ser_no", text);
    return {};
}

// Saved orders keep their customer. The query's seven columns are copied by position into the
// seven header fields, so cus_inv lands in ser_invname. The short name is not set here.
Result RepairOrder::typeCustomer(const QString &code)
{
    if (!m_new)
        return Result::refused(QStringLiteral("已存檔的維修單不可以更改客戶!"));
    const Expected<std::vector<QVariantList>> rows =
        readRows(m_db,
                 QStringLiteral("select cus_no, cus_fname, cus_tel1, cus_add, cus_att, cus_inv, cus_mail from custom"
                                " where cus_no = ? and comp = ? and cus_type = 'C'"),
                 {code, main_comp}, QString());
    if (!rows)
        return rows.result();
    if (rows->empty())
        return Result::refused(kUnknownCustomer);
    const QVariantList &c = rows->front();
    editRow(m_header);
    const char *columns[] = {"ser_ip", "ser_name", "ser_tel1", "ser_add", "ser_att", "ser_invname", "ser_mail"};
    for (int i = 0; i < 7; ++i)
        setField(m_header, columns[i], c.value(i).toString());
    return {};
}

// Takes every detail of a customer chosen from a list, with no check on whether the order is
// saved. A customer without a rate empties ser_rate, and an empty tax kind keeps the order's own.
void RepairOrder::takeCustomer(const CustomerChoice &customer)
{
    editRow(m_header);
    setField(m_header, "ser_ip", customer.number);
    setField(m_header, "ser_name", customer.fullName);
    setField(m_header, "ser_sname", customer.shortName);
    setField(m_header, "ser_tel1", customer.phone);
    setField(m_header, "ser_add", customer.address);
    setField(m_header, "ser_att", customer.contact);
    setField(m_header, "ser_invname", customer.taxNumber);
    setField(m_header, "ser_mail", customer.mail);
    setField(m_header, "ser_rate", customer.rate ? QVariant(*customer.rate) : QVariant());
    if (!customer.taxKind.isEmpty())
        setField(m_header, "ser_invtype", customer.taxKind);
}

// Only the walk-in number and name change; the other customer fields keep their values.
void RepairOrder::takeWalkIn()
{
    editRow(m_header);
    setField(m_header, "ser_ip", kWalkInNumber);
    setField(m_header, "ser_name", kWalkInName);
}

// An unknown code is refused and leaves the header's product fields unchanged.
Result RepairOrder::typeProduct(const QString &code)
{
    const Expected<std::vector<QVariantList>> rows =
        readRows(m_db, QStringLiteral("select item_no, item_name, item_label from item where item_no = ? and comp = ?"),
                 {code, main_comp}, QString());
    if (!rows)
        return rows.result();
    if (rows->empty())
        return Result::refused(kUnknownProduct);
    const QVariantList &p = rows->front();
    takeProduct(p.value(0).toString(), p.value(1).toString(), p.value(2).toString());
    return {};
}

void RepairOrder::takeProduct(const QString &number, const QString &name, const QString &brand)
{
    editRow(m_header);
    setField(m_header, "ser_itemno", number);
    setField(m_header, "ser_itemname", name);
    setField(m_header, "ser_itemlabel", brand);
}

// A currency without a rate, or with a rate checkRate refuses, is refused. When both the stored
// rate and m_rate already equal the new rate, no line is repriced.
Result RepairOrder::chooseCurrency(const QString &code)
{
    const std::optional<double> rate = currencyRate(m_db, main_comp, code);
    if (!rate)
        return Result::refused(QStringLiteral("匯率必須大於0!"));
    if (const Notice bad = checkRate(*rate); bad.refused())
        return Result::refused(bad.text);
    if (*rate == m_header.fieldByName(QStringLiteral("ser_cash1")).asDouble() && float(*rate) == m_rate)
        return {};
    return applyRate(*rate);
}

Result RepairOrder::typeRate(const QString &text)
{
    Notice notice;
    const std::optional<double> rate = quelt::typeRate(text, &notice);
    if (!rate)
        return Result::refused(notice.text);
    return applyRate(*rate);
}

// Sets the header rate first, then posts any part being edited and reads every part line.
Result RepairOrder::applyRate(double rate)
{
    editRow(m_header);
    setField(m_header, "ser_cash1", rate);
    postRow(m_parts);
    std::vector<LineValues> lines;
    for (int row = 1; row <= m_parts.recordCount(); ++row) {
        m_parts.setRecNo(row);
        lines.push_back(readLine(m_parts));
    }
    std::vector<double> allowances;
    std::vector<LineValues *> repriced;
    // Allowances are kept aside and zeroed, so changeRate reprices every line from m_rate to the
    // new rate without them.
    for (LineValues &line : lines) {
        allowances.push_back(line.item_ms);
        line.item_ms = 0;
        repriced.push_back(&line);
    }
    const Notice refused = changeRate(repriced, partRules(), m_rate, rate);
    // On a refusal no part line is rewritten.
    if (refused.refused())
        return Result::refused(refused.text);
    // Puts each allowance back, writes the line to its row and posts it. Totals are recomputed
    // from the repriced amounts.
    for (int row = 1; row <= int(lines.size()); ++row) {
        lines[size_t(row - 1)].item_ms = allowances[size_t(row - 1)];
        m_parts.setRecNo(row);
        writeLine(m_parts, lines[size_t(row - 1)]);
        postRow(m_parts);
    }
    recomputeTotals();
    return {};
}

// Only a saved order can be reviewed.
Result RepairOrder::review(bool reviewed)
{
    if (m_new)
        return Result::refused(QStringLiteral("請先存檔!"));
    // The order reviewed is the one shown.
    const QString number = this->number();
    // Holds the stored order and its settlements as shown, then sets or clears the reviewer and
    // review date in one transaction. Any failure rolls back, and when the refusal means the order
    // changed meanwhile it is shown again as stored.
    qdb::Transaction transaction(m_db);
    Result written = holdShown(number, QString(), Settled::AsShown);
    if (written
        && !m_db.exec(
            QStringLiteral("update service_m set ser_lock = ?, ser_locktime = ? where comp = ? and ser_no = ?"),
            {reviewed ? main_user_name : QString(), reviewed ? today() : QString(), main_comp, number}))
        written = Result::refused(m_db.lastError());
    if (written && !transaction.commit())
        written = Result::refused(m_db.lastError());
    if (!written) {
        transaction.rollback();
        showStoredIfShownNoMore(written, number);
        return written;
    }
    // Reading the order again shows the new review state and drops any edits not yet saved.
    return openOrder(number);
}

// ---------------------------------------------------------------- saving and deleting

Result RepairOrder::checkHeader() const
{
    // The product and the customer are both required. Each is refused when empty after trimming.
    if (field("ser_itemno").trimmed().isEmpty())
        return Result::refused(QStringLiteral("維修產品不可以為空!"));
    if (field("ser_ip").trimmed().isEmpty())
        return Result::refused(QStringLiteral("客戶編號不可以為空!"));
    return {};
}

// Renumbers every row of each list by its position and copies the header values into it. Parts
// also take the party, currency, rate, warehouse and tax kind, so lines saved earlier follow later
// header changes.
void RepairOrder::stampLines(const QString &number)
{
    auto stamp = [](qdb::Dataset &ds, const char *lineField,
                    const std::vector<std::pair<const char *, QVariant>> &values) {
        for (int row = 1; row <= ds.recordCount(); ++row) {
            ds.setRecNo(row);
            ds.edit();
            setField(ds, lineField, lineNumber(row));
            for (const auto &[name, value] : values)
                setField(ds, name, value);
            ds.post();
        }
    };
    const QString date = field("ser_date");
    stamp(m_parts, "stock_sn",
          {{"stock_no", number},
           {"stock_date", date},
           {"stock_ip", field("ser_ip")},
           {"item_cash", field("ser_cash")},
           {"item_cash1", m_header.fieldByName(QStringLiteral("ser_cash1")).value()},
           {"stock_store", field("ser_store")},
           {"item_invtype", field("ser_invtype")}});
    for (qdb::Dataset *ds : {&m_charges, &m_payments, &m_log})
        stamp(*ds, "sn", {{"ser_no", number}});
    // After the renumbering the serials run 1 to count, so the next new part continues from the
    // row count.
    m_partCounter = m_parts.recordCount();
}

// Writes the order's receivable row in stock_m, updating it when a row exists for this number and
// customer and inserting it otherwise.
Result RepairOrder::postReceivable()
{
    const QString number = this->number();
    const QString name = field("ser_name");
    const QString date = field("ser_date");
    auto amount = [this](const char *column) { return m_header.fieldByName(QLatin1String(column)).asDouble(); };
    const Expected<std::vector<QVariantList>> found =
        readRows(m_db,
                 QStringLiteral("select stock_no from stock_m where comp = ? and stock_type = ? and stock_no = ?"
                                " and stock_ip = ?"),
                 {main_comp, kRepairKind, number, field("ser_ip")}, QString());
    if (!found)
        return found.result();
    // The values follow the column order in both statements. The accounting month is the first
    // seven characters of the date text, and ser_total fills both stock_acct and stock_total.
    const QVariantList common{field("ser_ip"),
                              name,
                              date,
                              date.left(7),
                              amount("ser_total"),
                              amount("ser_sum"),
                              amount("ser_text"),
                              amount("ser_total"),
                              amount("ser_re"),
                              amount("ser_ar"),
                              field("ser_store")};
    bool ok = false;
    if (found->empty()) {
        // An insert also fixes the currency, rate and accounting kind in the SQL text. The short
        // name is cut to 4 here but to 8 in the update.
        QVariantList values{main_comp, kRepairKind, number, partyShortName(name, 4)};
        values += common;
        ok = m_db.exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_sname, stock_ip,"
                                      " stock_name, stock_date, stock_acctmon, stock_acct, stock_sum, stock_text,"
                                      " stock_total, stock_re, stock_ar, stock_store, stock_cash, stock_cash1,"
                                      " acct_type, acct_style) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                                      " 'NT$', 1, 'ar', '1')"),
                       values);
    } else {
        QVariantList values{partyShortName(name, 8)};
        values += common;
        values += QVariantList{main_comp, kRepairKind, number};
        ok = m_db.exec(QStringLiteral("update stock_m set stock_sname = ?, stock_ip = ?, stock_name = ?,"
                                      " stock_date = ?, stock_acctmon = ?, stock_acct = ?, stock_sum = ?,"
                                      " stock_text = ?, stock_total = ?, stock_re = ?, stock_ar = ?,"
                                      " stock_store = ?, acct_type = 'ar', acct_style = '1'"
                                      " where comp = ? and stock_type = ? and stock_no = ?"),
                       values);
    }
    return ok ? Result() : Result::refused(m_db.lastError());
}

// Posts every open edit and checks the header, the warehouse and the open amount before anything
// is written. Log rows without a state are dropped, and the saver and save date are stamped.
Expected<NumberClaim> RepairOrder::save()
{
    for (qdb::Dataset *ds : editedDatasets())
        postRow(*ds);
    if (Result header = checkHeader(); !header)
        return header;
    if (!m_parts.isEmpty() && field("ser_store").trimmed().isEmpty())
        return Result::refused(QStringLiteral("倉庫不可以為空!"));
    if (recomputeTotals().open < 0)
        return Result::refused(QStringLiteral("收款金額不得大於未收金額!"));
    dropRows(m_log, "item_state", blank);
    editRow(m_header);
    setField(m_header, "ser_save", main_user_name);
    setField(m_header, "ser_savetime", today());
    postRow(m_header);

    // A record it names gone meanwhile leaves the order as typed.
    bool referenceGone = false;
    // Runs inside the transaction with the number being saved under. It stamps that number on the
    // header and every line, rechecks settlements, holds the stored order and the referenced
    // records, writes the batches in order with the header last, posts the receivable and runs the
    // afterWrite hook.
    auto write = [this, &referenceGone](const QString &number) -> Result {
        editRow(m_header);
        setField(m_header, "ser_no", number);
        postRow(m_header);
        stampLines(number);
        if (Result settled = checkSettledAgain(number); !settled)
            return settled;
        // With its receivable held, as a settlement holds it first, a stored
        // order is decided on as shown; the settlements were read again.
        if (!m_new)
            if (Result held = holdShown(number, QStringLiteral("已審核不可以存檔!"), Settled::ReadAgain); !held)
                return held;
        if (Result held = holdReferences(number); !held) {
            referenceGone = true;
            return held;
        }
        QString error;
        if (!qdb::updateBatches(m_db, {&m_charges, &m_parts, &m_log, &m_payments, &m_header}, &error))
            return Result::refused(error);
        if (Result posted = postReceivable(); !posted)
            return posted;
        return afterWrite ? afterWrite() : Result();
    };
    NumberClaim claim{number(), numberStem(main_no_prefix, field("ser_date"))};
    // A new order is written through saveNumbered, which may hand write a different number than
    // the one proposed; the claim it returns replaces the proposed one.
    if (m_new) {
        Expected<NumberClaim> saved = saveNumbered(m_db, orderNumbers(main_comp), claim.number, claim.stem, write);
        if (!saved)
            return saved;
        claim = *saved;
    } else {
        // A stored order keeps its number. Its write runs in a plain transaction that is rolled
        // back on any failure.
        qdb::Transaction transaction(m_db);
        Result written = write(claim.number);
        if (written && !transaction.commit())
            written = Result::refused(m_db.lastError());
        if (!written) {
            transaction.rollback();
            if (!referenceGone)
                showStoredIfShownNoMore(written, claim.number);
            return written;
        }
    }
    // Batches are accepted only after a commit, so a failed save keeps its cached changes for
    // another try.
    for (qdb::Dataset *ds : editedDatasets())
        ds->acceptBatch();
    // Reads the order back under the number it was saved as.
    if (Result reread = openOrder(claim.number); !reread)
        return reread;
    return claim;
}

// The products of the parts, the customer and the warehouse the save writes
// into its parts and receivable (what a product's, party's or warehouse's
// delete counts), held against their delete till the save commits: a delete
// deciding meanwhile waits for the save and then sees it; one decided before
// refuses the save. What the stored order names already is counted by a
// delete: neither held nor asked for. The walk-in customer is no party row;
// an empty warehouse names none.
Result RepairOrder::holdReferences(const QString &number)
{
    // The keys are every part's product, the customer and the warehouse. A product on several
    // parts is listed once per part.
    std::vector<Referenced> references{{QStringLiteral("item"), QStringLiteral("item_no"), {}},
                                       {QStringLiteral("custom"), QStringLiteral("cus_no"), {}},
                                       {QStringLiteral("store"), QStringLiteral("store_no"), {}}};
    for (int row = 1; row <= m_parts.recordCount(); ++row)
        references[0].keys << m_parts.valueAt(row, QStringLiteral("item_no")).toString();
    references[1].keys << field("ser_ip");
    references[2].keys << field("ser_store");
    // For a stored order, each query lists what its stored receivable document already names.
    if (!m_new) {
        const QString where = QStringLiteral(" where comp = ? and stock_type = ? and stock_no = ?");
        references[0].named = QStringLiteral("select item_no k from stock_item") + where;
        references[1].named = QStringLiteral("select stock_ip k from stock_m") + where;
        references[2].named = QStringLiteral("select stock_store k from stock_m") + where;
        for (Referenced &reference : references)
            reference.namedValues = {main_comp, kRepairKind, number};
    }
    Expected<std::vector<QStringList>> missing = holdReferenced(m_db, main_comp, references);
    if (!missing)
        return missing.result();
    (*missing)[1].removeAll(kWalkInNumber);
    return refuseGone(*missing);
}

// A settlement may have paid the order's receivable since it was opened:
// with its document held, the settled amounts are read again and the
// payments typed must still fit in what is open.
Result RepairOrder::checkSettledAgain(const QString &number)
{
    // With no receivable row for this order nothing is checked.
    const auto held = holdReceivable(number);
    if (!held)
        return held.result();
    if (!*held)
        return {};
    // Settlements are read again while the receivable is held, and the totals are recomputed with
    // them.
    if (Result opened = reopenRows(m_settled,
                                   QStringLiteral("select * from acct_stock where comp = ? and stock_no = ? "
                                                  "and stock_type = '維修' order by acct_date, acct_no"),
                                   {main_comp, number});
        !opened)
        return opened;
    const RepairTotals totals = recomputeTotals();
    // The recompute may have edited the header, so that edit is posted before the batches are
    // written.
    postRow(m_header);
    if (totals.open >= 0)
        return {};
    double settled = 0;
    for (int row = 1; row <= m_settled.recordCount(); ++row)
        settled += storedNumber(m_settled.valueAt(row, QStringLiteral("stock_re")));
    // The message gives the settled sum and what is left of the total once it is taken off.
    return Result::refused(QStringLiteral("收款金額不得大於未收金額!\n沖帳已收 %1，未收金額只剩 %2。")
                               .arg(fmtText(main_amt_fmt, settled), fmtText(main_amt_fmt, totals.total - settled)));
}

// The order's receivable held till the transaction ends; false when it has none.
Expected<bool> RepairOrder::holdReceivable(const QString &number)
{
    // Reads the receivable row with a hold that lasts until the transaction ends, under the given
    // failure message.
    const auto held = readHeldRows(
        m_db, QStringLiteral("select stock_no from stock_m where comp = ? and stock_type = ? and stock_no = ?"),
        {main_comp, kRepairKind, number}, QStringLiteral("帳款讀取失敗"));
    if (!held)
        return held.result();
    return !held->empty();
}

// An order can be removed only when it is saved, has no payments or settlements shown, and has no
// part serial records.
Result RepairOrder::checkRemovable() const
{
    if (m_new)
        return Result::refused(QStringLiteral("請先存檔!"));
    if ((m_payments.isActive() && !m_payments.isEmpty()) || (m_settled.isActive() && !m_settled.isEmpty()))
        return Result::refused(QStringLiteral("已有收款紀錄不可刪除!"));
    const Expected<std::vector<QVariantList>> serials = readRows(
        m_db, QStringLiteral("select item_sn from stock_itemsn where stock_no = ? and stock_type = ? and comp = ?"),
        {number(), kRepairKind, main_comp}, QString());
    if (!serials)
        return serials.result();
    if (!serials->empty())
        return Result::refused(QStringLiteral("零件序號資料不為空無法刪除!"));
    return {};
}

Result RepairOrder::remove()
{
    if (Result removable = checkRemovable(); !removable)
        return removable;
    const QString number = this->number();
    {
        qdb::Transaction transaction(m_db);
        // The guards above decided on the order shown, settlements included;
        // its receivable is held first, as a settlement holds it.
        Result held = holdReceivable(number).result();
        if (held)
            held = holdShown(number, QStringLiteral("已審核不可以刪除!"), Settled::AsShown);
        if (!held) {
            transaction.rollback();
            showStoredIfShownNoMore(held, number);
            return held;
        }
        const QVariantList order{main_comp, number};
        const QVariantList document{main_comp, kRepairKind, number};
        // The part lines are deleted first, then the service lines, the receivable, and the header
        // last. After the first failure the remaining statements are skipped.
        const std::pair<QString, const QVariantList *> statements[] = {
            {QStringLiteral("delete from stock_item where comp = ? and stock_type = ? and stock_no = ?"), &document},
            {QStringLiteral("delete from service_item where comp = ? and ser_no = ?"), &order},
            {QStringLiteral("delete from service_his where comp = ? and ser_no = ?"), &order},
            {QStringLiteral("delete from service_ar where comp = ? and ser_no = ?"), &order},
            {QStringLiteral("delete from stock_m where comp = ? and stock_type = ? and stock_no = ?"), &document},
            {QStringLiteral("delete from service_m where comp = ? and ser_no = ?"), &order},
        };
        Result removed;
        for (const auto &[sql, values] : statements)
            if (removed && !m_db.exec(sql, *values))
                removed = Result::refused(m_db.lastError());
        if (removed && afterWrite)
            removed = afterWrite();
        if (removed && !transaction.commit())
            removed = Result::refused(m_db.lastError());
        if (!removed) {
            // Pending changes are dropped: the stored order is what stays.
            transaction.rollback();
            static_cast<void>(openStoredOrBefore(number));
            return removed;
        }
    }
    // The deleted number is gone, so this opens the nearest order below it, or the latest when
    // none is below.
    return openStoredOrBefore(number);
}

// Inside a write's transaction: the stored order held and decided on as the
// window showed it (another clerk's save, review, payment or delete
// meanwhile); with `settled`, also the settlements shown.
Result RepairOrder::holdShown(const QString &number, const QString &approvedRefusal, Settled settled) const
{
    // Names the stored row, how its review mark is read, and the refusal used when it is reviewed.
    // An empty refusal is what review passes.
    const ShownRecord record{{QStringLiteral("service_m"), main_comp, number},
                             QStringLiteral("select ser_lock from service_m where comp = ? and ser_no = ?"),
                             {main_comp, number},
                             approvedRefusal};
    // Each list is compared through its own query and parameters, so the check reads the same rows
    // the window shows.
    const auto own = [](const qdb::Dataset &rows) { return ShownList{&rows, rows.sql(), rows.params()}; };
    if (settled == Settled::AsShown)
        return holdAsShown(m_db, record,
                           {own(m_header), own(m_charges), own(m_parts), own(m_log), own(m_payments), own(m_settled)});
    // A save has just read the settlements again, so only the other lists are compared as shown.
    return holdAsShown(m_db, record, {own(m_header), own(m_charges), own(m_parts), own(m_log), own(m_payments)});
}

// After a refusal because the order is no longer as shown: its edits are
// dropped and it is shown as stored (gone: the one before it).
void RepairOrder::showStoredIfShownNoMore(const Result &refusal, const QString &number)
{
    // Other refusals keep the order and its edits as they are.
    if (refusedAsShownNoMore(refusal))
        static_cast<void>(openStoredOrBefore(number));
}

// The stored order of that number; gone: the one before it (none: the
// latest, or a new one).
Result RepairOrder::openStoredOrBefore(const QString &number)
{
    // Finds the number itself when it is stored, or else the closest lower number.
    const Expected<std::vector<QVariantList>> stored = readRows(
        m_db,
        QStringLiteral("select ser_no from service_m where comp = ? and ser_no <= ? order by ser_no desc limit 1"),
        {main_comp, number}, QString());
    if (!stored)
        return stored.result();
    if (stored->empty())
        return openLatest();
    return openOrder(stored->front().value(0).toString());
}

// ---------------------------------------------------------------- lines

void RepairOrder::addCharge(const QString &category, const QString &item)
{
    // The category is set before the item, because the item's change hook looks its amount up
    // under the row's category.
    postRow(m_charges);
    m_charges.append();
    setField(m_charges, "item_cat", category);
    setField(m_charges, "item_name", item);
    postRow(m_charges);
}

// A refused product cancels the appended row. A stock warning is still returned together with the
// posted row.
Notice RepairOrder::addPart(const QString &itemNo)
{
    postRow(m_parts);
    m_parts.append();
    Notice notice = fillPart(itemNo);
    if (notice.refused()) {
        m_parts.cancel();
        return notice;
    }
    postRow(m_parts);
    return notice;
}

Notice RepairOrder::typePartProduct(const QString &text)
{
    return fillPart(text);
}

// Fills the current part row from the product and returns any refusal or stock warning.
Notice RepairOrder::fillPart(const QString &itemNo)
{
    const Expected<ProductLookup> product = readProduct(m_db, main_comp, itemNo);
    if (!product)
        return Notice::refusal(product.message());
    if (!product->found)
        return unknownProductNotice();
    // The product's prices are divided by the order rate. For example, a base price of 300 at rate
    // 30 gives a list price and price of 10.
    const double rate = m_header.fieldByName(QStringLiteral("ser_cash1")).asDouble();
    if (Notice bad = checkRate(rate); bad.refused())
        return bad;
    const LineRules rules = partRules();
    LineValues line = readLine(m_parts);
    line.item_no = itemNo;
    line.item_name = product->row.item_name;
    line.item_ps = product->row.item_ps;
    line.stock_area = emptyText(readBin(m_db, main_comp, itemNo, field("ser_store")).area);
    line.listPrice = product->row.item_p0 / rate;
    line.item_p = product->row.item_p0 / rate;
    line.item_sp = emptyText(QString());
    line.item_sp1 = emptyText(QString());
    line.item_cost = product->row.item_cost;
    (void)withoutAllowance(line, [&rules](LineValues &l) { return typeQuantity(l, rules, QStringLiteral("1")); });
    editRow(m_parts);
    writeLine(m_parts, line);
    return partStockWarning(line);
}

// Runs the rule for the typed column on a copy of the line, writing it back only when the rule
// accepts. Any column other than quantity or price is treated as the discount.
Notice RepairOrder::typePartValue(const char *column, const QString &text)
{
    const LineRules rules = partRules();
    LineValues line = readLine(m_parts);
    const QString name = QLatin1String(column);
    Notice notice = withoutAllowance(line, [&](LineValues &l) {
        if (name == QLatin1String("item_q"))
            return typeQuantity(l, rules, text);
        if (name == QLatin1String("item_p"))
            return typePrice(l, rules, text);
        return typeDiscount(l, rules, text);
    });
    if (notice.refused())
        return notice;
    editRow(m_parts);
    writeLine(m_parts, line);
    return partStockWarning(line);
}

// Lines without a product get no warning. A stored line's own recorded movement is taken off the
// stock on hand, and a failed read of it counts as zero.
Notice RepairOrder::partStockWarning(const LineValues &line)
{
    if (line.item_no.isEmpty())
        return {};
    const QString store = field("ser_store");
    // The line's own stored movement is what it replaces, not stock on hand.
    double stored = 0;
    if (!m_new) {
        const Expected<std::vector<QVariantList>> rows = readRows(
            m_db,
            QStringLiteral("select stock_num from stock_item where comp = ? and stock_type = ? and stock_no = ?"
                           " and stock_sn = ? and item_no = ? and stock_store = ?"),
            {main_comp, kRepairKind, number(), textOf(m_parts, "stock_sn"), line.item_no, store}, QString());
        if (rows)
            for (const QVariantList &row : *rows)
                stored += storedNumber(row.value(0));
    }
    const double onHand = stockOnHand(m_db, main_comp, line.item_no, store) - stored;
    const QString safety = readBin(m_db, main_comp, line.item_no, store).safety;
    return stockWarning(partRules(), line.item_q.value_or(0), line.stock_num, onHand, safety);
}

// Serial records for the same product anywhere on this order block the removal.
Result RepairOrder::removePart()
{
    if (m_parts.isEmpty())
        return {};
    const Expected<std::vector<QVariantList>> serials =
        readRows(m_db,
                 QStringLiteral("select item_sn from stock_itemsn where stock_no = ? and stock_type = ? and comp = ?"
                                " and item_no = ? limit 1"),
                 {number(), kRepairKind, main_comp, textOf(m_parts, "item_no")}, QString());
    if (!serials)
        return serials.result();
    if (!serials->empty())
        return Result::refused(QStringLiteral("序號資料不為空無法刪除!"));
    m_parts.remove();
    // Recomputing also drops blank rows from the lists and refreshes the header amounts.
    recomputeTotals();
    return {};
}

// The new row's values come from the payments' onNewRecord hook.
void RepairOrder::addPayment()
{
    postRow(m_payments);
    m_payments.append();
}

// The new row's values come from the log's onNewRecord hook.
void RepairOrder::addLogEntry()
{
    postRow(m_log);
    m_log.append();
}

// Gathers amounts from every open list, computes the totals, and writes them into the header only
// when one of them differs or is null.
RepairTotals RepairOrder::recomputeTotals()
{
    RepairTotalsInput input;
    input.taxKind = field("ser_invtype");
    input.rateText = field("ser_rate");
    input.defaultRate = main_tax_rate;
    input.amtFmt = main_amt_fmt;
    struct Cleared {
        qdb::Dataset *ds;
        const char *field;
        std::function<bool(const QVariant &)> empty;
        std::vector<double> *values;
        const char *amount;
    };
    // Blank rows are dropped here. A charge needs a category, a part needs a product, and a
    // payment needs a nonzero amount.
    const Cleared lists[] = {
        {&m_charges, "item_cat", blank, &input.charges, "item_p"},
        {&m_parts, "item_no", blank, &input.parts, "item_s"},
        {&m_payments, "ser_num", [](const QVariant &v) { return blank(v) || storedNumber(v) == 0; }, &input.payments,
         "ser_num"},
    };
    for (const Cleared &list : lists) {
        if (!list.ds->isActive())
            continue;
        postRow(*list.ds);
        // After the drop the cursor goes back to the row it was on, or to the last row when that
        // row was the one dropped.
        const qdb::Bookmark at = list.ds->bookmark();
        dropRows(*list.ds, list.field, list.empty);
        *list.values = columnValues(*list.ds, list.amount);
        if (!list.ds->gotoBookmark(at))
            list.ds->last();
    }
    if (m_settled.isActive())
        input.settled = columnValues(m_settled, "stock_re");
    const RepairTotals totals = repairTotals(input);
    // With no header row the totals are returned and nothing is written.
    if (!m_header.isActive() || m_header.isEmpty())
        return totals;
    const std::pair<const char *, double> values[] = {{"ser_sum", totals.net},
                                                      {"ser_text", totals.tax},
                                                      {"ser_total", totals.total},
                                                      {"ser_re", totals.received},
                                                      {"ser_ar", totals.open}};
    // The header is put into edit only when a value really changes, so a recompute alone never
    // leaves pending edits.
    bool changed = false;
    for (const auto &[name, value] : values)
        changed = changed || m_header.fieldByName(QLatin1String(name)).isNull()
                  || m_header.fieldByName(QLatin1String(name)).asDouble() != value;
    if (changed) {
        editRow(m_header);
        for (const auto &[name, value] : values)
            setField(m_header, name, value);
    }
    return totals;
}

QStringList RepairOrder::productColours(const QString &itemNo) const
{
    return productTypes(QStringLiteral("item_type1"), itemNo);
}

QStringList RepairOrder::productSizes(const QString &itemNo) const
{
    return productTypes(QStringLiteral("item_type2"), itemNo);
}

// The table name goes straight into the SQL; the only callers here pass item_type1 or item_type2.
QStringList RepairOrder::productTypes(const QString &table, const QString &itemNo) const
{
    return firstColumn(
        m_db, QStringLiteral("select item_type from ") + table + QStringLiteral(" where item_no = ? and comp = ?"),
        {itemNo, main_comp});
}

} // namespace quelt::repair
