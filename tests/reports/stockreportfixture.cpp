/*
 * Seeds the shared stock data for the report tests. SetUp runs the base setup, copies five layout
 * files, then inserts movement lines, document headers and serial-number movements through line,
 * header and serial. Each of these helpers runs one parameterised insert under kReportComp. input
 * turns name/text pairs into a ReportInput, copying the date, warehouse and product bounds into
 * the filter.
 */
#include "stockreportfixture.h"

#include <QDir>
#include <QFile>

#include <cmath>

#include "common/globals.h"
#include "support/printtopdf.h"

void StockReportTest::SetUp()
{
    // A fatal failure in the base setup stops here, before any copy or insert is tried.
    ASSERT_NO_FATAL_FAILURE(ReportTest::SetUp());
    // The test stops if any of the five layouts cannot be copied.
    ASSERT_TRUE(qtest::copyLayouts({"list1_1.frf", "list1_2.frf", "list10.frf", "list11.frf", "list6.frf"}));
    line(QStringLiteral("進貨"), QStringLiteral("H1"), QStringLiteral("2024/05/04"), QStringLiteral("A001"), 3.5,
         QStringLiteral("總倉"), QString(), QStringLiteral("藍"), QStringLiteral("L"));
    // Z8 and Z9 put 3 into and take 3 out of A001 under batch L9 in 總倉, so they add to 0 there.
    line(QStringLiteral("進貨"), QStringLiteral("Z8"), QStringLiteral("2024/04/03"), QStringLiteral("A001"), 3,
         QStringLiteral("總倉"), QStringLiteral("L9"));
    line(QStringLiteral("銷貨"), QStringLiteral("Z9"), QStringLiteral("2024/04/04"), QStringLiteral("A001"), -3,
         QStringLiteral("總倉"), QStringLiteral("L9"));
    // A002's lines in 總倉 add to 20 + 6 - 2 + 1 + 2 - 1 - 5 = 21, with a further 1.5 in 分倉 on B3.
    line(QStringLiteral("進貨"), QStringLiteral("N1"), QStringLiteral("2024/04/02"), QStringLiteral("A002"), 20,
         QStringLiteral("總倉"), QString());
    line(QStringLiteral("進貨"), QStringLiteral("B1"), QStringLiteral("2024/04/10"), QStringLiteral("A002"), 6,
         QStringLiteral("總倉"), QStringLiteral("L1"));
    line(QStringLiteral("銷貨"), QStringLiteral("B2"), QStringLiteral("2024/05/05"), QStringLiteral("A002"), -2,
         QStringLiteral("總倉"), QStringLiteral("L1"));
    line(QStringLiteral("進貨"), QStringLiteral("B3"), QStringLiteral("2024/05/06"), QStringLiteral("A002"), 1.5,
         QStringLiteral("分倉"), QStringLiteral("L2"));
    line(QStringLiteral("銷貨"), QStringLiteral("C9"), QStringLiteral("2024/05/07"), QStringLiteral("C001"), -2,
         QStringLiteral("分倉"), QStringLiteral("N1"));
    line(QStringLiteral("銷貨退回"), QStringLiteral("R1"), QStringLiteral("2024/05/11"), QStringLiteral("A002"), 1,
         QStringLiteral("總倉"), QString());
    line(QStringLiteral("庫存盤點"), QStringLiteral("K1"), QStringLiteral("2024/05/12"), QStringLiteral("A002"), 2,
         QStringLiteral("總倉"), QString());
    line(QStringLiteral("轉貨調撥"), QStringLiteral("T1"), QStringLiteral("2024/05/13"), QStringLiteral("A002"), -1,
         QStringLiteral("總倉"), QString());
    line(QStringLiteral("寄賣"), QStringLiteral("G1"), QStringLiteral("2024/05/14"), QStringLiteral("A002"), -5,
         QStringLiteral("總倉"), QString());

    // Headers carry the party code and name per document. Z1 has neither.
    header(QStringLiteral("進貨"), QStringLiteral("P1"), QStringLiteral("V01"), QStringLiteral("供應商甲"),
           QStringLiteral("總倉"));
    header(QStringLiteral("銷貨"), QStringLiteral("S1"), QStringLiteral("C01"), QStringLiteral("客戶乙"),
           QStringLiteral("總倉"));
    header(QStringLiteral("進貨"), QStringLiteral("P2"), QStringLiteral("V01"), QStringLiteral("供應商甲"),
           QStringLiteral("分倉"));
    header(QStringLiteral("進貨"), QStringLiteral("P6"), QStringLiteral("V02"), QStringLiteral("供應商丙"),
           QStringLiteral("總倉"));
    header(QStringLiteral("庫存調整"), QStringLiteral("Z1"), QString(), QString(), QStringLiteral("總倉"));
    // SN1 goes in on P1 and out on S1, netting 0. SN2 goes in on both P1 and P6, netting 2 in 總倉.
    serial(QStringLiteral("進貨"), QStringLiteral("P1"), QStringLiteral("2024/04/01"), QStringLiteral("A001"),
           QStringLiteral("SN1"), QStringLiteral("總倉"), 1);
    serial(QStringLiteral("銷貨"), QStringLiteral("S1"), QStringLiteral("2024/05/02"), QStringLiteral("A001"),
           QStringLiteral("SN1"), QStringLiteral("總倉"), -1);
    serial(QStringLiteral("進貨"), QStringLiteral("P1"), QStringLiteral("2024/04/01"), QStringLiteral("A001"),
           QStringLiteral("SN2"), QStringLiteral("總倉"), 1);
    serial(QStringLiteral("進貨"), QStringLiteral("P6"), QStringLiteral("2024/05/08"), QStringLiteral("A001"),
           QStringLiteral("SN2"), QStringLiteral("總倉"), 1);
    serial(QStringLiteral("進貨"), QStringLiteral("P2"), QStringLiteral("2024/05/03"), QStringLiteral("A001"),
           QStringLiteral("SN3"), QStringLiteral("分倉"), 1);
    serial(QStringLiteral("銷貨退回"), QStringLiteral("R9"), QStringLiteral("2024/05/09"), QStringLiteral("A001"),
           QStringLiteral("SN4"), QStringLiteral("總倉"), 1);
    serial(QStringLiteral("庫存調整"), QStringLiteral("Z1"), QStringLiteral("2024/05/06"), QStringLiteral("A002"),
           QStringLiteral("SN9"), QStringLiteral("總倉"), 1);
}

