/*
 * Sets up the order fixture. After the session is set up, it logs in to kComp, stores the company,
 * two customers and a supplier, and supplies helpers that open an editor by kind and store
 * one-line documents straight into the database.
 */
#include "orderfixture.h"

#include "common/globals.h"
#include "common/dockind.h"

void OrderTest::SetUp()
{
    // The rest needs the session's database, so a fatal failure in the base setup stops here.
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    logIn(kComp, QStringLiteral("總倉"));

    storeCompany(kComp);
    qtest::Party::customer(QStringLiteral("C001"))
        .name(QStringLiteral("大同"))
        .fullName(QStringLiteral("大同五金行"))
        .phone(QStringLiteral("02-1234"))
        .set(QStringLiteral("cus_tel2"), QStringLiteral("02-5678"))
        .set(QStringLiteral("cus_fax"), QStringLiteral("02-9999"))
        .set(QStringLiteral("cus_moible"), QStringLiteral("0912"))
        .address(QStringLiteral("台北市"))
        .set(QStringLiteral("cus_add1"), QStringLiteral("新北市"))
        .contact(QStringLiteral("王先生"))
        .set(QStringLiteral("cus_inv"), QStringLiteral("12345678"))
        .set(QStringLiteral("cus_title"), QStringLiteral("大同五金"))
        .set(QStringLiteral("cus_sale"), QStringLiteral("測試員"))
        .level(QStringLiteral("2"))
        .tax(QStringLiteral("外加"), 0.1)
        .store(db(), kComp);
    // C002 has an empty level, so prices for it fall back to the list price.
    qtest::Party::customer(QStringLiteral("C002"))
        .name(QStringLiteral("小明"))
        .fullName(QStringLiteral("小明商店"))
        .level(QString())
        .store(db(), kComp);
    qtest::Party::supplier(QStringLiteral("S001"))
        .name(QStringLiteral("永豐"))
        .fullName(QStringLiteral("永豐工業"))
        .tax(QStringLiteral("內含"))
        .store(db(), kComp);
}

std::unique_ptr<OrderWindow> OrderTest::openEditor(const QString &kind)
{
    // The kind is handed over through main_stock_type before the window is created, as the menu
    // does.
    main_stock_type = kind;
    // For a kind that findDocKind does not know, the form name "order" is used.
    const quelt::DocKind *k = quelt::findDocKind(kind);
    return std::unique_ptr<OrderWindow>(
        DocumentEditorWindow::create<OrderWindow>(nullptr, k ? k->formName : QStringLiteral("order")));
}

void OrderTest::storeOrder(const QString &kind, const QString &number, const QString &date, const QString &party,
                           const QString &currency, double rate)
{
    // Each stored document holds one line of 2 × A001 at 50, with a memo built from its number.
    qtest::Document(kind, number)
        .date(date)
        .party(party)
        .currency(currency, rate)
        .set(QStringLiteral("stock_memo1"), QString(QStringLiteral("備註 ") + number))
        .line(qtest::Line(QStringLiteral("A001"), 2, 50).name(QStringLiteral("螺絲")))
        .store(db(), kComp);
}
