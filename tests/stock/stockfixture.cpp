#include "stockfixture.h"

#include "common/globals.h"
#include "documents/documenteditorwindow.h"
#include "support/pickerinput.h"

void StockTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    logInToTrade(kComp, kStore);
    storeCompany(kComp);
    qtest::Warehouse(kStore).store(db(), kComp);
    qtest::Warehouse(kShop).store(db(), kComp);
    qtest::Product(QStringLiteral("A001")).name(QStringLiteral("螺絲")).cost(10).store(db(), kComp);
    qtest::Product(QStringLiteral("A002")).name(QStringLiteral("螺帽")).cost(20).store(db(), kComp);
    qtest::Product(QStringLiteral("A003")).name(QStringLiteral("墊片")).cost(2).store(db(), kComp);
}

void StockTest::pickProducts(DocumentEditorWindow &w, const std::vector<int> &rows)
{
    qtest::chooseProducts(*script, w.pickProductsButton(), rows);
}

bool StockTest::typeLine(DocumentEditorWindow &w, const char *column, const QString &text)
{
    qdb::Dataset &lines = w.lines();
    if (!lines.isEditing())
        lines.edit();
    const bool ok = lines.fieldByName(QLatin1String(column)).setText(text);
    return lines.post() && ok;
}

double StockTest::onHand(const char *item, const QString &store)
{
    return scalar(QStringLiteral("select coalesce(sum(stock_num), 0) from stock_item where item_no = ? and stock_store = ?"),
                  {QString::fromUtf8(item), store})
        .toDouble();
}
