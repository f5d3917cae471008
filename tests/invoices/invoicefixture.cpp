/*
 * Prepares each invoice test's session and writes the rows the tests start from. SetUp picks the
 * scratch settings file before the base session starts, then sets the company, user, layout path,
 * whole-number masks and formats and the four rights; TearDown undoes these steps in reverse
 * order. document() builds one fixed single-line document and storeDocument() writes it.
 * storeRoll() and rollState() write and read inv_set rows directly, and an empty company means the
 * test company.
 */
#include "invoicefixture.h"

#include <QDir>

#include "common/globals.h"
#include "platform/sys/settings.h"

void InvoiceTest::SetUp()
{
    qsys::useSettingsFile(QDir(qtest::tempDir()).filePath(QStringLiteral("settings.ini")));
    // A fatal failure in the base setup ends SetUp here, so the globals below are only set on a
    // working session.
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    main_comp = kComp;
    main_user_no = QStringLiteral("tester");
    main_app_path = QStringLiteral(QUELT_SOURCE_DIR);
    main_qty_mask = main_price_mask = main_amt_mask = QStringLiteral("#,##0");
    // Quantities, prices and amounts all show as whole numbers: "%.0f" turns 1050.0 into "1050".
    main_qty_fmt = main_price_fmt = main_amt_fmt = QStringLiteral("%.0f");
    main_u_add = main_u_save = main_u_delete = main_u_ptint = true;
}

void InvoiceTest::TearDown()
{
    SessionTest::TearDown();
    qsys::useSettingsFile(QString());
}

qtest::Document InvoiceTest::document(const QString &kind, const QString &number, const QString &date, double sum,
                                      double total)
{
    qtest::Document document(kind, number);
    // The tax passed on is total minus sum: a sum of 100 with a total of 105 stores a tax of 5.
    document.date(date)
        .party(QStringLiteral("C001"), QStringLiteral("甲公司"))
        .set(QStringLiteral("stock_sname"), QStringLiteral("甲"))
        .set(QStringLiteral("stock_title"), QStringLiteral("甲公司抬頭"))
        .set(QStringLiteral("stock_invname"), QStringLiteral("12345678"))
        .set(QStringLiteral("stock_add1"), QStringLiteral("台北市"))
        .set(QStringLiteral("stock_tel1"), QStringLiteral("02-1111"))
        .tax(QStringLiteral("外加"))
        .line(qtest::Line(QStringLiteral("P1"), 1, sum).name(QStringLiteral("商品一")))
        .totals(sum, total - sum);
    return document;
}

void InvoiceTest::storeDocument(const QString &kind, const QString &number, const QString &date, double sum,
                                double total, const QString &company)
{
    document(kind, number, date, sum, total).store(db(), company.isEmpty() ? kComp : company);
}

void InvoiceTest::storeRoll(const QStringList &numbers, const QString &year, const QString &period, const QString &kind,
                            const QString &company)
{
    for (const QString &n : numbers)
        exec(QStringLiteral("insert into inv_set (comp, inv_type, inv_year, inv_mon, inv_no, inv_memo) "
                            "values (?, ?, ?, ?, ?, '未使用')"),
             {company.isEmpty() ? kComp : company, kind, year, period, n});
}

QString InvoiceTest::rollState(const QString &number, const QString &kind)
{
    // Year and period are not filtered, so the number and kind must name a single row of the test
    // company.
    return scalar(QStringLiteral("select inv_memo from inv_set where comp = ? and inv_type = ? and inv_no = ?"),
                  {kComp, kind, number})
        .toString();
}
