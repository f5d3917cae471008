/*
 * Supplies TransferTest's helpers. SetUp fixes the NT$ and US$ number formats, stores customer
 * C001 and supplier S001, and binds the shared dataset `list` to the fixture's connection. The
 * transfer helpers build a VoucherTransfer over a family, load `list` and then run or clear
 * against it, so a load must come before run or clear. failOn is turned into the transfer's
 * afterWrite hook. The remaining helpers read back voucher headers, lines and numbers, defaulting
 * an empty company to kComp.
 */
#include "transferfixture.h"

#include "common/globals.h"

void TransferTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(LedgerTest::SetUp());
    // Sets the format string per currency: '%.0f' prints NT$ as whole numbers and '%.2f' prints
    // US$ with two decimals.
    exec(QStringLiteral("update cuery set cuery_for = '%.0f' where comp = ? and cuery_no = 'NT$'"), {kComp});
    exec(QStringLiteral("update cuery set cuery_for = '%.2f' where comp = ? and cuery_no = 'US$'"), {kComp});
    qtest::Party::customer(QStringLiteral("C001")).name(QStringLiteral("甲商")).store(db(), kComp);
    qtest::Party::supplier(QStringLiteral("S001")).name(QStringLiteral("乙廠")).store(db(), kComp);
    // `list` is constructed with a null connection, so it must be bound here before any load.
    list.setConnection(&db());
}

void TransferTest::TearDown()
{
    // The dataset is closed before the base fixture tears down, while the connection it was bound
    // to is still in place.
    list.close();
    LedgerTest::TearDown();
}

void TransferTest::storeRule(const QString &kind, const QString &code, const QString &side, const QString &account,
                             const QString &name, const QString &comp)
{
    const QString company = comp.isEmpty() ? kComp : comp;
    // Column layout: fmc01c holds the kind, fmc02c the account, fmc03c the kind plus "名", fmc04c
    // the D/C side, fmc05c the name and fmc07c the rule code.
    exec(QStringLiteral("insert into finset (comp, fmc01c, fmc02c, fmc03c, fmc04c, fmc05c, fmc07c) "
                        "values (?, ?, ?, ?, ?, ?, ?)"),
         {company, kind, account, QString(kind + QStringLiteral("名")), side, name, code});
    // The account is added only when this company's chart lacks that acct_4. Rules sharing an
    // account therefore add one chart row, not two.
    if (count(QStringLiteral("select count(*) from acct where comp = ? and acct_4 = ?"), {company, account}) == 0)
        storeAccount(account, name, company);
}

void TransferTest::storeSaleRules(const QString &kind)
{
    // A taxed sale of 100 becomes a debit of 105 on 1142 (100 plus 5% 外加 tax), with credits on
    // 4111 and 2204.
    storeRule(kind, QStringLiteral("0001"), QStringLiteral("D"), QStringLiteral("1142"), QStringLiteral("應收帳款"));
    storeRule(kind, QStringLiteral("0002"), QStringLiteral("C"), QStringLiteral("4111"), QStringLiteral("銷貨收入"));
    storeRule(kind, QStringLiteral("0003"), QStringLiteral("C"), QStringLiteral("2204"), QStringLiteral("銷項稅額"));
}

void TransferTest::storeDocument(const QString &kind, const QString &number, double amount, bool taxed,
                                 const QString &date)
{
    // Any kind starting with "銷" goes to customer C001, and that includes 銷貨退回. Every other kind
    // goes to S001, e.g. 進貨 or 庫存盤點.
    const bool customer = kind.startsWith(QStringLiteral("銷"));
    qtest::Document doc(kind, number);
    doc.date(date)
        .party(customer ? QStringLiteral("C001") : QStringLiteral("S001"))
        .line(QStringLiteral("A001"), 1, amount);
    if (taxed)
        doc.tax(QStringLiteral("外加"));
    // A failed store ends the helper and the calling test through the fatal assertion.
    ASSERT_TRUE(doc.store(db(), kComp));
}

