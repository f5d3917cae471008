/*
 * The fixture resets the system tool hooks, logs in, copies the report layouts under a temporary
 * app path, records opened documents in opened and sends printing to a PDF. It then stores a
 * company, three users, four customers and a supplier, and sales, a return and purchases with
 * chosen open balances, plus one document under another company. run gives each report a fresh
 * dataset held in m_rows, so shownRows reads the last run's rows, and TearDown drops it before the
 * session ends. scratch reads the report1 rows for one key.
 */
#include "accountreportfixture.h"

#include <QDir>
#include <QFile>

#include "common/globals.h"
#include "shell/systools.h"
#include "support/printtopdf.h"

void AccountReportTest::SetUp()
{
    // Hooks are reset before the base SetUp, so nothing left by an earlier test acts during login.
    quelt::resetSysToolHooks();
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    logIn(kAccountComp, QStringLiteral("總倉"));
    // The computer name is empty, and scratch binds an empty login_host to match.
    main_user_computer = QString();
    main_amt_mask = QStringLiteral("#,##0");

    main_app_path = qtest::tempDir();
    QDir app(main_app_path);
    ASSERT_TRUE(app.mkpath(QStringLiteral("rep")));
    ASSERT_TRUE(qtest::copyLayouts(
        {"acct1.frf", "acct1-1.frf", "acct3.frf", "acct3-1.frf", "acct4.frf", "acct5.frf", "acct6.frf"}));
    // Opening a document only records its path and reports success, so exports launch nothing.
    quelt::sysToolHooks().openDocument = [this](const QString &path) {
        opened << path;
        return true;
    };
    printedPdf = app.filePath(QStringLiteral("printed.pdf"));
    qtest::printToPdf(printedPdf);

    ASSERT_TRUE(qtest::Company(kAccountComp).title(QStringLiteral("帳款股份有限公司")).store(db()));
    for (const char *user : {"tester|測試員", "u1|王小明", "u2|李大華"}) {
        const QStringList parts = QString::fromUtf8(user).split(u'|');
        exec(QStringLiteral("insert into account (comp, user_no, user_name) values (?, ?, ?)"),
             {kAccountComp, parts[0], parts[1]});
    }
    ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C001"))
                    .name(QStringLiteral("甲客"))
                    .fullName(QStringLiteral("甲客有限公司"))
                    .address(QStringLiteral("台北市中山路1號"))
                    .store(db(), kAccountComp));
    ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C002")).name(QStringLiteral("乙客")).store(db(), kAccountComp));
    ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C003")).name(QStringLiteral("丙客")).store(db(), kAccountComp));
    ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C004")).name(QStringLiteral("丁客")).store(db(), kAccountComp));
    ASSERT_TRUE(qtest::Party::supplier(QStringLiteral("0012")).name(QStringLiteral("甲廠")).store(db(), kAccountComp));

    const QString sale = QStringLiteral("銷貨"), back = QStringLiteral("銷貨退回"), buy = QStringLiteral("進貨");
    const QString wang = QStringLiteral("王小明"), li = QStringLiteral("李大華");
    // C001: an older open sale, a partly settled one, a settled one and a
    // return in the period, and one after it.
    storeDocument(sale, QStringLiteral("S1"), QStringLiteral("2024/04/10"), QStringLiteral("C001"), 1234567, 1234567,
                  wang);
    storeDocument(sale, QStringLiteral("S2"), QStringLiteral("2024/05/03"), QStringLiteral("C001"), 500, 300, wang);
    storeDocument(sale, QStringLiteral("S3"), QStringLiteral("2024/05/08"), QStringLiteral("C001"), 200, 0, wang);
    storeDocument(back, QStringLiteral("B1"), QStringLiteral("2024/05/10"), QStringLiteral("C001"), 100, -100, wang);
    storeDocument(sale, QStringLiteral("S8"), QStringLiteral("2024/05/20"), QStringLiteral("C001"), 50, 50, wang);
    // C002: open in both currencies.
    storeDocument(sale, QStringLiteral("S4"), QStringLiteral("2024/05/05"), QStringLiteral("C002"), 800, 800, li,
                  QStringLiteral("US$"));
    storeDocument(sale, QStringLiteral("S5"), QStringLiteral("2024/05/06"), QStringLiteral("C002"), 400, 400, li);
    // C003 only older, C004 only settled.
    storeDocument(sale, QStringLiteral("S6"), QStringLiteral("2024/04/01"), QStringLiteral("C003"), 700, 700,
                  QString());
    storeDocument(sale, QStringLiteral("S7"), QStringLiteral("2024/05/09"), QStringLiteral("C004"), 600, 0, li);
    // The payable side.
    storeDocument(buy, QStringLiteral("P1"), QStringLiteral("2024/05/02"), QStringLiteral("0012"), 900, 900, wang);
    storeDocument(buy, QStringLiteral("P2"), QStringLiteral("2024/04/15"), QStringLiteral("0012"), 250, 250, wang);
    // Another company's document is never read.
    ASSERT_TRUE(qtest::Document(sale, QStringLiteral("X1"))
                    .date(QStringLiteral("2024/05/04"))
                    .party(QStringLiteral("C001"))
                    .line(QStringLiteral("A"), 1, 9999)
                    .store(db(), QStringLiteral("別家")));
}

