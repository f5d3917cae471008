/*
 * Provides the shared setup for report tests and small helpers to run a definition and read back
 * its rows or scratch tables. SetUp logs in, fixes the number masks, points the application path
 * at a temporary directory holding the layouts, captures document opening and printing, and seeds
 * one company's warehouses, products, stock and stock lines. run keeps the dataset it fills in
 * m_rows, which shownRows reads and TearDown releases. storeLine writes one stock line; scratch
 * and storeScratch read and write a scratch table under the current account and host.
 */
#include "reportfixture.h"

#include <QDir>
#include <QFile>
#include <QPrinter>

#include "common/globals.h"
#include "common/linerules.h"
#include "platform/db/dataset.h"
#include "platform/report/export.h"
#include "shell/systools.h"
#include "support/printtopdf.h"

void ReportTest::SetUp()
{
    // Cleared before the base setup so hooks left by an earlier test cannot act during login.
    quelt::resetSysToolHooks();
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    logIn(kReportComp, QStringLiteral("總倉"));
    main_user_computer = QString();
    // Fixed masks keep printed and exported numbers predictable whatever the session would load.
    main_qty_mask = QStringLiteral("0");
    main_price_mask = QStringLiteral("#,##0.00");
    main_amt_mask = QStringLiteral("#,##0");

    // A temporary application path; the layouts go under rep there, so no test touches the real
    // one.
    main_app_path = qtest::tempDir();
    QDir app(main_app_path);
    ASSERT_TRUE(app.mkpath(QStringLiteral("rep")));
    ASSERT_TRUE(qtest::copyLayouts({"list1.frf", "list2.frf", "list2_1.frf"}));
    // Records each path in opened instead of launching it, and reports success so the caller goes
    // on.
    quelt::sysToolHooks().openDocument = [this](const QString &path) {
        opened << path;
        return true;
    };
    // Printing is sent to this PDF so tests can read the printed text.
    printedPdf = app.filePath(QStringLiteral("printed.pdf"));
    qtest::printToPdf(printedPdf);

    // The company title is the letterhead text report tests look for.
    ASSERT_TRUE(qtest::Company(kReportComp).title(QStringLiteral("測試股份有限公司")).store(db()));
    ASSERT_TRUE(qtest::Warehouse(QStringLiteral("總倉")).store(db(), kReportComp));
    ASSERT_TRUE(qtest::Warehouse(QStringLiteral("分倉")).store(db(), kReportComp));
    ASSERT_TRUE(qtest::Product(QStringLiteral("A001"))
                    .name(QStringLiteral("螺絲"))
                    .unit(QStringLiteral("個"))
                    .category(QStringLiteral("五金"))
                    .cost(12.5)
                    .store(db(), kReportComp));
    ASSERT_TRUE(qtest::Product(QStringLiteral("A002"))
                    .name(QStringLiteral("螺帽"))
                    .unit(QStringLiteral("個"))
                    .cost(3)
                    .store(db(), kReportComp));
    ASSERT_TRUE(qtest::Product(QStringLiteral("0070")).name(QStringLiteral("墊片")).store(db(), kReportComp));
    ASSERT_TRUE(qtest::Product(QStringLiteral("B001")).name(QStringLiteral("大,小")).store(db(), kReportComp));
    ASSERT_TRUE(qtest::Product(QStringLiteral("C001")).name(QStringLiteral("銅線")).store(db(), kReportComp));
    // A001 holds 5 in 總倉 and 2 in 分倉, so per-warehouse and total stock differ.
    exec(QStringLiteral("insert into item_store (comp, item_no, store_no, item_stock) values (?, 'A001', '總倉', 5)"),
         {kReportComp});
    exec(QStringLiteral("insert into item_store (comp, item_no, store_no, item_stock) values (?, 'A001', '分倉', 2)"),
         {kReportComp});

    // Quantities are signed: receipts positive, sales negative. P3 is dated 2024/05/20, later than
    // the other seeded lines, and C001 gets a fractional 0.1.
    storeLine(QStringLiteral("進貨"), QStringLiteral("P1"), QStringLiteral("2024/04/01"), QStringLiteral("A001"), 10,
              QStringLiteral("總倉"), QStringLiteral("A1"));
    storeLine(QStringLiteral("銷貨"), QStringLiteral("S1"), QStringLiteral("2024/05/02"), QStringLiteral("A001"), -3,
              QStringLiteral("總倉"), QStringLiteral("A1"));
    storeLine(QStringLiteral("進貨"), QStringLiteral("P2"), QStringLiteral("2024/05/03"), QStringLiteral("A001"), 2.5,
              QStringLiteral("分倉"), QString(), QStringLiteral("S"), QStringLiteral("紅"), QStringLiteral("M"));
    storeLine(QStringLiteral("銷貨"), QStringLiteral("S2"), QStringLiteral("2024/05/10"), QStringLiteral("A002"), -4,
              QStringLiteral("總倉"));
    storeLine(QStringLiteral("訂購"), QStringLiteral("O1"), QStringLiteral("2024/05/05"), QStringLiteral("A002"), 0,
              QStringLiteral("總倉"), QString(), QStringLiteral("O"));
    storeLine(QStringLiteral("庫存調整"), QStringLiteral("Z1"), QStringLiteral("2024/05/06"), QStringLiteral("B001"), 0,
              QStringLiteral("總倉"));
    storeLine(QStringLiteral("進貨"), QStringLiteral("P3"), QStringLiteral("2024/05/20"), QStringLiteral("A001"), 100,
              QStringLiteral("總倉"));
    storeLine(QStringLiteral("進貨"), QStringLiteral("P4"), QStringLiteral("2024/03/01"), QStringLiteral("0070"), 5,
              QStringLiteral("總倉"));
    storeLine(QStringLiteral("銷貨"), QStringLiteral("S3"), QStringLiteral("2024/03/02"), QStringLiteral("0070"), -5,
              QStringLiteral("總倉"));
    storeLine(QStringLiteral("進貨"), QStringLiteral("P5"), QStringLiteral("2024/02/01"), QStringLiteral("C001"), 0.1,
              QStringLiteral("分倉"));
    // Another company's line is never read.
    exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, rec_type, stock_date, stock_store, "
                        "item_no, stock_num) values ('別家', '進貨', 'X1', 'S', '2024/05/01', '總倉', 'A001', 50)"));
}

