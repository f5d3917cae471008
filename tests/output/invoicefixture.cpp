/*
 * Test fixture for invoice output: it points the settings at a file in the temp folder before the
 * session starts and detaches it after the session ends, and sets the company, user, formats and
 * permissions the invoice code reads from globals. storeDocument writes a customer document with
 * one line, storeRoll writes invoice numbers in their initial state, and rollState reads back the
 * state of one number.
 */
#include "invoicefixture.h"

#include <QDir>

#include "common/globals.h"
#include "platform/sys/settings.h"

void InvoiceTest::SetUp()
{
    // The settings file is chosen before SessionTest::SetUp, so everything the session stores in
    // settings goes to the temp file.
    qsys::useSettingsFile(QDir(qtest::tempDir()).filePath(QStringLiteral("settings.ini")));
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    main_comp = kComp;
    main_user_no = QStringLiteral("tester");
    main_app_path = QStringLiteral(QUELT_SOURCE_DIR);
    main_qty_mask = main_price_mask = main_amt_mask = QStringLiteral("#,##0");
    main_qty_fmt = main_price_fmt = main_amt_fmt = QStringLiteral("%.0f");
    main_u_add = main_u_save = main_u_delete = main_u_ptint = true;
}

void InvoiceTest::TearDown()
{
    SessionTest::TearDown();
    // Detached only after the session is torn down, which may still touch settings.
    qsys::useSettingsFile(QString());
}

void InvoiceTest::storeDocument(const QString &kind, const QString &number, const QString &date, double sum,
                                double total, const QString &company)
{
    const QString comp = company.isEmpty() ? kComp : company;
    // stock_text gets total minus sum, the tax: a sum of 100 and a total of 105 store 5.
    exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date, stock_ip, stock_name, "
                        "stock_sname, stock_title, stock_invname, stock_add1, stock_tel1, stock_invtype, "
                        "stock_sum, stock_text, stock_total, stock_cash1) "
                        "values (?, ?, ?, ?, 'C001', '甲公司', '甲', '甲公司抬頭', '12345678', '台北市', "
                        "'02-1111', '外加', ?, ?, ?, 1)"),
         {comp, kind, number, date, sum, total - sum, total});
    // One line numbered '001' with quantity 1, whose price and amount both equal the document's
    // sum.
    exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, item_no, item_name, item_q, "
                        "item_p, item_s) values (?, ?, ?, '001', 'P1', '商品一', 1, ?, ?)"),
         {comp, kind, number, sum, sum});
}

void InvoiceTest::storeRoll(const QStringList &numbers, const QString &year, const QString &period,
                            const QString &kind, const QString &company)
{
    // One row per number, each starting with the memo '未使用'; an empty company means kComp.
    for (const QString &n : numbers)
        exec(QStringLiteral("insert into inv_set (comp, inv_type, inv_year, inv_mon, inv_no, inv_memo) "
                            "values (?, ?, ?, ?, ?, '未使用')"),
             {company.isEmpty() ? kComp : company, kind, year, period, n});
}

QString InvoiceTest::rollState(const QString &number, const QString &kind)
{
    // Always looks in kComp; a number with no row reads as an empty string.
    return scalar(QStringLiteral("select inv_memo from inv_set where comp = ? and inv_type = ? and inv_no = ?"),
                  {kComp, kind, number})
        .toString();
}