void StockReportTest::line(const QString &kind, const QString &number, const QString &date, const QString &item,
                           double quantity, const QString &store, const QString &batch, const QString &colour,
                           const QString &size)
{
    // stock_sn is always '01' and rec_type 'S'. item_name is "品" followed by the product code. The
    // batch goes into item_part, the colour into item_sp and the size into item_sp1. item_q takes
    // the absolute quantity while stock_num keeps the sign, so -3 stores item_q 3 and stock_num
    // -3.
    exec(QStringLiteral("insert into stock_item (comp, stock_type, stock_no, stock_sn, rec_type, stock_date, "
                        "stock_store, item_no, item_name, item_sp, item_sp1, item_part, item_q, stock_num) "
                        "values (?, ?, ?, '01', 'S', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {kReportComp, kind, number, date, store, item, QString(QStringLiteral("品") + item), colour, size, batch,
          std::abs(quantity), quantity});
}

void StockReportTest::serial(const QString &kind, const QString &number, const QString &date, const QString &item,
                             const QString &serialNo, const QString &store, int movement)
{
    // The signed movement (1 in, -1 out) is stored as stock_num, one row per serial number per
    // document.
    exec(QStringLiteral("insert into stock_itemsn (comp, stock_type, stock_no, stock_date, stock_store, item_no, "
                        "item_sn, stock_num) values (?, ?, ?, ?, ?, ?, ?, ?)"),
         {kReportComp, kind, number, date, store, item, serialNo, movement});
}

void StockReportTest::header(const QString &kind, const QString &number, const QString &party, const QString &name,
                             const QString &store)
{
    // Every header is written with rec_type 'S', like the lines.
    exec(QStringLiteral("insert into stock_m (comp, rec_type, stock_type, stock_no, stock_ip, stock_name, stock_store) "
                        "values (?, 'S', ?, ?, ?, ?, ?)"),
         {kReportComp, kind, number, party, name, store});
}

quelt::ReportInput StockReportTest::input(std::initializer_list<std::pair<const char *, QString>> texts)
{
    quelt::ReportInput in;
    // Every pair is stored in texts. Only date1, date2, store, itemno1 and itemno2 are also copied
    // into the filter; any other name reaches the run through texts alone.
    for (const auto &[name, text] : texts) {
        const QString variable = QLatin1String(name);
        in.texts.insert(variable, text);
        if (variable == QLatin1String("date1"))
            in.filter.dateFrom = text;
        if (variable == QLatin1String("date2"))
            in.filter.dateTo = text;
        if (variable == QLatin1String("store"))
            in.filter.warehouse = text;
        if (variable == QLatin1String("itemno1"))
            in.filter.codeFrom = text;
        if (variable == QLatin1String("itemno2"))
            in.filter.codeTo = text;
    }
    return in;
}
