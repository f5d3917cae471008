/*
 * Fixture for document-editor tests: SetUp logs into trade for kComp and kStore, then seeds the
 * company, the warehouse, three products, two customers and a supplier. The helpers open an editor
 * by document kind, drive the product and party pickers through the shared script, type into the
 * line grid, and read stock and cost straight from the database, so tests can check what the
 * editor saved. storeDocument writes a finished single-line document as earlier history.
 */
#include "documentfixture.h"

#include "common/globals.h"
#include "master/partypicker.h"
#include "support/pickerinput.h"
#include "support/typing.h"

void DocumentTest::SetUp()
{
    // A fatal failure in the base SetUp stops here, before seeding a database that may not exist.
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    logInToTrade(kComp, kStore);

    storeCompany(kComp);
    qtest::Warehouse(kStore).store(db(), kComp);
    // number, name, list price, level-2 price, cost
    struct Product {
        const char *number, *name;
        double list, level2, cost;
    } products[] = {{"A001", "螺絲", 100, 90, 10}, {"A002", "螺帽", 50, 45, 20}, {"A003", "墊片", 8, 7, 2}};
    for (const Product &p : products)
        qtest::Product(QString::fromUtf8(p.number))
            .name(QString::fromUtf8(p.name))
            .listPrice(p.list)
            .levelPrice(2, p.level2)
            .cost(p.cost)
            .store(db(), kComp);
    qtest::Party::customer(QStringLiteral("C001"))
        .name(QStringLiteral("大同"))
        .fullName(QStringLiteral("大同五金行"))
        .phone(QStringLiteral("02-1234"))
        .address(QStringLiteral("台北市"))
        .level(QStringLiteral("2"))
        .tax(QStringLiteral("外加"))
        .store(db(), kComp);
    // C002 has neither level nor tax, so it exercises the list-price and no-tax paths.
    qtest::Party::customer(QStringLiteral("C002"))
        .name(QStringLiteral("小明"))
        .fullName(QStringLiteral("小明商店"))
        .level(QString())
        .tax(QString())
        .store(db(), kComp);
    qtest::Party::supplier(QStringLiteral("S001"))
        .name(QStringLiteral("永豐"))
        .fullName(QStringLiteral("永豐工業"))
        .tax(QString())
        .store(db(), kComp);
}

std::unique_ptr<TradeDocumentWindow> DocumentTest::openEditor(const QString &kind)
{
    // The kind is passed through the global main_stock_type, set before the window is created. A
    // kind without a DocKind falls back to the form name "stock", and the caller owns the returned
    // window.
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
    // The handler is queued before the click because the click opens the picker. It selects the
    // given row of results and confirms.
    qtest::onDialog<PartyPicker>(*script, [row](PartyPicker &picker) {
        picker.resultList().setRecNo(row);
        picker.choose();
        return 0;
    });
    w.partySearchButton()->click();
}

bool DocumentTest::typeLine(TradeDocumentWindow &w, const char *column, const QString &text)
{
    return qtest::typeLine(w.lines(), column, text);
}

double DocumentTest::onHand(const QString &item)
{
    // Sums movements of every kind and warehouse for the item. COALESCE makes an item without
    // lines read as 0.
    return db()
        .scalar(QStringLiteral("select coalesce(sum(stock_num), 0) from stock_item where comp = ? and item_no = ?"),
                {kComp, item})
        .toDouble();
}

double DocumentTest::productCost(const QString &item)
{
    return db()
        .scalar(QStringLiteral("select item_cost from item where comp = ? and item_no = ?"), {kComp, item})
        .toDouble();
}

void DocumentTest::storeDocument(const QString &kind, const QString &number, const QString &date, const QString &item,
                                 double quantity, double price, int qtySign)
{
    // Always party S001 and warehouse kStore, with cost equal to price. qtySign sets the
    // movement's direction, e.g. quantity 5 with qtySign −1 moves −5.
    qtest::Document(kind, number)
        .date(date)
        .party(QStringLiteral("S001"))
        .warehouse(kStore)
        .line(qtest::Line(item, quantity, price).cost(price).movement(quantity * qtySign))
        .store(db(), kComp);
}
