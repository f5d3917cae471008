/*
 * Sets up ledger fixtures on a logged-in session and drives report windows through their scripted
 * questions. The store helpers insert rows straight into acc_type, acct, fincm, fincd and finpos,
 * taking parent, group and class codes from the leading characters of an account code, and use
 * kComp when no company is given. The two rowsText overloads turn a select or a dataset into
 * "|"-joined text, with numbers passed through postedNumberText, so results compare as string
 * lists. installLayout copies a layout into a scratch program folder that main_app_path then
 * names. queryAndPreview and queryAndPrint answer the print question with Yes and handle the modal
 * preview.
 */
#include "ledgerfixture.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTreeWidgetItemIterator>

#include "common/globals.h"
#include "ledger/monthlyposting.h"
#include "ledger/voucherwindow.h"
#include "platform/report/preview.h"
#include "shell/mainwindow.h"
#include "support/testdb.h"

// The session comes first so a database exists; then the company row is stored, and the login goes
// into that company with 總倉.
void LedgerTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    storeCompany(kComp);
    logIn(kComp, QStringLiteral("總倉"));
}

// acc_1 is the code's first character, and acc_2 and acc_sys hold the whole code, so "11" stores
// 1, 11 and 11; acc_p is 否.
void LedgerTest::storeClass(const QString &code, const QString &name, const QString &comp)
{
    exec(QStringLiteral(
             "insert into acc_type (comp, acc_1, acc_2, acc_sys, acc_CN, acc_p) values (?, ?, ?, ?, ?, '否')"),
         {comp.isEmpty() ? kComp : comp, code.left(1), code, code, name});
}

// The code fills four levels: "1101001" stores 1, 11, 1101 and 1101001, while "1101" stores 1101
// in both acct_3 and acct_4; the side is 借 and the account is not stopped.
void LedgerTest::storeAccount(const QString &code, const QString &name, const QString &comp)
{
    exec(QStringLiteral("insert into acct (comp, acct_1, acct_2, acct_3, acct_4, acct_CN, acct_exty, acct_side, "
                        "acct_stop, acct_rep) values (?, ?, ?, ?, ?, ?, '固定費用', '借', '否', '否')"),
         {comp.isEmpty() ? kComp : comp, code.left(1), code.left(2), code.left(4), code, name});
}

void LedgerTest::storeVoucherNumber(const QString &number, const QString &comp)
{
    exec(QStringLiteral("insert into fincm (comp, finm_no) values (?, ?)"), {comp.isEmpty() ? kComp : comp, number});
}

void LedgerTest::storeSmallChart(const QString &comp)
{
    storeClass(QStringLiteral("1"), QStringLiteral("資產"), comp);
    storeClass(QStringLiteral("11"), QStringLiteral("流動資產"), comp);
    storeAccount(QStringLiteral("1101"), QStringLiteral("庫存現金"), comp);
    storeAccount(QStringLiteral("1101001"), QStringLiteral("台北總店"), comp);
}

// find_mon is the date's first seven characters ("2024/02/10" gives "2024/02"), and the local
// amounts copy the given ones. The default QString() is a valid QVariant holding a null string,
// which stores an empty string; only an invalid QVariant stores NULL.
void LedgerTest::storeLine(const QString &number, int sn, const QString &date, const QString &account,
                           const QString &name, double debit, double credit, const QVariant &department)
{
    exec(QStringLiteral(
             "insert into fincd (comp, find_no, find_sn, find_dat, find_mon, find_acc, find_acct, find_name, "
             "find_dec, find_tdec, find_cre, find_tcre, find_dep) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {kComp, number, sn, date, date.left(7), account, account.left(4), name, debit, debit, credit, credit,
          department.isValid() ? QVariant(department.toString().isNull() ? QStringLiteral("") : department.toString())
                               : QVariant()});
}

void LedgerTest::storeReceivableAndPayable()
{
    storeAccount(QStringLiteral("1142"), QStringLiteral("應收帳款"));
    storeAccount(QStringLiteral("2144"), QStringLiteral("應付帳款"));
    // storeAccount always writes 借, so the payable is turned to 貸 afterwards.
    exec(QStringLiteral("update acct set acct_side = '貸' where acct_4 = '2144'"));
}

// Unlike storeLine's fincd rows, the side is fixed at 借, the name is the code itself and
// finp_acct2 is left unset.
void LedgerTest::storePosting(const char *account, const char *month, const char *kind, const char *department,
                              double debit, double credit)
{
    const QString code = QString::fromUtf8(account);
    exec(QStringLiteral("insert into finpos (comp, finp_dat, finp_temp, finp_acc, finp_accN, finp_acct, finp_acct1, "
                        "finp_side, finp_dep, finp_dec, finp_cre) values (?, ?, ?, ?, ?, ?, ?, '借', ?, ?, ?)"),
         {kComp, QString::fromUtf8(month), QString::fromUtf8(kind), code, code, code.left(4), code.left(1),
          QString::fromUtf8(department), debit, credit});
}