quelt::TransferOutcome TransferTest::transfer(const QString &choice, const QString &from, const QString &to,
                                              const QString &comp)
{
    const QString company = comp.isEmpty() ? kComp : comp;
    quelt::TradeDocumentFamily family(db(), company);
    quelt::VoucherTransfer run(db(), family, company);
    // The hook is installed only when failOn is set. afterWrite refuses exactly the record whose
    // voucher number matches and accepts every other one.
    if (!failOn.isEmpty())
        run.afterWrite = [this](const QString &number) {
            return number == failOn ? quelt::Result::refused(QStringLiteral("forced")) : quelt::Result();
        };
    const quelt::Result loaded = run.load(list, choice, from, to);
    // A failed load is reported without stopping, so the run still goes over whatever `list`
    // holds.
    EXPECT_TRUE(loaded.ok()) << loaded.message().toStdString();
    return run.run(list, choice, main_user_name);
}

quelt::TransferOutcome TransferTest::transferThrough(quelt::TransferFamily &family, const QString &choice)
{
    quelt::VoucherTransfer run(db(), family, kComp);
    // Empty from/to dates load every date, and the company is always kComp here.
    const quelt::Result loaded = run.load(list, choice, QString(), QString());
    EXPECT_TRUE(loaded.ok()) << loaded.message().toStdString();
    return run.run(list, choice, main_user_name);
}

void TransferTest::clearThrough(quelt::TransferFamily &family, const char *column, const QString &value)
{
    quelt::VoucherTransfer run(db(), family, kComp);
    // The row must be located first, because clearVoucherNumber acts on the dataset's current row.
    ASSERT_TRUE(list.locate(QString::fromLatin1(column), {value}));
    const quelt::Result cleared = run.clearVoucherNumber(list);
    ASSERT_TRUE(cleared.ok()) << cleared.message().toStdString();
}

void TransferTest::copyFirstCompanySetup()
{
    const QString first = QStringLiteral("範例公司");
    // Copies the first company's rules and chart into kComp with insert-select, leaving the first
    // company's rows unchanged.
    exec(QStringLiteral("insert into finset (comp, fmc01c, fmc02c, fmc03c, fmc04c, fmc05c, fmc06c, fmc07c) "
                        "select ?, fmc01c, fmc02c, fmc03c, fmc04c, fmc05c, fmc06c, fmc07c from finset where comp = ?"),
         {kComp, first});
    exec(QStringLiteral("insert into acct (comp, acct_1, acct_2, acct_3, acct_4, acct_CN, acct_EN, acct_exty, "
                        "acct_side, acct_stop, acct_rep) select ?, acct_1, acct_2, acct_3, acct_4, acct_CN, acct_EN, "
                        "acct_exty, acct_side, acct_stop, acct_rep from acct where comp = ?"),
         {kComp, first});
}

QStringList TransferTest::voucherNumbersOf(const QString &table, const QString &where, const QString &order)
{
    // `table`, `where` and `order` are spliced into the SQL as text, so they must be valid SQL
    // fragments. Only the company is bound as a parameter.
    return column(QStringLiteral("select finc_no from %1 where comp = ? and %2 order by %3").arg(table, where, order),
                  {kComp});
}

QStringList TransferTest::voucherLines(const QString &number, const QString &comp)
{
    // Eleven columns per line, one text per fincd row, ordered by find_sn so the lines come out in
    // voucher order.
    return rowsText(QStringLiteral("select find_acc, find_name, find_dec, find_tdec, find_cre, find_tcre, find_num, "
                                   "find_cur, find_obj1, find_obj, find_orgn from fincd where comp = ? and find_no = ? "
                                   "order by find_sn"),
                    {comp.isEmpty() ? kComp : comp, number});
}

QString TransferTest::voucherHeader(const QString &number, const QString &comp)
{
    // value(0) yields an empty string when no header of that number exists, instead of failing.
    return rowsText(QStringLiteral("select finm_dat, finm_type, finm_cur, finm_num, finm_for, finm_pre, finm_deb, "
                                   "finm_dcou, finm_cre, finm_ccou, finm_save, finm_savetime from fincm "
                                   "where comp = ? and finm_no = ?"),
                    {comp.isEmpty() ? kComp : comp, number})
        .value(0);
}

QString TransferTest::documentVoucher(const QString &kind, const QString &number, const QString &comp)
{
    // Returns an empty string when the document has no voucher number or no row matches.
    return scalar(QStringLiteral("select finc_no from stock_m where comp = ? and stock_type = ? and stock_no = ?"),
                  {comp.isEmpty() ? kComp : comp, kind, number})
        .toString();
}