void ReportTest::TearDown()
{
    // Released first, since the dataset was built on db(), which the session teardown closes.
    m_rows.reset();
    qrep::setPrintDialogHook(nullptr);
    quelt::resetSysToolHooks();
    main_user_computer = QString();
    SessionTest::TearDown();
}

void ReportTest::storeLine(const QString &kind, const QString &number, const QString &date, const QString &item,
                           double quantity, const QString &store, const QString &area, const QString &recType,
                           const QString &colour, const QString &size)
{
    // item_q stores the magnitude and stock_num the sign: -3 gives 3 and -3. The name is 品 plus
    // the product number, for example 品A001, and the serial is always 01.
    exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, rec_type, stock_date, "
                        "stock_store, stock_area, item_no, item_name, item_sp, item_sp1, item_q, stock_num) "
                        "values (?, ?, ?, '01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         QVariantList{kReportComp, kind, number, recType, date, store, area, item, QString(QStringLiteral("品") + item),
                      colour, size, QVariant(std::abs(quantity)), QVariant(quantity)});
}

quelt::ReportResult ReportTest::run(const quelt::ReportDefinition &definition, const quelt::ReportInput &input)
{
    // A new dataset on every call, so shownRows reflects only the latest run.
    m_rows = std::make_unique<qdb::Dataset>(&db());
    return definition.run(db(), input, *m_rows);
}

QStringList ReportTest::shownRows(const QStringList &fields) const
{
    // An empty list before any run, instead of reading a missing dataset.
    return m_rows ? qtest::rowsOf(*m_rows, fields) : QStringList();
}

QStringList ReportTest::scratch(const QString &table, const QString &key, const QStringList &columns,
                                const QString &account, const QString &host)
{
    QStringList rows;
    // Selects the given columns of rows under this company, account, host and type key. The host
    // goes through emptyText, so a blank host matches the way storeScratch wrote it.
    for (const QVariantList &row :
         db().rows(QStringLiteral("select %1 from %2 where comp = ? and account = ? and login_host = ? and type = ?")
                       .arg(columns.join(u", "), table),
                   {kReportComp, account, quelt::emptyText(host), key})) {
        QStringList values;
        for (const QVariant &v : row)
            values << v.toString();
        rows << values.join(u'|');
    }
    // Sorted, so tests do not depend on the order the database returns rows in.
    rows.sort();
    return rows;
}

void ReportTest::storeScratch(const QString &table, const QString &key, const QString &account, const QString &host,
                              const QString &p01)
{
    // Fills only P01 beside the key columns; the other columns keep the table's defaults.
    exec(QStringLiteral("insert into %1 (comp, account, login_host, type, P01) values (?, ?, ?, ?, ?)").arg(table),
         {kReportComp, account, quelt::emptyText(host), key, p01});
}

// Sets only the filter's date and code ranges; the named texts stay empty.
quelt::ReportInput reportInput(const QString &dateFrom, const QString &dateTo, const QString &codeFrom,
                               const QString &codeTo)
{
    quelt::ReportInput in;
    in.filter.dateFrom = dateFrom;
    in.filter.dateTo = dateTo;
    in.filter.codeFrom = codeFrom;
    in.filter.codeTo = codeTo;
    return in;
}
