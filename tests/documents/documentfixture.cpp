#include "documentfixture.h"

#include "common/globals.h"
#include "master/partypicker.h"
#include "support/pickerinput.h"

void DocumentTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    logInToTrade(kComp, kStore);

    storeCompany(kComp);
    exec(QStringLiteral("insert into store (comp, store_no) values (?, ?)"), {kComp, kStore});
    const char *products[][5] = {{"A001", "螺絲", "100", "90", "10"}, {"A002", "螺帽", "50", "45", "20"},
                                 {"A003", "墊片", "8", "7", "2"}};
    for (const auto &p : products)
        exec(QStringLiteral("insert into item (comp, item_no, item_name, item_ps, item_p0, item_p2, item_cost, "
                            "item_open) values (?, ?, ?, '個', ?, ?, ?, 'Y')"),
             {kComp, QString::fromUtf8(p[0]), QString::fromUtf8(p[1]), QString::fromUtf8(p[2]).toDouble(),
              QString::fromUtf8(p[3]).toDouble(), QString::fromUtf8(p[4]).toDouble()});
    exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname, cus_tel1, cus_add, "
                        "cus_level, cus_rate, cus_text) values (?, 'C', 'C001', '大同', '大同五金行', '02-1234', "
                        "'台北市', '2', 0.05, '外加')"),
         {kComp});
    exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname, cus_level, cus_rate, "
                        "cus_text) values (?, 'C', 'C002', '小明', '小明商店', '', 0.05, '')"),
         {kComp});
    exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname, cus_rate) "
                        "values (?, 'S', 'S001', '永豐', '永豐工業', 0.05)"),
         {kComp});
}

std::unique_ptr<TradeDocumentWindow> DocumentTest::openEditor(const QString &kind)
{
    main_stock_type = kind;
    const quelt::DocKind *k = quelt::findDocKind(kind);
    return std::unique_ptr<TradeDocumentWindow>(
        DocumentEditorWindow::create<TradeDocumentWindow>(nullptr, k ? k->formName : QStringLiteral("stock")));
}

void DocumentTest::pickProducts(TradeDocumentWindow &w, const std::vector<int> &rows)
{
    qtest::chooseProducts(*script, w.pickProductsButton(), rows);
}

void DocumentTest::pickParty(TradeDocumentWindow &w, int row)
{
    script->onModal([row](QDialog &d) {
        auto &picker = static_cast<PartyPicker &>(d);
        picker.resultList().setRecNo(row);
        picker.choose();
        return 0;
    });
    w.partySearchButton()->click();
}

bool DocumentTest::typeLine(TradeDocumentWindow &w, const char *column, const QString &text)
{
    qdb::Dataset &lines = w.lines();
    if (!lines.isEditing())
        lines.edit();
    const bool ok = lines.fieldByName(QLatin1String(column)).setText(text);
    return lines.post() && ok;
}

double DocumentTest::onHand(const QString &item)
{
    return db().scalar(QStringLiteral("select coalesce(sum(stock_num), 0) from stock_item where comp = ? and item_no = ?"),
                       {kComp, item}).toDouble();
}

double DocumentTest::productCost(const QString &item)
{
    return db().scalar(QStringLiteral("select item_cost from item where comp = ? and item_no = ?"), {kComp, item})
        .toDouble();
}

void DocumentTest::storeDocument(const QString &kind, const QString &number, const QString &date,
                                 const QString &item, double quantity, double price, int qtySign)
{
    exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, stock_store, "
                        "rec_type, stock_cash1) values (?, ?, ?, ?, 'S001', ?, 'S', 1)"),
         {kComp, kind, number, date, kStore});
    exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, item_no, item_q, "
                        "item_p, item_cost, stock_num, stock_store, rec_type) values (?, ?, ?, '001', ?, ?, ?, ?, ?, ?, ?, 'S')"),
         {kComp, kind, number, date, item, quantity, price, price, quantity * qtySign, kStore});
}
