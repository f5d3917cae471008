/*
 * Prepares the lookup tests' session and writes rows straight into the database. SetUp empties the
 * lookups' hand-over globals, starts the base session, and then sets the company, the user and the
 * quantity and price masks. TearDown runs the base teardown and then empties the globals again.
 * storeLine adds one line to a document, taking the next line number from the lines already
 * stored, and writes the header only when the document has none. storeSerial gives each serial of
 * a product on a document the next two-digit sn.
 */
#include "lookupfixture.h"

#include "common/globals.h"
#include "lookups/batchpicker.h"
#include "lookups/linehistorydialog.h"
#include "lookups/serialentrydialog.h"
#include "lookups/serialhistorydialog.h"
#include "lookups/serialpicker.h"
#include "platform/db/dataset.h"

namespace {

/// The lookups' own hand-over values start and end empty.
void resetLookupGlobals()
{
    // Only the globals named here are cleared; any other global keeps its value from one test to
    // the next.
    for (QString *s : {&showitem_stock_type, &checkstock2_ok, &checkstock3_ok, &checkitemsn_item_q,
                       &checkitemsn_stock_date, &checkitemsn_stock_store, &sh_itemsn_item_no, &sh_itemsn_item_sn})
        s->clear();
}

} // namespace

void LookupTest::SetUp()
{
    // Cleared before the base SetUp, so no value left by an earlier test is visible while the
    // session starts.
    resetLookupGlobals();
    // A fatal failure in the base SetUp returns here, so the session globals below are then left
    // unset.
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    main_comp = kComp;
    main_user_no = QStringLiteral("tester");
    main_qty_mask = QStringLiteral("0");
    main_price_mask = QStringLiteral("0.00");
}

void LookupTest::TearDown()
{
    // The globals are emptied only after the base teardown has run.
    SessionTest::TearDown();
    resetLookupGlobals();
}

void LookupTest::storeLine(const StoredLine &line)
{
    // An empty comp in the line stands for the test company.
    const QString comp = line.comp.isEmpty() ? kComp : line.comp;
    const QVariantList key{comp, line.kind, line.number};
    // The lines already stored for this company, kind and number give the new line's number: with
    // two stored, firstLine(3).
    const int stored = count(QStringLiteral("select count(*) from stock_item where comp = ? and stock_type = ? "
                                            "and stock_no = ?"),
                             key);
    // The movement is quantity times sign, so quantity 2 with sign -1 stores stock_num -2.
    qtest::Document document(line.kind, line.number);
    document.date(line.date)
        .party(line.party, QStringLiteral("客戶") + line.party)
        .warehouse(line.store)
        .set(QStringLiteral("rec_type"), line.recType)
        .firstLine(stored + 1)
        .line(qtest::Line(line.item, line.quantity, line.price)
                  .listPrice(line.price)
                  .colour(line.colour)
                  .size(line.size)
                  .batch(line.batch)
                  .cost(line.cost)
                  .movement(line.quantity * line.sign)
                  .source(line.sourceKind, line.sourceNo));
    // The first line of a document writes the header (stock_m) with it; later lines write only
    // their lines and keep that header.
    if (count(QStringLiteral("select count(*) from stock_m where comp = ? and stock_type = ? and stock_no = ?"), key)
        == 0)
        document.store(db(), comp);
    else
        document.storeLines(db(), comp);
}

void LookupTest::storeSerial(const QString &kind, const QString &number, const QString &serial, double movement,
                             const QString &date, const QString &store, const QString &item)
{
    // The count is taken per company, kind, number and product, so every product on a document is
    // numbered from "01" on its own.
    const int sn = count(QStringLiteral("select count(*) from stock_itemsn where comp = ? and stock_type = ? "
                                        "and stock_no = ? and item_no = ?"),
                         {kComp, kind, number, item});
    // stock_q is always 1 and the in-date is the movement date; sn is the count plus one, padded
    // to two digits: a count of 0 gives "01", 9 gives "10".
    exec(QStringLiteral("insert into stock_itemsn (comp, item_no, sn, item_sn, stock_type, stock_no, stock_date, "
                        "stock_num, stock_q, stock_store, stock_indate) values (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
         {kComp, item, QStringLiteral("%1").arg(sn + 1, 2, 10, QLatin1Char('0')), serial, kind, number, date, movement,
          store, date});
}
