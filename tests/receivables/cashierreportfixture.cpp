/*
 * Builds the shared world of the cheque and cashier report tests and the helpers that run a report
 * and read back what it left behind. SetUp resets the system-tool hooks, logs in to the cashier
 * company, and makes a temporary program folder holding the layouts with printing sent to a PDF.
 * It then inserts currencies, banks, bank movements, petty cash and cheques, plus one row per
 * table for another company. run() keeps each report's dataset in m_rows, so shownRows() can read
 * it after the run. TearDown drops that dataset before the session ends. scratch() reads this
 * login's rows of the ptemp-style tables.
 */
#include "cashierreportfixture.h"

#include <cmath>

#include <QDir>
#include <QFile>

#include "cashiercurrencies.h"
#include "common/globals.h"
#include "shell/systools.h"
#include "support/builders.h"
#include "support/printtopdf.h"

void CashierReportTest::SetUp()
{
    // Hooks are reset before the session starts, so no replacement installed by an earlier test is
    // still active during this setup.
    quelt::resetSysToolHooks();
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    logIn(kCashierComp, QStringLiteral("總倉"));
    // A null host; scratch() binds it as an empty, non-null string so its where clause still
    // compares against a value.
    main_user_computer = QString();
    // Whole-number amount mask, the same one the window tests expect on NT$ rows.
    main_amt_mask = QStringLiteral("#,##0");

    main_app_path = qtest::tempDir();
    QDir app(main_app_path);
    ASSERT_TRUE(app.mkpath(QStringLiteral("rep")));
    ASSERT_TRUE(qtest::copyLayouts(
        {"elist1.frf", "elist2-1.frf", "elist2-2.frf", "elist5.frf", "elist3.frf", "elist4.frf", "elist6.frf"}));
    // Opening a document now does nothing and reports success, so a print or export never launches
    // an outside viewer.
    quelt::sysToolHooks().openDocument = [](const QString &) { return true; };
    // EachLayoutPrintsToPdf removes this file before each print and then checks that the new one
    // is over 1000 bytes.
    printedPdf = app.filePath(QStringLiteral("printed.pdf"));
    qtest::printToPdf(printedPdf);

    ASSERT_TRUE(qtest::Company(kCashierComp).title(QStringLiteral("出納股份有限公司")).store(db()));
    qtest::storeCashierCurrencies(db(), kCashierComp);

    // Rows stored under this second company carry large or duplicate values, so a report that
    // forgot its company filter would show them in counts or sums.
    const QString other = QStringLiteral("別家");
    for (const char *bank :
         {"B01|存款|台灣銀行|111-222|NT$", "B02|外幣|美國銀行|333-444|USD", "B03|存款|土地銀行|555|NT$"}) {
        // Each bank string splits on '|' into number, type, name, account and currency; B03 is NT$
        // but gets no movements.
        const QStringList b = QString::fromUtf8(bank).split(u'|');
        exec(QStringLiteral("insert into bank (comp, bank_no, bank_type, bank_name, bank_acc, bank_cur) "
                            "values (?, ?, ?, ?, ?, ?)"),
             {kCashierComp, b[0], b[1], b[2], b[3], b[4]});
    }

    // Bank movements: B01 before, on and after the period's first day and
    // on the fixed today; B02 once in the period; B03 never.
    const QString movement = QStringLiteral(
        "insert into cash_op (comp, cop_type, cop_no, cop_dat, cop_bid, cop_bname, cop_bacc, cop_cur, cop_num, "
        "cop_amou, cop_lamou, cop_memo) values (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)");
    // Fields are code|date|bank|signed amount|type. B01's running sums are 1000 before 2024/05/01,
    // 1500 before 2024/05/06 and 1350 through 2024/05/17; S4 on 05/18 is what keeps 1357 out of
    // those.
    for (const char *row :
         {"S1|2024/04/30|B01|1000|存款作業", "S2|2024/05/01|B01|500|存款作業", "W1|2024/05/10|B01|-200|提款作業",
          "S3|2024/05/17|B01|50|存款作業", "S4|2024/05/18|B01|7|存款作業", "S5|2024/05/05|B02|300.5|存款作業"}) {
        const QStringList m = QString::fromUtf8(row).split(u'|');
        // Only B02 rows get the USD bank name and currency; every row keeps the account 111-222.
        const bool usd = m[2] == QLatin1String("B02");
        // cop_amou takes the absolute value and cop_lamou the signed one, so W1 stores 200 and
        // -200. The memo is the code plus 備註, for example S1備註, which the bank movements PDF must
        // not show.
        exec(movement,
             {kCashierComp, m[4], m[0], m[1], m[2], usd ? QStringLiteral("美國銀行") : QStringLiteral("台灣銀行"),
              QStringLiteral("111-222"), usd ? QStringLiteral("USD") : QStringLiteral("NT$"), std::abs(m[3].toDouble()),
              m[3].toDouble(), QString(m[0] + QStringLiteral("備註"))});
    }
    exec(movement, {other, QStringLiteral("存款作業"), QStringLiteral("X1"), QStringLiteral("2024/04/01"),
                    QStringLiteral("B01"), QString(), QString(), QStringLiteral("NT$"), 99999, 99999, QString()});

    // Petty cash, whole NT$.
    const QString cash = QStringLiteral("insert into cash (comp, cash_date, cash_no, cash_type, cash_lamou, cash_item) "
                                        "values (?, ?, ?, ?, ?, ?)");
    // Fields are number|date|signed amount|item. The balance before 2024/05/01 is 1000 - 250 =
    // 750, and before 2024/04/28 it is 1000.
    for (const char *row : {"P1|2024/04/20|1000|零用金撥補", "P2|2024/04/28|-250|文具", "P3|2024/05/02|-100|郵資",
                            "P4|2024/05/10|300|零用金撥補"}) {
        const QStringList c = QString::fromUtf8(row).split(u'|');
        exec(cash, {kCashierComp, c[1], c[0], QStringLiteral("零用金"), c[2].toDouble(), c[3]});
    }
    exec(cash, {other, QStringLiteral("2024/04/01"), QStringLiteral("X1"), QStringLiteral("零用金"), 5000, QString()});

    // Cheques: number|kind|status|received|due|expected|party|name|currency|amount|drawee|collecting.
    const QString cheque = QStringLiteral(
        "insert into che (comp, ch_no2, ch_type, ch_stat, ch_dat1, ch_dat2, ch_dat4, ch_ip, ch_att, ch_cur, ch_amou, "
        "ch_nbid, ch_nbname, ch_nbacc, ch_cbid, ch_cbname, ch_cbacc, ch_cbdat, ch_no) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const char *row : {
             "R1|應收票據|託收|2024/05/01|2024/05/17|2024/05/20|C001|甲客|NT$|100|N01|B01",
             "R2|應收票據|託收|2024/05/02|2024/05/18|2024/05/21|C002|乙客|USD|200.5|N02|B02",
             "R3|應收票據|未處理|2024/04/25|2024/05/10|2024/05/13|C001|甲客|NT$|300|N01|",
             "R4|應收票據|兌現|2024/04/26|2024/05/03|2024/05/06|C002|乙客|NT$|400|N02|B09",
             "A1|應付票據|未處理|2024/05/02|2024/05/17|2024/05/20|S001|甲廠|NT$|500|B01|",
             "A2|應付票據|票被領取|2024/04/30|2024/05/12|2024/05/15|S002|乙廠|NT$|600|B02|",
             "A3|應付票據|票被領取|2024/05/03|2024/06/01|2024/06/04|S001|甲廠|NT$|700|B03|",
             "A4|應付票據|兌現|2024/04/01|2024/05/01|2024/05/04|S001|甲廠|NT$|800|B09|",
         }) {
        const QStringList c = QString::fromUtf8(row).split(u'|');
        // Bank names and accounts come from the bank ids: N01 gives N01行 and N01-acc. When the
        // twelfth field is empty, the collecting bank's name, account and date stay null;
        // otherwise the collecting date is the receipt date. ch_no becomes NO- plus the code, for
        // example NO-R1.
        exec(cheque, {kCashierComp, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9].toDouble(), c[10],
                      QString(c[10] + QStringLiteral("行")), QString(c[10] + QStringLiteral("-acc")), c[11],
                      c[11].isEmpty() ? QString() : QString(c[11] + QStringLiteral("行")),
                      c[11].isEmpty() ? QString() : QString(c[11] + QStringLiteral("-acc")),
                      c[11].isEmpty() ? QString() : c[3], QString(QStringLiteral("NO-") + c[0])});
    }
    // Same cheque number R1 as this company's own, so a report missing the company filter would
    // list it twice.
    exec(cheque, {other, QStringLiteral("R1"), QStringLiteral("應收票據"), QStringLiteral("託收"),
                  QStringLiteral("2024/05/01"), QStringLiteral("2024/05/01"), QString(), QStringLiteral("C001"),
                  QString(), QStringLiteral("NT$"), 9999, QString(), QString(), QString(), QStringLiteral("B01"),
                  QString(), QString(), QString(), QStringLiteral("X")});
}

