// The web-shop order import: Big5 export files of A (order), B (customer)
// and C (line) records written as customer orders and new customers, the
// stop at an existing order, errors that write nothing and name the line,
// and the order editor showing the last order written.

#include <QDir>
#include <QFile>

#include "orderlinefixture.h"
#include "imports/webshopimport.h"
#include "imports/webshopimportdialog.h"
#include "master/productwindow.h"
#include "platform/office/textcodec.h"
#include "support/twoclerks.h"

namespace {

// Tests the web-shop order import dialog against each database engine: Big5 export text is written
// to a temp file, handed to the dialog through its replaceable static file chooser, and the
// stock_m, custom and stock_item rows and the script's last message are checked; S turns the UTF-8
// literals into QString. The fixture extends OrderLineTest, restores the chooser in TearDown, and
// sums the rows of the three written tables so a failed run can be shown to write nothing. Cases
// cover the full sample export, no file and a missing file, the stop at an existing order,
// malformed and overlong fields, the header a dialog remembers between runs, the editor moving to
// the last order, and a product delete that waits on an uncommitted run.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// "四", "會", "尚" and "稅" end in the byte of "|" in Big5.
const char *const kExport[] = {
    "C|W000|001|A001|1|x|10|10|無|", // before any A: ignored
    "A|W001|20240517|C900|四維會館|02-1111|x|台北市四維路1號|x|1000|50|60|",
    ("B|C900|四維會館|台北市四維路1號|尚先生|02-1111|02-2222|shop@example.com|x|19800317|x|0933|2|20240101|12345678|"
     "四維稅務|"),
    "B|C001|改過的名字|改過的地址|x|x|x|x|x|19800101|x|x|1|20240101|x|x|",
    "C|W001|001|A001|2|x|92.5|185|無|",
    "C|W001|002|A002|1|x|47|47|紅|",
    "",
    "C|W001|003|ZZZ|1|x|5|5|無|",
    "a|W009|20240517|C001|x|x|x|x|x|1|1|1|",
    "A|W002|20240518|C001|大同五金行|02-1234|x|台北市|x|10|0||",
    "C|W002|001|A003|1|x|3|3|四號|",
    "C|W002|002|A001|1|x|93.5|93.5|無|",
};

QByteArray big5(const QStringList &lines)
{
    // Joins with CRLF and adds one after the last record, so the last record also ends a line:
    // {"A|..", "C|.."} becomes "A|..\r\nC|..\r\n" before encoding, and an empty element becomes a
    // blank line.
    return qoffice::encodeText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), qoffice::Encoding::Big5);
}

QStringList exportLines()
{
    // Keeps kExport's order and its empty entry, which the import is expected to skip as a blank
    // line.
    QStringList lines;
    for (const char *l : kExport)
        lines << S(l);
    return lines;
}

} // namespace

