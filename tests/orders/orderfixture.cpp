#include "orderfixture.h"

#include "common/globals.h"
#include "common/dockind.h"

void OrderTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    logIn(kComp, QStringLiteral("總倉"));

    storeCompany(kComp);
    exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname, cus_tel1, cus_tel2, "
                        "cus_fax, cus_moible, cus_add, cus_add1, cus_att, cus_inv, cus_title, cus_sale, cus_level, "
                        "cus_rate, cus_text) values (?, 'C', 'C001', '大同', '大同五金行', '02-1234', '02-5678', "
                        "'02-9999', '0912', '台北市', '新北市', '王先生', '12345678', '大同五金', '測試員', '2', "
                        "0.1, '外加')"),
         {kComp});
    exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname, cus_level) "
                        "values (?, 'C', 'C002', '小明', '小明商店', '')"),
         {kComp});
    exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname, cus_rate, cus_text) "
                        "values (?, 'S', 'S001', '永豐', '永豐工業', 0.05, '內含')"),
         {kComp});
}

std::unique_ptr<OrderWindow> OrderTest::openEditor(const QString &kind)
{
    main_stock_type = kind;
    const quelt::DocKind *k = quelt::findDocKind(kind);
    return std::unique_ptr<OrderWindow>(
        DocumentEditorWindow::create<OrderWindow>(nullptr, k ? k->formName : QStringLiteral("order")));
}

void OrderTest::storeOrder(const QString &kind, const QString &number, const QString &date, const QString &party,
                           const QString &currency, double rate)
{
    exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, rec_type, stock_cash, "
                        "stock_cash1, stock_invtype, stock_memo1) values (?, ?, ?, ?, ?, 'O', ?, ?, '免稅', ?)"),
         {kComp, kind, number, date, party, currency, rate, QString(QStringLiteral("備註 ") + number)});
    exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, stock_date, item_no, item_name, "
                        "item_q, item_p, item_s, rec_type) values (?, ?, ?, '001', ?, 'A001', '螺絲', 2, 50, 100, 'O')"),
         {kComp, kind, number, date});
}
