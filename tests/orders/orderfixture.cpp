#include "orderfixture.h"

#include "common/globals.h"
#include "orders/orderkinds.h"
#include "platform/sys/clock.h"

void OrderTest::SetUp()
{
    quelt::resetGlobals();
    qsys::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    m_db = std::make_unique<qtest::TestDatabase>(GetParam());
    m_dm = std::make_unique<Connections>();
    ASSERT_TRUE(m_dm->connectMain(m_db->connectionString())) << m_dm->main.lastError().toStdString();
    main_comp = kComp;
    main_user_no = QStringLiteral("tester");
    main_user_name = QStringLiteral("測試員");
    main_user_store = QStringLiteral("總倉");
    main_no_prefix = QStringLiteral("R");
    main_qty_fmt = QStringLiteral("%.0f");
    main_price_fmt = QStringLiteral("%.2f");
    main_amt_fmt = QStringLiteral("%.0f");
    main_tax_rate = QStringLiteral("0.05");
    main_u_add = main_u_save = main_u_delete = main_u_ptint = main_u_lock = main_u_cost = true;
    script = std::make_unique<qui::MessageScript>();

    exec(QStringLiteral("insert into company (comp_name, comp_cur, comp_K) values (?, 'NT$', 1)"), {kComp});
    exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, 'NT$', 1)"), {kComp});
    exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num) values (?, 'US$', 30)"), {kComp});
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

void OrderTest::TearDown()
{
    script.reset();
    m_dm.reset();
    m_db.reset();
    qsys::clearFixedNow();
    quelt::resetGlobals();
}

void OrderTest::exec(const QString &sql, const QVariantList &values)
{
    ASSERT_TRUE(db().exec(sql, values)) << sql.toStdString() << ": " << db().lastError().toStdString();
}

QVariant OrderTest::scalar(const QString &sql, const QVariantList &values)
{
    return db().scalar(sql, values);
}

std::unique_ptr<OrderWindow> OrderTest::openEditor(const QString &kind)
{
    main_stock_type = kind;
    const quelt::OrderKind *k = quelt::findOrderKind(kind);
    return std::make_unique<OrderWindow>(nullptr, k ? k->formName : QStringLiteral("order"));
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