class WebShopImportTest : public OrderLineTest {
protected:
    void TearDown() override
    {
        // chooseFile is static and shared by every dialog, so it is put back first; otherwise a
        // later test's dialog would get this test's lambda and path.
        WebShopImportDialog::chooseFile = m_defaultChooser;
        OrderLineTest::TearDown();
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // Cases reuse names such as "bad.txt" and "long.txt", so Truncate drops the previous
        // case's bytes; a failed open is reported, but the path is still returned.
        const QString path = QDir(qtest::tempDir()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    /// The dialog as the customer-order editor opens it.
    std::unique_ptr<WebShopImportDialog> openDialog()
    {
        // The global is set before construction so the new dialog is built for the customer-order
        // kind that kind() reports in the editor test.
        main_stock_type = S("訂購");
        return std::make_unique<WebShopImportDialog>();
    }

    void importFile(WebShopImportDialog &d, const QString &path)
    {
        // The lambda keeps its own copy of path, so it stays valid after importFile returns;
        // browse must be clicked before import so the dialog holds the path when the import
        // starts.
        WebShopImportDialog::chooseFile = [path](QWidget *) { return path; };
        d.browseButton()->click();
        d.importButton()->click();
    }

    // A null or missing result reads as an empty QString.
    QString value(const QString &sql, const QVariantList &values = {}) { return scalar(sql, values).toString(); }
    int rowsWritten()
    {
        // Counts only inserted rows in the three tables an import writes to, so it shows that a
        // failed run added nothing; it does not detect changes to existing rows.
        return count(QStringLiteral("select count(*) from stock_m"))
               + count(QStringLiteral("select count(*) from custom"))
               + count(QStringLiteral("select count(*) from stock_item"));
    }

    // Taken when the fixture is constructed, before any test replaces chooseFile, so TearDown can
    // put the real chooser back.
    std::function<QString(QWidget *)> m_defaultChooser = WebShopImportDialog::chooseFile;
};

TEST_P(WebShopImportTest, WritesOrdersCustomersAndLinesOfTheExport)
{
    auto d = openDialog();
    EXPECT_EQ(d->windowTitle(), S("Kalvori 匯入"));
    // The box offers two currencies and starts on the home one; choosing US$ checks that the
    // chosen currency, not the default, reaches stock_cash and item_cash.
    EXPECT_EQ(d->currencyBox()->currentText(), QStringLiteral("NT$")); // the company's home currency
    EXPECT_EQ(d->currencyBox()->count(), 2);
    d->currencyBox()->setCurrentText(QStringLiteral("US$"));
    importFile(*d, writeFile(QStringLiteral("orders.txt"), big5(exportLines())));
    EXPECT_TRUE(script->lastText().startsWith(S("拋轉完畢!\n訂單 "))) << script->lastText().toStdString();
    EXPECT_EQ(script->lastCaption(), S("資料完成"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Information);
    // The last A record written is W002, so lastOrder reports it and not W001.
    EXPECT_EQ(d->lastOrder(), QStringLiteral("W002"));

    // The header of W001.
    const auto header = db().rows(
        QStringLiteral("select stock_date, stock_date1, stock_acctmon, stock_ip, stock_name, stock_att, stock_tel1, "
                       "stock_add, stock_add1, stock_sum, stock_text, stock_option, stock_total, rec_type, acct_no, "
                       "stock_save, stock_sale, stock_savetime, stock_cash, stock_cash1, stock_invtype, stock_rate, "
                       "stock_sname from stock_m where comp = ? and stock_type = '訂購' and stock_no = 'W001'"),
        {kComp});
    ASSERT_EQ(header.size(), 1u);
    const QVariantList &h = header.front();
    // The file's 20240517 is stored as 2024/05/17 in both dates, and its month as the accounting
    // month 2024/05.
    EXPECT_EQ(h.value(0).toString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(h.value(1).toString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(h.value(2).toString(), QStringLiteral("2024/05"));
    EXPECT_EQ(h.value(3).toString(), QStringLiteral("C900"));
    EXPECT_EQ(h.value(4).toString(), S("四維會館"));
    // The A record's fifth field fills both the name and the attention column, and its eighth
    // field fills both address columns.
    EXPECT_EQ(h.value(5).toString(), S("四維會館"));
    EXPECT_EQ(h.value(6).toString(), QStringLiteral("02-1111"));
    EXPECT_EQ(h.value(7).toString(), S("台北市四維路1號"));
    EXPECT_EQ(h.value(8).toString(), S("台北市四維路1號"));
    // Fields 10 to 12 of the A record (1000, 50, 60) go to sum, tax and freight; the total is
    // their plain sum, 1000 + 50 + 60 = 1110.
    EXPECT_DOUBLE_EQ(h.value(9).toDouble(), 1000);
    EXPECT_DOUBLE_EQ(h.value(10).toDouble(), 50);
    EXPECT_DOUBLE_EQ(h.value(11).toDouble(), 60);
    EXPECT_DOUBLE_EQ(h.value(12).toDouble(), 1110); // the plain sum, tax as the file says
    EXPECT_EQ(h.value(13).toString(), QStringLiteral("O"));
    EXPECT_EQ(h.value(14).toString(), S("未結"));
    EXPECT_EQ(h.value(15).toString(), S("測試員"));
    EXPECT_EQ(h.value(16).toString(), S("測試員"));
    EXPECT_EQ(h.value(17).toString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(h.value(18).toString(), QStringLiteral("US$"));
    // 30 is in no field of the record, so it comes with the chosen currency and not from the file.
    EXPECT_DOUBLE_EQ(h.value(19).toDouble(), 30);
    EXPECT_EQ(h.value(20).toString(), S("外加"));
    EXPECT_DOUBLE_EQ(h.value(21).toDouble(), 0.05);
    EXPECT_EQ(h.value(22).toString(), QString()); // every other column empty
    // An empty freight field stores no value; the total counts it as 0.
    EXPECT_TRUE(scalar(QStringLiteral("select stock_option from stock_m where stock_no = 'W002'")).isNull());
    // W002's freight field is empty, so its total is 10 + 0 + 0 = 10.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select stock_total from stock_m where stock_no = 'W002'")).toDouble(), 10);

    // The new customer with its defaults; the known one left alone.
    const auto customer =
        db().rows(QStringLiteral(
                      "select cus_name, cus_fname, cus_add, cus_add1, cus_att, cus_tel1, cus_fax, cus_mail, cus_birth, "
                      "cus_tel2, cus_level, cus_date, cus_inv, cus_title, cus_text, cus_rate, cus_source "
                      "from custom where comp = ? and cus_type = 'C' and cus_no = 'C900'"),
                  {kComp});
    ASSERT_EQ(customer.size(), 1u);
    QStringList got;
    for (const QVariant &v : customer.front())
        got << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
    // The birth field 19800317 keeps only month and day, 03/17; the last three values appear
    // nowhere in the B record and are the new customer's defaults.
    EXPECT_EQ(got, (QStringList{S("四維會館"), S("四維會館"), S("台北市四維路1號"), S("台北市四維路1號"), S("尚先生"),
                                QStringLiteral("02-1111"), QStringLiteral("02-2222"),
                                QStringLiteral("shop@example.com"), QStringLiteral("03/17"), QStringLiteral("0933"),
                                QStringLiteral("2"), QStringLiteral("2024/01/01"), QStringLiteral("12345678"),
                                S("四維稅務"), S("外加"), QStringLiteral("0.05"), S("網站")}));
    // C001 already exists, so its B record with a changed name and address is not applied and the
    // stored name and address stay.
    EXPECT_EQ(value(QStringLiteral("select cus_name from custom where cus_no = 'C001'")), S("大同"));
    EXPECT_EQ(value(QStringLiteral("select cus_add from custom where cus_no = 'C001'")), S("台北市"));

    // Lines: the C before any A is ignored, so is the small "a".
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_no = 'W000'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_no = 'W009'")), 0);
    const auto lines = db().rows(
        QStringLiteral("select stock_no, stock_sn, item_no, item_name, item_ps, item_p0, item_dis, item_q, item_p, "
                       "item_s, item_sp, item_sp1, stock_date, stock_ip, item_cash, item_cash1, rec_type, stock_type "
                       "from stock_item where comp = ? order by stock_no, stock_sn"),
        {kComp});
    // Three lines of W001, including the unknown product ZZZ, and two of W002; the blank line
    // between them adds none.
    ASSERT_EQ(lines.size(), 5u);
    auto line = [&lines](size_t i) {
        QStringList cells;
        // A null cell shows as "-" and a double through QString::number, so a list price of 100.0
        // reads "100".
        for (const QVariant &v : lines[i])
            cells << (v.isNull()                        ? QStringLiteral("-")
                      : v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                        : v.toString());
        return cells.join(QLatin1Char('|'));
    };
    // 92.5 of 100 is 92 (halves to the even neighbour), 93.5 is 94; a list
    // price of 0 gives 0; an unknown product keeps no name and no discount.
    EXPECT_EQ(line(0), S("W001|001|A001|螺絲|個|100|92|2|92.5|185|||2024/05/17|C900|US$|30|O|訂購"));
    // 47 of a list price of 50 gives a discount of 94.
    EXPECT_EQ(line(1), S("W001|002|A002|螺帽|個|50|94|1|47|47|紅||2024/05/17|C900|US$|30|O|訂購"));
    EXPECT_EQ(line(2), S("W001|003|ZZZ|||-|-|1|5|5|||2024/05/17|C900|US$|30|O|訂購"));
    // "四號" contains a Big5 byte equal to "|", yet it stays one colour field, so fields are split
    // on decoded text and not on raw bytes.
    EXPECT_EQ(line(3), S("W002|001|A003|墊片|個|0|0|1|3|3|四號||2024/05/18|C001|US$|30|O|訂購"));
    EXPECT_EQ(line(4), S("W002|002|A001|螺絲|個|100|94|1|93.5|93.5|||2024/05/18|C001|US$|30|O|訂購"));
}

TEST_P(WebShopImportTest, WithoutAFileNothingIsRead)
{
    auto d = openDialog();
    const int before = rowsWritten();
    // Import is pressed without browse, so the dialog holds no path and the chooser is never
    // asked.
    d->importButton()->click();
    EXPECT_EQ(script->lastText(), S("請選擇轉入檔案!"));
    EXPECT_EQ(script->lastCaption(), S("資料錯誤"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
    EXPECT_EQ(rowsWritten(), before);
}

TEST_P(WebShopImportTest, AnExistingOrderStopsTheImportThereKeepingWhatCameBefore)
{
    // W002 is already stored with a single line of quantity 2, so the import must refuse the
    // file's W002.
    storeOrder(S("訂購"), QStringLiteral("W002"), QStringLiteral("2024/05/01"), QStringLiteral("C001"));
    auto d = openDialog();
    importFile(*d, writeFile(QStringLiteral("again.txt"),
                             big5({S("A|W001|20240517|C001|甲|1|x|台北|x|1|0|0|"), S("C|W001|001|A001|1|x|1|1|無|"),
                                   S("A|W002|20240517|C001|乙|1|x|台北|x|1|0|0|"), S("C|W002|001|A001|9|x|1|9|無|"),
                                   S("A|W003|20240517|C001|丙|1|x|台北|x|1|0|0|")})));
    // The run stops at W002: W001 and its line, written before it, are kept, and W003 is never
    // reached.
    EXPECT_EQ(script->lastText(), S("單據已經存在不可重複拋轉!"));
    EXPECT_EQ(script->lastCaption(), S("資料錯誤"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
    EXPECT_EQ(column(QStringLiteral("select stock_no from stock_m where stock_type = '訂購' order by stock_no")),
              (QStringList{QStringLiteral("W001"), QStringLiteral("W002")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_no = 'W001'")), 1);
    // The stored order keeps its own line.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_no = 'W002' and item_q = 2")), 1);
    // lastOrder names the last order actually written, W001, not the one refused.
    EXPECT_EQ(d->lastOrder(), QStringLiteral("W001"));
}

TEST_P(WebShopImportTest, ABadRecordWritesNothingAndNamesItsLine)
{
    const QString header = S("A|W001|20240517|C900|甲|1|x|台北|x|100|5|0|");
    const QString customer = S("B|C900|甲|台北|x|x|x|x|x|19800101|x|x|1|20240101|x|x|");
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *says;
    } cases[] = {
        {"quantity", big5({header, customer, S("C|W001|001|A001|二|x|1|1|無|")}), "第 3 行第 5 欄的數量「二」不是數字"},
        {"amount", big5({QString(header).replace(QStringLiteral("|100|"), QStringLiteral("|1O0|")), customer}),
         "第 1 行第 10 欄"},
        {"not finite", big5({header, customer, S("C|W001|001|A001|1|x|inf|1|無|")}), "第 3 行第 7 欄的單價「inf」"},
        {"nan", big5({header, customer, S("C|W001|001|A001|nan|x|1|1|無|")}), "第 3 行第 5 欄的數量「nan」"},
        {"beyond a double", big5({header, customer, S("C|W001|001|A001|1e400|x|1|1|無|")}),
         "第 3 行第 5 欄的數量「1e400」"},
        // Read a line at a time: a bare CR does not end a line, the bad record's number still counts.
        {"late in a long file",
         big5({header, customer, S("C|W001|001|A001|1|x|1|1|無|\rC|W001|002|A001|1|x|1|1|無|"), QString(200000, u' '),
               S("C|W001|003|A001|x|x|1|1|無|")}),
         "第 5 行第 5 欄的數量「x」"},
        {"short", big5({customer, header, S("C|W001|001|A001|1|x|")}), "第 3 行的 C 記錄只有 6 個欄位, 至少需要 9 個"},
        {"short customer", big5({header, S("B|C900|甲|")}), "第 2 行的 B 記錄只有 3 個欄位"},
        {"undecodable", big5({header, customer}) + QByteArray("C|W001|001|\xFF\xFF|1|x|1|1|\r\n"), "第 3 行"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken per case, so each case alone must leave all three tables as they were.
        const int before = rowsWritten();
        auto d = openDialog();
        importFile(*d, writeFile(QStringLiteral("bad.txt"), c.bytes));
        EXPECT_TRUE(script->lastText().contains(S(c.says))) << script->lastText().toStdString();
        EXPECT_EQ(script->lastCaption(), S("資料錯誤"));
        EXPECT_EQ(rowsWritten(), before);
        // A run that fails writes no order, so lastOrder stays empty.
        EXPECT_TRUE(d->lastOrder().isEmpty());
    }

    // The corrected file imports cleanly.
    auto d = openDialog();
    importFile(*d, writeFile(QStringLiteral("good.txt"), big5({header, customer, S("C|W001|001|A001|2|x|1|2|無|")})));
    // After the failed cases, the same data with a valid quantity imports and reports one order,
    // one new customer and one line.
    EXPECT_EQ(script->lastText(), S("拋轉完畢!\n訂單 1 張、新客戶 1 位、明細 1 筆"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_no = 'W001' and item_q = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from custom where cus_no = 'C900'")), 1);
}

// A text longer than the column it goes to writes nothing: the message names
// its line and field and quotes its first characters and its length; a text
// as long as its column is written whole. A non-number of a million
// characters is named in as few words.
TEST_P(WebShopImportTest, ATextLongerThanItsColumnWritesNothingAndNamesItsLineAndField)
{
    const auto header = [](const QString &order, const QString &address, const QString &amount) {
        // Fills the order number (field 2), the address (field 8) and the amount (field 10) of an
        // A record.
        return S("A|%1|20240517|C900|甲|1|x|%2|x|%3|5|0|").arg(order, address, amount);
    };
    const auto customer = [](const QString &number, const QString &address) {
        return S("B|%1|甲|%2|x|x|x|x|x|19800101|x|x|1|20240101|x|x|").arg(number, address);
    };
    const auto line = [](const QString &item) { return S("C|W001|001|%1|1|x|1|1|無|").arg(item); };
    // A million-character address, and the 30-character head that the message quotes in front of
    // the total length.
    const QString million = QString(1000000, u'址');
    const QString head = QString(30, u'址');
    const struct {
        const char *name;
        QStringList file;
        QString says; // empty: written
    } cases[] = {
        {"an amount of a million letters",
         {header(S("W001"), S("台北"), QString(1000000, u'x'))},
         S("第 1 行第 10 欄的金額「") + QString(30, u'x') + S("…(共 1,000,000 字)」不是數字!")},
        {"an address of a million characters",
         {header(S("W001"), million, S("100"))},
         S("第 1 行第 8 欄的地址「") + head + S("…(共 1,000,000 字)」超過 50 個字!")},
        {"an address one longer than its column",
         {header(S("W001"), QString(51, u'址'), S("100"))},
         S("第 1 行第 8 欄的地址「") + head + S("…(共 51 字)」超過 50 個字!")},
        {"an order number", {header(QString(51, u'W'), S("台北"), S("100"))}, S("第 1 行第 2 欄的訂單編號「")},
        {"a customer number",
         {header(S("W001"), S("台北"), S("100")), customer(QString(21, u'C'), S("台北"))},
         S("第 2 行第 2 欄的客戶編號「") + QString(21, u'C') + S("」超過 20 個字!")},
        {"a customer's address",
         {header(S("W001"), S("台北"), S("100")), customer(S("C900"), QString(256, u'址'))},
         S("第 2 行第 4 欄的地址「") + head + S("…(共 256 字)」超過 255 個字!")},
        {"a product number",
         {header(S("W001"), S("台北"), S("100")), line(QString(51, u'A'))},
         S("第 2 行第 4 欄的產品編號「") + QString(30, u'A') + S("…(共 51 字)」超過 50 個字!")},
        {"texts as long as their columns",
         {header(S("W001"), QString(50, u'址'), S("100")), customer(QString(20, u'C'), QString(255, u'址')),
          line(QString(50, u'A'))},
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // W001 is removed before each case, so the last case's order is not refused as already
        // existing.
        exec(QStringLiteral("delete from stock_m where stock_no = 'W001'"));
        exec(QStringLiteral("delete from stock_item where stock_no = 'W001'"));
        const int before = rowsWritten();
        auto d = openDialog();
        importFile(*d, writeFile(QStringLiteral("long.txt"), big5(c.file)));
        if (c.says.isEmpty()) {
            EXPECT_TRUE(script->lastText().startsWith(S("拋轉完畢!"))) << script->lastText().toStdString();
            // At exactly 50, 255 and 50 characters, the address, the customer address and the
            // product number are stored whole, not cut.
            EXPECT_EQ(value(QStringLiteral("select stock_add1 from stock_m where stock_no = 'W001'")),
                      QString(50, u'址'));
            EXPECT_EQ(value(QStringLiteral("select cus_add1 from custom where cus_no = ?"), {QString(20, u'C')}),
                      QString(255, u'址'));
            EXPECT_EQ(value(QStringLiteral("select item_no from stock_item where stock_no = 'W001'")),
                      QString(50, u'A'));
            continue;
        }
        EXPECT_TRUE(script->lastText().startsWith(c.says)) << script->lastText().toStdString();
        EXPECT_TRUE(script->lastText().endsWith(S("\n未轉入任何資料, 請修正檔案後再轉入。")));
        // However long the offending text, the message stays under 150 characters.
        EXPECT_LT(script->lastText().size(), 150);
        EXPECT_EQ(script->lastCaption(), S("資料錯誤"));
        EXPECT_EQ(rowsWritten(), before);
    }
}

// A line keeps the file's line number ("1", not "001"); the order editor
// shows an order of ten lines and more in that order.
TEST_P(WebShopImportTest, OrdersAreSavedAsTypedOnesAndTheirLinesKeepTheFilesNumbers)
{
    auto d = openDialog();
    QStringList file{S("A|W001|20240517|C001|甲|1|x|台北|x|150|0|0|")};
    QStringList expected;
    // Eleven lines numbered 1 to 11 without padding, A001 on odd and A002 on even numbers, each
    // with quantity n, so ordering by item_q gives file order; stock_sn is text, so ordering by it
    // would put "10" and "11" before "2".
    for (int n = 1; n <= 11; ++n) {
        const QString item = n % 2 ? QStringLiteral("A001") : QStringLiteral("A002");
        file << S("C|W001|%1|%2|%3|x|10|10|無|").arg(n).arg(item).arg(n);
        expected << QString::number(n) + item;
    }
    importFile(*d, writeFile(QStringLiteral("orders.txt"), big5(file)));
    EXPECT_TRUE(script->lastText().startsWith(S("拋轉完畢!"))) << script->lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select stock_sn || item_no from stock_item where stock_no = 'W001' "
                                    "order by item_q")),
              expected);
    EXPECT_EQ(value(QStringLiteral("select item_invtype from stock_item where stock_sn = '1'")), S("外加"));
    // acct_style is 0 and stock_ch is the importing user's name, joined here into one value.
    EXPECT_EQ(value(QStringLiteral("select acct_style || stock_ch from stock_m where stock_no = 'W001'")),
              S("0測試員"));
    auto w = openEditor(S("訂購"));
    // The editor must list all eleven lines in file order, the way it lists a typed order's lines.
    ASSERT_TRUE(w->showNumber(QStringLiteral("W001")));
    QStringList shown;
    for (w->lines().first(); !w->lines().eof(); w->lines().next())
        shown << w->lines().fieldByName(QStringLiteral("stock_sn")).asString()
                     + w->lines().fieldByName(QStringLiteral("item_no")).asString();
    EXPECT_EQ(shown, expected);

    // An order needs its customer, as a typed one does.
    const int before = rowsWritten();
    importFile(*d, writeFile(QStringLiteral("nobody.txt"), big5({S("A|W002|20240517|C001|甲|1|x|台北|x|1|0|0|"),
                                                                 S("A|W003|20240517||乙|1|x|台北|x|1|0|0|")})));
    EXPECT_TRUE(script->lastText().contains(S("第 2 行的訂單 W003 沒有客戶編號"))) << script->lastText().toStdString();
    EXPECT_EQ(script->lastCaption(), S("資料錯誤"));
    EXPECT_EQ(rowsWritten(), before);
}

TEST_P(WebShopImportTest, AFileThatCannotBeReadWritesNothing)
{
    auto d = openDialog();
    const int before = rowsWritten();
    // The chooser returns a path in the temp folder that was never written, so the file cannot be
    // opened.
    importFile(*d, QDir(qtest::tempDir()).filePath(QStringLiteral("missing.txt")));
    EXPECT_TRUE(script->lastText().contains(S("無法讀取檔案"))) << script->lastText().toStdString();
    EXPECT_EQ(script->lastCaption(), S("資料錯誤"));
    EXPECT_EQ(rowsWritten(), before);
}

TEST_P(WebShopImportTest, LinesOfALaterRunTakeTheHeaderWrittenLastInTheDialog)
{
    auto d = openDialog();
    // The first run writes W001 with date 20240517 and customer C001, and the dialog remembers
    // that header.
    importFile(*d, writeFile(QStringLiteral("first.txt"), big5({S("A|W001|20240517|C001|甲|1|x|台北|x|1|0|0|")})));
    // A failed run leaves the header of the first.
    importFile(*d, writeFile(QStringLiteral("bad.txt"),
                             big5({S("A|W005|20240520|C002|乙|1|x|台北|x|1|0|0|"), S("C|W005|001|A001|x|x|1|1|無|")})));
    // This file has only a C record; it keeps its own W007 but takes the date and customer of
    // W001, the header written last in this dialog, not those of the failed W005.
    importFile(*d, writeFile(QStringLiteral("second.txt"), big5({S("C|W007|001|A001|1|x|1|1|無|")})));
    EXPECT_TRUE(script->lastText().startsWith(S("拋轉完畢!"))) << script->lastText().toStdString();
    const auto rows = db().rows(QStringLiteral("select stock_no, stock_date, stock_ip from stock_item"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(0).toString(), QStringLiteral("W007"));
    EXPECT_EQ(rows.front().value(1).toString(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(rows.front().value(2).toString(), QStringLiteral("C001"));

    // In a dialog just opened the same line is ignored.
    auto fresh = openDialog();
    // A new dialog remembers no header, so the lone C record has nothing to attach to and is
    // ignored.
    importFile(*fresh, writeFile(QStringLiteral("second.txt"), big5({S("C|W008|001|A001|1|x|1|1|無|")})));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_no = 'W008'")), 0);
}

TEST_P(WebShopImportTest, TheEditorShowsTheLastOrderWritten)
{
    storeOrder(S("訂購"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"));
    auto w = openEditor(S("訂購"));
    ASSERT_TRUE(w->webShopImportButton()->isVisibleTo(w.get()));
    const QString path = writeFile(QStringLiteral("orders.txt"), big5(exportLines()));
    // Runs when the editor opens the dialog modally: it imports the full export, then leaves the
    // dialog.
    script->onModal([this, path](QDialog &d) {
        auto &dialog = dynamic_cast<WebShopImportDialog &>(d);
        EXPECT_EQ(dialog.kind(), S("訂購"));
        importFile(dialog, path);
        dialog.leaveButton()->click();
        return 0;
    });
    w->webShopImportButton()->click();
    // The editor moves to W002, the last order written, and loads its two lines.
    EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_no")).asString(), QStringLiteral("W002"));
    EXPECT_EQ(w->lines().recordCount(), 2);

    // An import that writes nothing leaves the editor where it was.
    script->onModal([](QDialog &d) {
        dynamic_cast<WebShopImportDialog &>(d).leaveButton()->click();
        return 0;
    });
    w->webShopImportButton()->click();
    EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_no")).asString(), QStringLiteral("W002"));
    // Moving to the stored order first shows that a visit without an import leaves the editor on
    // whatever it showed, not on the last imported order.
    ASSERT_TRUE(w->showNumber(QStringLiteral("R1130501001")));
    script->onModal([](QDialog &d) {
        dynamic_cast<WebShopImportDialog &>(d).leaveButton()->click();
        return 0;
    });
    w->webShopImportButton()->click();
    EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_no")).asString(), QStringLiteral("R1130501001"));
}

// A line of an order written in an earlier run names its product, held as
// an order's lines are: the product's delete deciding in 產品資料 while
// the run is written and not yet committed waits for it and is refused.
TEST_P(WebShopImportTest, AProductDeleteWhileAStrayLineOfItIsNotCommittedIsRefused)
{
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "on SQLite the run's transaction holds the file's write lock, so no clerk decides during it";
    ProductWindow products;
    ASSERT_TRUE(products.products().locate(QStringLiteral("item_no"), {QStringLiteral("A001")}));
    quelt::WebShopImportResult result;
    // The first lambda runs the import on another connection and holds its writes uncommitted
    // while the second lambda tries the delete.
    qtest::whileAnotherHoldsWrites(
        *m_db,
        [&](qdb::Connection &other) {
            // Stands in for an earlier run of the dialog: a header was written for W001 with a
            // date, a customer and a currency, so the lone C record for W007 is accepted.
            quelt::WebShopImportContext earlier;
            earlier.headerWritten = true;
            earlier.stockDate = QStringLiteral("2024/05/17");
            earlier.stockIp = QStringLiteral("C001");
            earlier.currency = QStringLiteral("NT$");
            earlier.lastOrder = QStringLiteral("W001");
            const quelt::WebShopImportRequest request{
                main_comp,      S("訂購"),           QStringLiteral("NT$"),
                main_user_name, QStringLiteral("5"), QStringLiteral("2024/05/17")};
            result = quelt::importWebShopText(other, big5({S("C|W007|001|A001|1|x|1|1|無|")}), request, earlier);
        },
        [&] {
            // Answers Yes to the delete question, so the refusal comes from the stored lines and
            // not from the user.
            script->answer(QMessageBox::Yes);
            products.toolbar()->deleteButton()->click();
        });
    // The import completes, the delete is refused, the product stays, and W007's line of it is
    // committed.
    EXPECT_EQ(result.outcome, quelt::WebShopImportResult::Outcome::Done) << result.message.toStdString();
    EXPECT_EQ(lastText(), S("已有單據不可刪除!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from item where item_no = 'A001'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_no = 'W007' and item_no = 'A001'")), 1);
}

// Runs every test of the fixture once per database engine.
QUELT_INSTANTIATE_ENGINES(WebShopImportTest);
