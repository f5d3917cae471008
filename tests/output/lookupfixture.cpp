/*
 * Base fixture for lookup dialog tests: it clears the global strings the lookups hand values
 * through, both before the session starts and after it ends, and sets the company, user and masks.
 * storeLine writes a document header the first time a company, kind and number is seen and then
 * appends numbered lines to it; storeSerial appends serial-number rows per document and product.
 */
#include "lookupfixture.h"

#include "common/globals.h"
#include "output/batchpicker.h"
#include "output/linehistorydialog.h"
#include "output/serialentrydialog.h"
#include "output/serialhistorydialog.h"
#include "output/serialpicker.h"
#include "platform/db/dataset.h"

namespace {

/// The lookups' own hand-over values start and end empty.
void resetLookupGlobals()
{
    // Cleared in both SetUp and TearDown, so a value one test leaves cannot reach the next.
    for (QString *s : {&showitem_stock_type, &checkstock2_ok, &checkstock3_ok, &checkitemsn_item_q,
                       &checkitemsn_stock_date, &checkitemsn_stock_store, &sh_itemsn_item_no, &sh_itemsn_item_sn})
        s->clear();
}

} // namespace

void LookupTest::SetUp()
{
    resetLookupGlobals();
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    main_comp = kComp;
    main_user_no = QStringLiteral("tester");
    main_qty_mask = QStringLiteral("0");
    main_price_mask = QStringLiteral("0.00");
}

void LookupTest::TearDown()
{
    SessionTest::TearDown();
    resetLookupGlobals();
}

void LookupTest::storeLine(const StoredLine &line)
{
    // Empty texts are stored as '' the way the editors store them, never null.
    StoredLine l = line;
    for (QString *text : {&l.colour, &l.size, &l.sourceKind, &l.sourceNo, &l.batch})
        if (text->isNull())
            *text = QStringLiteral("");
    const QString comp = l.comp.isEmpty() ? kComp : l.comp;
    // The header is inserted only when missing, so its date, party, store and record type come
    // from the first line stored for that document.
    if (count(QStringLiteral("select count(*) from stock_m where comp = ? and stock_type = ? and stock_no = ?"),
              {comp, l.kind, l.number})
        == 0) {
        exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, stock_name, "
                            "stock_store, stock_cash, stock_cash1, rec_type) values (?, ?, ?, ?, ?, ?, ?, 'NT$', 1, ?)"),
             {comp, l.kind, l.number, l.date, l.party, QString(QStringLiteral("客戶") + l.party), l.store, l.recType});
    }
    // The next line number is one past the lines already stored: with two lines stored, the new
    // one gets "003".
    const int sn = count(QStringLiteral("select count(*) from stock_item where comp = ? and stock_type = ? and stock_no = ?"),
                         {comp, l.kind, l.number});
    // stock_num is quantity times sign, so a quantity of 5 with sign -1 stores -5; item_dis is
    // always 100.
    exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, rec_type, stock_date, stock_ip, "
                        "stock_store, item_no, item_sp, item_sp1, item_part, item_q, item_dis, item_p, item_cost, "
                        "stock_num, srec_type, srec_no) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 100, ?, ?, ?, ?, ?)"),
         {comp, l.kind, l.number, QStringLiteral("%1").arg(sn + 1, 3, 10, QLatin1Char('0')), l.recType, l.date, l.party,
          l.store, l.item, l.colour, l.size, l.batch, l.quantity, l.price, l.cost, l.quantity * l.sign, l.sourceKind,
          l.sourceNo});
}

void LookupTest::storeSerial(const QString &kind, const QString &number, const QString &serial, double movement,
                             const QString &date, const QString &store, const QString &item)
{
    // Serial rows are numbered per document and product in two digits, "01" first; stock_q is
    // always 1 and the entry date equals the movement date.
    const int sn = count(QStringLiteral("select count(*) from stock_itemsn where comp = ? and stock_type = ? "
                                        "and stock_no = ? and item_no = ?"),
                         {kComp, kind, number, item});
    exec(QStringLiteral("insert into stock_itemsn (comp, item_no, sn, item_sn, stock_type, stock_no, stock_date, "
                        "stock_num, stock_q, stock_store, stock_indate) values (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
         {kComp, item, QStringLiteral("%1").arg(sn + 1, 2, 10, QLatin1Char('0')), serial, kind, number, date, movement,
          store, date});
}