void CashierReportTest::TearDown()
{
    // The dataset was built on db(), so it is released before the session tears down.
    m_rows.reset();
    qrep::setPrintDialogHook(nullptr);
    quelt::resetSysToolHooks();
    SessionTest::TearDown();
}

quelt::ReportResult CashierReportTest::run(const quelt::ReportDefinition &definition, const quelt::ReportInput &input)
{
    // Each run gets a new dataset that replaces the previous one; a refused run still leaves an
    // inactive dataset behind.
    m_rows = std::make_unique<qdb::Dataset>(&db());
    return definition.run(db(), input, *m_rows);
}

QStringList CashierReportTest::shownRows(const QStringList &fields) const
{
    // Before any run there is no dataset, and the list is empty.
    return m_rows ? qtest::rowsOf(*m_rows, fields) : QStringList();
}

QStringList CashierReportTest::scratch(const QString &table, int last)
{
    QStringList columns;
    // Column names are P plus the index padded to two digits, so last = 2 selects P00, P01 and
    // P02.
    for (int c = 0; c <= last; ++c)
        columns << QStringLiteral("P%1").arg(c, 2, 10, QLatin1Char('0'));
    QStringList rows;
    // Filtering on company, account and host keeps other logins' rows out; qrowid gives the order
    // in which the rows were written.
    for (const QVariantList &row :
         db().rows(QStringLiteral("select %1 from %2 where comp = ? and account = ? and login_host = ? order by qrowid")
                       .arg(columns.join(u", "), table),
                   {main_comp, main_user_no,
                    main_user_computer.isNull() ? QString(QStringLiteral("")) : main_user_computer})) {
        QStringList values;
        for (const QVariant &v : row)
            values << v.toString();
        rows << values.join(u'|');
    }
    return rows;
}

quelt::ReportInput cashierInput(const QHash<QString, QString> &texts, const QStringList &dates)
{
    quelt::ReportInput in;
    in.texts = texts;
    // A date name that is missing from texts gets an empty string. For example, texts {cda:
    // 2024/05/01} with dates {cda, cdb} gives the bounds cda = 2024/05/01 and cdb empty.
    for (const QString &date : dates)
        in.dates.insert(date, texts.value(date));
    return in;
}