void AccountReportTest::TearDown()
{
    m_rows.reset();
    qrep::setPrintDialogHook(nullptr);
    quelt::resetSysToolHooks();
    SessionTest::TearDown();
}

void AccountReportTest::storeDocument(const QString &kind, const QString &number, const QString &date,
                                      const QString &party, double total, double open, const QString &salesperson,
                                      const QString &currency)
{
    // stock_ar is the open amount, and stock_re is the signed total minus the open amount. Returns
    // sign the total as negative. For example, S2 gives 500 − 300 = 200, and B1 gives −100 −
    // (−100) = 0. US$ documents take rate 30, all others rate 1.
    const double sign = kind == QStringLiteral("銷貨退回") ? -1 : 1;
    ASSERT_TRUE(qtest::Document(kind, number)
                    .date(date)
                    .party(party)
                    .currency(currency, currency == QStringLiteral("US$") ? 30 : 1)
                    .line(QStringLiteral("A001"), 1, total)
                    .set(QStringLiteral("stock_sale"), salesperson)
                    .set(QStringLiteral("stock_sname"), QString(party + QStringLiteral("簡")))
                    .set(QStringLiteral("stock_re"), total * sign - open)
                    .set(QStringLiteral("stock_ar"), open)
                    .store(db(), kAccountComp));
}

quelt::ReportResult AccountReportTest::run(const quelt::ReportDefinition &definition, const quelt::ReportInput &input)
{
    // Each run replaces the previous dataset, so only the latest report's rows remain readable.
    m_rows = std::make_unique<qdb::Dataset>(&db());
    return definition.run(db(), input, *m_rows);
}

QStringList AccountReportTest::shownRows(const QStringList &fields) const
{
    // Before any run, m_rows is null and the result is empty.
    return m_rows ? qtest::rowsOf(*m_rows, fields) : QStringList();
}

QStringList AccountReportTest::scratch(const QString &key)
{
    // The account is fixed to tester and the host to empty. Rows are sorted so that insertion
    // order does not matter.
    QStringList rows;
    for (const QVariantList &row :
         db().rows(QStringLiteral("select P01, P02, P03 from report1 where comp = ? and account = ? and login_host = ? "
                                  "and type = ?"),
                   {kAccountComp, QStringLiteral("tester"), QString(QStringLiteral("")), key}))
        rows << QStringList{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()}.join(u'|');
    rows.sort();
    return rows;
}

quelt::ReportInput accountInput(const QString &side, const QString &from, const QString &to, const QString &currency)
{
    // The side and currency travel as the texts "side" and "cash1", and the date range goes in the
    // filter.
    quelt::ReportInput in;
    in.texts.insert(QStringLiteral("side"), side);
    in.filter.dateFrom = from;
    in.filter.dateTo = to;
    in.texts.insert(QStringLiteral("cash1"), currency);
    return in;
}