quelt::ReportInput periodFilters(const char *from, const char *to)
{
    quelt::ReportInput in;
    // Each bound goes into both texts and dates under the same name; for example,
    // periodFilters("2024/01", "2024/12") sets cda and cdb both ways.
    for (const auto &[variable, value] : {std::pair{"cda", from}, std::pair{"cdb", to}}) {
        in.texts.insert(QLatin1String(variable), QString::fromUtf8(value));
        in.dates.insert(QLatin1String(variable), QString::fromUtf8(value));
    }
    return in;
}

void LedgerTest::post(const QString &month)
{
    // A refused posting stops the test and shows the refusal message.
    const quelt::Result r = quelt::postMonth(db(), kComp, month);
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
}

QStringList LedgerTest::posted(const QString &month, const QString &columns)
{
    // columns is pasted into the SQL text; the sort makes the result independent of the order rows
    // are read.
    QStringList rows = rowsText(
        QStringLiteral("select %1 from finpos where comp = ? and finp_dat = ? and finp_temp = '過帳'").arg(columns),
        {kComp, month});
    rows.sort();
    return rows;
}

QStringList LedgerTest::rowsText(const QString &sql, const QVariantList &values)
{
    QStringList rows;
    for (const QVariantList &row : db().rows(sql, values)) {
        QStringList cells;
        for (const QVariant &v : row) {
            // NULL becomes "~" so that it differs from an empty string; Int, LongLong and Double
            // values all go through postedNumberText, and any other type through toString.
            if (v.isNull())
                cells << QStringLiteral("~");
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong
                     || v.typeId() == QMetaType::Int)
                cells << quelt::postedNumberText(v.toDouble());
            else
                cells << v.toString();
        }
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList LedgerTest::rowsText(qdb::Dataset &rows, const QStringList &fields)
{
    QStringList out;
    // Walks from the first row to eof, which leaves the dataset's cursor past its last row.
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList cells;
        for (const QString &field : fields) {
            const qdb::Field &f = rows.fieldByName(field);
            // Only Float fields are formatted as numbers; every other field type uses asString.
            cells << (f.type() == qdb::FieldType::Float ? quelt::postedNumberText(f.asDouble()) : f.asString());
        }
        out << cells.join(u'|');
    }
    return out;
}

void LedgerTest::installLayout(const QString &layout)
{
    // main_app_path is the program folder the layout is looked up under. QFile::copy does not
    // overwrite, so a missing source or a destination already present fails the test.
    main_app_path = qtest::tempDir();
    ASSERT_TRUE(QDir(main_app_path).mkpath(QStringLiteral("rep")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/rep/") + layout + QStringLiteral(".frf"),
                            QDir(main_app_path).filePath(QStringLiteral("rep/") + layout + QStringLiteral(".frf"))));
}

int LedgerTest::queryAndPreview(ReportWindow &report, QString *firstPage)
{
    // The Yes answer is queued before the query, so the "是否要列印?" question receives it.
    script->answer(QMessageBox::Yes);
    int pages = 0;
    // The modal handler records the preview's page count and returns 0 to close it; if no preview
    // opens, pages stays 0.
    script->onModal([&pages](QDialog &dialog) {
        pages = static_cast<qrep::PreviewWindow &>(dialog).pageCount();
        return 0;
    });
    EXPECT_TRUE(report.query());
    // The print question must have been shown before the first page's text is taken.
    EXPECT_EQ(lastText(), QStringLiteral("是否要列印?"));
    *firstPage = report.report().document().pages.value(0).text();
    return pages;
}

QString LedgerTest::queryAndPrint(ReportWindow &report, const QString &pdf)
{
    script->answer(QMessageBox::Yes);
    // The preview prints before it closes; the PDF must then begin with the "%PDF" header bytes.
    script->onModal([](QDialog &preview) {
        static_cast<qrep::PreviewWindow &>(preview).print();
        return 0;
    });
    EXPECT_TRUE(report.query());
    EXPECT_EQ(report.report().document().pageCount(), 1);
    QFile printed(pdf);
    EXPECT_TRUE(printed.open(QIODevice::ReadOnly) && printed.read(4) == "%PDF") << pdf.toStdString();
    return report.report().document().pages.value(0).text();
}

// The class has no meta-object of its own, so findChildren cannot tell it apart.
QList<VoucherWindow *> voucherEditors(const MainWindow &form)
{
    QList<VoucherWindow *> out;
    // Walks every QWidget child of the form and keeps those that cast, in findChildren's order;
    // the list is empty when no editor is open.
    for (QWidget *w : form.findChildren<QWidget *>())
        if (auto *editor = dynamic_cast<VoucherWindow *>(w))
            out << editor;
    return out;
}

QTreeWidgetItem *nodeWithText(QTreeWidget *tree, const QString &text)
{
    // QTreeWidgetItemIterator visits nested items too, and only column 0 is compared.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}
