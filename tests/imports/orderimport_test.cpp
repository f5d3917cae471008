// The spreadsheet order import ("excel_stock"): the layouts' title mappings,
// the marks and messages of the load, and the documents the transfer writes
// for each of the four kinds, also as the sale and purchase editor opens it.

#include "importfixture.h"

#include "common/globals.h"
#include "documents/tradedocumentwindow.h"
#include "master/partypicker.h"
#include "imports/orderimportdialog.h"
#include "imports/sheetimport.h"
#include "platform/office/sheetreader.h"
#include "platform/office/xlsxwriter.h"
#include "support/handmadezip.h"
#include "support/typing.h"

namespace {

// The titles of the 網站 layout in column order; web() fills a row in the same order, so index 3 is
// the address and index 12 the freight.
const QStringList kWebTitles{
    QStringLiteral("訂單編號"),   QStringLiteral("收件人行動電話"), QStringLiteral("收件人姓名"),
    QStringLiteral("收件人地址"), QStringLiteral("產品編號"),       QStringLiteral("數量"),
    QStringLiteral("單價"),       QStringLiteral("顏色"),           QStringLiteral("備註"),
    QStringLiteral("尺寸"),       QStringLiteral("發票號碼"),       QStringLiteral("出貨日期"),
    QStringLiteral("運費")};
// The titles of the YAHOO layout; its price column is 成本小計 and its last column is the postal code.
const QStringList kYahooTitles{QStringLiteral("訂單編號"),   QStringLiteral("收件人手機"),
                               QStringLiteral("收件人姓名"), QStringLiteral("收件人地址"),
                               QStringLiteral("供應商料號"), QStringLiteral("數量"),
                               QStringLiteral("成本小計"),   QStringLiteral("商品屬性"),
                               QStringLiteral("購物車備註"), QStringLiteral("收件人郵遞區號")};

// Builds one 網站 row with a fixed phone, address, colour, memo and size; the subtotal argument
// lands in the 單價 column, and empty arguments become blank cells because writeSheet skips empty
// texts.
QStringList web(const char *order, const char *item, const char *qty, const char *subtotal, const char *freight = "",
                const char *invoice = "", const char *name = "王小明", const char *date = "2024/05/10")
{
    return {QString::fromUtf8(order),    QStringLiteral("0911-111"), QString::fromUtf8(name),
            QStringLiteral("台北市"),    QString::fromUtf8(item),    QString::fromUtf8(qty),
            QString::fromUtf8(subtotal), QStringLiteral("紅"),       QStringLiteral("快送"),
            QStringLiteral("L"),         QString::fromUtf8(invoice), QString::fromUtf8(date),
            QString::fromUtf8(freight)};
}

class OrderImportTest : public ImportTest {
protected:
    std::unique_ptr<OrderImportDialog> openDialog(const QString &kind)
    {
        // The dialog takes its kind from main_stock_type, so the global is set before the dialog
        // is constructed.
        main_stock_type = kind;
        return std::make_unique<OrderImportDialog>();
    }

    /// Loads a sheet through the dialog's "匯入".
    void load(OrderImportDialog &d, const QString &path, const QString &party = QStringLiteral("C001"),
              const QString &layout = QStringLiteral("網站"))
    {
        // The boxes are filled directly, the read-only ones too, since setText works regardless of
        // read-only; 匯入 then loads with whatever they hold, including empty values.
        d.layoutBox()->setEditText(layout);
        d.fileEdit()->setText(path);
        d.partyEdit()->setText(party);
        d.importButton()->click();
    }

    // Both counts are limited to the test company.
    int documents() { return count(QStringLiteral("select count(*) from stock_m where comp = ?"), {kComp}); }
    int lines() { return count(QStringLiteral("select count(*) from stock_item where comp = ?"), {kComp}); }
};

TEST_P(OrderImportTest, EachLayoutMapsItsTitles)
{
    // One sheet carrying the titles of both layouts.
    const QStringList titles{"訂單編號", "收件人行動電話", "收件人手機", "收件人姓名", "收件人地址",
                             "產品編號", "供應商料號",     "數量",       "單價",       "成本小計",
                             "顏色",     "商品屬性",       "備註",       "購物車備註", "收件人郵遞區號",
                             "尺寸",     "發票號碼",       "出貨日期",   "運費"};
    // The values line up with the titles, so each layout picks a different phone, product, price,
    // colour, memo and postal code out of the same row.
    const QStringList values{"W001",       "0911-111",   "0922-222", "王小明", "台北市信義路", "A001", "A002", "2",
                             "200",        "90",         "紅",       "藍",     "快送",         "週末", "110",  "L",
                             "AB12345678", "2024/05/10", "60"};
    const QString path = writeSheet(QStringLiteral("both.xlsx"), titles, {values});
    // A layout the dialog does not know, "yahoo" in lower case among them, loads only the order
    // number; the empty product is then marked 錯誤 in P15.
    const QStringList onlyNumber{"W001", "", "", "", "", "", "", "", "", "", "", "", "", "", "錯誤"};
    // 網站 leaves P10 empty, having no postal code; YAHOO has no size, invoice or freight, and with
    // no date column its date is today, 2024/05/17.
    const struct {
        const char *layout;
        QStringList expected; // P01 .. P15
    } cases[] = {
        {"網站",
         {"W001", "0911-111", "王小明", "台北市信義路", "A001", "2", "200", "紅", "快送", "", "L", "AB12345678",
          "2024/05/10", "60", ""}},
        {"YAHOO",
         {"W001", "0922-222", "王小明", "台北市信義路", "A002", "2", "90", "藍", "週末", "110", "", "", "2024/05/17",
          "", ""}},
        {"其他", onlyNumber},
        {"yahoo", onlyNumber},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        auto d = openDialog(QStringLiteral("銷貨"));
        load(*d, path, QStringLiteral("C001"), QString::fromUtf8(c.layout));
        EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
        const QList<QStringList> rows = scratchRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.front(), c.expected);
        // The dialog's grid dataset shows the same single row as the scratch table.
        EXPECT_EQ(d->rows().recordCount(), 1);
        // Messages are cleared so that each layout's load is judged by its own messages.
        script->clear();
    }
}

// The file and the party are chosen through 瀏覽: their boxes do not look
// like boxes to type into; the shop layout says its 單價 is the subtotal.
TEST_P(OrderImportTest, ChosenBoxesLookReadOnlyAndTheShopLayoutExplainsItsPrice)
{
    auto d = openDialog(QStringLiteral("銷貨"));
    for (QLineEdit *edit : {d->fileEdit(), d->partyEdit()}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // Both boxes are read-only and painted in the window colour rather than the base colour of
        // editable fields.
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Window));
    }
    // The dialog is shown because isVisible reports false for the note while its window is hidden.
    d->show();
    d->layoutBox()->setEditText(QStringLiteral("網站"));
    // The note about 小計 shows for 網站 and hides for YAHOO, whose price column is already named
    // 成本小計.
    EXPECT_TRUE(d->subtotalNote()->isVisible());
    EXPECT_TRUE(d->subtotalNote()->text().contains(QStringLiteral("小計")));
    d->layoutBox()->setEditText(QStringLiteral("YAHOO"));
    EXPECT_FALSE(d->subtotalNote()->isVisible());
}

TEST_P(OrderImportTest, RowsWithoutNumberAreDroppedAndUnknownProductsRefuseTheTransfer)
{
    // Of four rows, the one without an order number is dropped on load, leaving W001, W002 and
    // W003; W002 names an unknown product.
    const QString path = writeSheet(QStringLiteral("orders.xlsx"), kWebTitles,
                                    {web("W001", "A001", "1", "100"), web("", "A001", "1", "100"),
                                     web("W002", "ZZZ", "1", "100"), web("W003", "A002", "1", "50")});
    auto d = openDialog(QStringLiteral("銷貨"));
    load(*d, path);
    const QList<QStringList> rows = scratchRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).at(0), QStringLiteral("W001"));
    EXPECT_EQ(rows.at(1).at(0), QStringLiteral("W002"));
    // Index 14 is P15, the mark column: 錯誤 for W002, empty for W003's known product.
    EXPECT_EQ(rows.at(1).at(14), QStringLiteral("錯誤"));
    EXPECT_EQ(rows.at(2).at(14), QString());

    // One marked row refuses the whole transfer, so the valid W001 and W003 are not written
    // either.
    d->transferButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("部分產品料號錯誤無法轉入!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(documents(), 0);
    EXPECT_EQ(lines(), 0);

    // Corrected in the grid, the row is checked again and the transfer runs.
    ASSERT_TRUE(d->rows().locate(QStringLiteral("P01"), {QStringLiteral("W002")}));
    d->rows().edit();
    d->rows().fieldByName(QStringLiteral("P05")).setAsString(QStringLiteral("A002"));
    ASSERT_TRUE(d->rows().post());
    EXPECT_EQ(scratchRows().at(1).at(14), QString());
    // A row whose number is emptied in the grid goes.
    ASSERT_TRUE(d->rows().locate(QStringLiteral("P01"), {QStringLiteral("W003")}));
    d->rows().edit();
    // Posting a row whose order number was emptied removes it from the scratch table, leaving two
    // rows.
    d->rows().fieldByName(QStringLiteral("P01")).setAsString(QString());
    ASSERT_TRUE(d->rows().post());
    EXPECT_EQ(scratchRows().size(), 2);
    d->transferButton()->click();
    // The summary counts the written documents and lists their numbers; W003 went with its row.
    EXPECT_EQ(script->lastText(), QStringLiteral("拋轉完畢!\n寫入 2 張單據：W001、W002"));
    EXPECT_EQ(column(QStringLiteral("select stock_no from stock_m where comp = ? order by stock_no"), {kComp}),
              (QStringList{QStringLiteral("W001"), QStringLiteral("W002")}));
}

TEST_P(OrderImportTest, MissingInputsStopWithTheirMessages)
{
    const QString path = writeSheet(QStringLiteral("orders.xlsx"), kWebTitles, {web("W001", "A001", "1", "100")});
    // Each case leaves out one of layout, file and party; each gives its own critical message, and
    // nothing is loaded.
    const struct {
        const char *name;
        QString layout, file, party, message;
    } cases[] = {
        {"no layout", QString(), path, QStringLiteral("C001"), QStringLiteral("請選擇轉入類別!")},
        {"no file", QStringLiteral("網站"), QString(), QStringLiteral("C001"), QStringLiteral("請選擇轉入檔案!")},
        {"no party", QStringLiteral("網站"), path, QString(), QStringLiteral("請選擇轉對象!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = openDialog(QStringLiteral("銷貨"));
        load(*d, c.file, c.party, c.layout);
        EXPECT_EQ(script->lastText(), c.message);
        EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
        EXPECT_TRUE(scratchRows().isEmpty());
        script->clear();
    }

    // The transfer checks the party too.
    auto d = openDialog(QStringLiteral("銷貨"));
    // The party is cleared only after a good load, so the refusal comes from the transfer's own
    // check.
    load(*d, path);
    ASSERT_EQ(scratchRows().size(), 1);
    d->partyEdit()->clear();
    d->transferButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("請選擇轉對象!"));
    EXPECT_EQ(documents(), 0);

    // A sheet without "訂單編號" is refused and the rows loaded before stay.
    const QString noNumber =
        writeSheet(QStringLiteral("nonumber.xlsx"), {QStringLiteral("產品編號")}, {{QStringLiteral("A001")}});
    // The refused sheet lacks the order-number column; the row of the earlier load stays in the
    // scratch table.
    load(*d, noNumber);
    EXPECT_TRUE(script->lastText().contains(QStringLiteral("訂單編號"))) << script->lastText().toStdString();
    EXPECT_EQ(scratchRows().size(), 1);
    // So is a workbook without the sheet "sheet1".
    const QString otherSheet =
        writeSheet(QStringLiteral("other.xlsx"), kWebTitles, {web("W009", "A001", "1", "1")}, QStringLiteral("訂單"));
    // The workbook's only sheet is named 訂單, so the load finds no sheet to read and again keeps
    // the earlier row.
    load(*d, otherSheet);
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(scratchRows().size(), 1);
}

TEST_P(OrderImportTest, OneDocumentPerOrderForEachKind)
{
    // W001: three rows (one without list price, one of quantity 0), freight
    // and an invoice number; W002: one row.
    const QString path =
        writeSheet(QStringLiteral("orders.xlsx"), kWebTitles,
                   {web("W001", "A001", "2", "200", "60", "AB12345678"),
                    web("W001", "A003", "3", "30", "", "AB12345678"), web("W001", "A002", "0", "0", "", "AB12345678"),
                    web("W002", "A002", "1", "45", "", "", "李四", "2024/05/11")});
    // W001's subtotals 200 + 30 + 0 give 230. External tax: 230 × 0.05 = 11.5, rounded to 12, so
    // the total is 230 + 12 + 60 freight = 302. The inclusive C002 splits 230 into sum 219 and tax
    // 11, so 219 + 11 + 60 = 290. Exempt gives 230 + 60 = 290, and no tax kind gives the same
    // total with a null tax. Returns sign the total and the line amount negative with style −1;
    // sales and purchase returns move −2.
    const struct {
        const char *kind;
        const char *party;
        QString sum, tax, total, signedTotal, style, side, movement, lineAmount;
    } cases[] = {
        {"銷貨", "C001", "230", "12", "302", "302", "1", "ar", "-2", "200"},
        {"銷貨退回", "C002", "219", "11", "290", "-290", "-1", "ar", "2", "-200"},
        {"進貨", "S001", "230", "12", "302", "302", "1", "ap", "2", "200"},
        {"進貨退回", "S002", "230", "0", "290", "-290", "-1", "ap", "-2", "-200"},
        {"銷貨", "C004", "230", "", "290", "290", "1", "ar", "-2", "200"}, // no tax kind
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.party);
        // Headers and lines are emptied before each case, so the counts and the fixed numbers W001
        // and W002 belong to that case alone.
        exec(QStringLiteral("delete from stock_m"));
        exec(QStringLiteral("delete from stock_item"));
        const QString kind = QString::fromUtf8(c.kind);
        auto d = openDialog(kind);
        // The currency and warehouse are typed into the boxes, so the headers carry US$ and 門市
        // rather than the defaults.
        d->currencyBox()->setEditText(QStringLiteral("US$"));
        d->storeBox()->setEditText(QStringLiteral("門市"));
        load(*d, path, QString::fromUtf8(c.party));
        d->transferButton()->click();
        EXPECT_EQ(script->lastText(), QStringLiteral("拋轉完畢!\n寫入 2 張單據：W001、W002"));
        EXPECT_EQ(script->lastCaption(), QStringLiteral("資料完成"));
        EXPECT_EQ(script->messages().back().icon, QMessageBox::Information);
        ASSERT_EQ(documents(), 2);
        // The party's short name; the header stores it as stock_sname and its full name, the short
        // name followed by 公司, as stock_name.
        const QString partyName = row(QStringLiteral("select cus_name from custom where comp = ? and cus_no = ?"),
                                      {kComp, QString::fromUtf8(c.party)})
                                      .value(0);

        // The header copies the party's contact data, takes recipient, phone, address, invoice and
        // date from W001's first sheet row, and writes 三聯式 for its invoice number; stock_rate is
        // 0.05 in every case, even where no tax is charged.
        EXPECT_EQ(
            row(QStringLiteral("select stock_type, rec_type, stock_date, stock_acctmon, stock_save, "
                               "stock_savetime, stock_store, stock_cash, stock_cash1, stock_ip, stock_name, "
                               "stock_sname, stock_tel1, stock_tel2, stock_fax, stock_mobile, stock_add, "
                               "stock_att, stock_sale, stock_invname, stock_title, stock_rate, stock_reatt, "
                               "stock_retel, stock_add1, stock_ivno, stock_invdate, stock_invtype1, "
                               "stock_sum, stock_text, stock_option, stock_total, stock_acct, stock_ar, "
                               "acct_style, acct_type, acct_no from stock_m where comp = ? and stock_no = 'W001'"),
                {kComp}),
            (QStringList{kind,
                         "S",
                         "2024/05/10",
                         "2024/05",
                         "測試員",
                         "2024/05/17",
                         "門市",
                         "US$",
                         "30",
                         QString::fromUtf8(c.party),
                         partyName + "公司",
                         partyName,
                         "02-1",
                         "02-2",
                         "02-3",
                         "0911",
                         "台北市",
                         "王先生",
                         "業務甲",
                         "12345678",
                         "抬頭",
                         "0.05",
                         "王小明",
                         "0911-111",
                         "台北市",
                         "AB12345678",
                         "2024/05/10",
                         "三聯式",
                         c.sum,
                         c.tax,
                         "60",
                         c.total,
                         c.signedTotal,
                         c.signedTotal,
                         c.style,
                         c.side,
                         "未結"}));
        // W002 has no invoice number, so its invoice fields are empty, and with no freight
        // stock_option is 0.
        EXPECT_EQ(row(QStringLiteral("select stock_reatt, stock_date, stock_ivno, stock_invdate, stock_invtype1, "
                                     "stock_option from stock_m where comp = ? and stock_no = 'W002'"),
                      {kComp}),
                  (QStringList{"李四", "2024/05/11", "", "", "", "0"}));

        const QString lineSql = QStringLiteral(
            "select stock_sn, item_no, item_name, item_p0, item_ps, item_q, stock_num, item_s, stock_acct, item_p, "
            "item_dis, item_sp, item_sp1, item_memo, item_cash, item_cash1, stock_store, stock_date, stock_ip, "
            "rec_type, stock_type from stock_item where comp = ? and stock_no = 'W001' and stock_sn = ?");
        const QString party = QString::fromUtf8(c.party);
        // A001's line keeps the list price 100 and the unit price 200 / 2 = 100.
        EXPECT_EQ(
            row(lineSql, {kComp, QStringLiteral("001")}),
            (QStringList{"001", "A001", "螺絲", "100", "個", "2",    c.movement,   "200", c.lineAmount, "100", "100",
                         "紅",  "L",    "快送", "US$", "30", "門市", "2024/05/10", party, "S",          kind}));
        // No list price: discount 0; quantity 0: price 0.
        const QStringList noListPrice = row(lineSql, {kComp, QStringLiteral("002")});
        // mid(9, 2) is item_p and item_dis; A003's price is its subtotal over its quantity, 30 / 3
        // = 10.
        EXPECT_EQ(noListPrice.mid(9, 2), (QStringList{"10", "0"}));
        const QStringList noQuantity = row(lineSql, {kComp, QStringLiteral("003")});
        // mid(5, 6) covers item_q, stock_num, item_s, stock_acct, item_p and item_dis.
        EXPECT_EQ(noQuantity.mid(5, 6), (QStringList{"0", "0", "0", "0", "0", "0"}));
        // Three lines for W001 and one for W002.
        EXPECT_EQ(lines(), 4);

        // A second transfer writes nothing, even with the rows changed, and
        // says so.
        exec(QStringLiteral("update report1 set P07 = '999'"));
        d->transferButton()->click();
        EXPECT_EQ(script->lastText(), QStringLiteral("沒有寫入任何單據!\n單號已存在而略過 2 張：W001、W002"));
        EXPECT_EQ(documents(), 2);
        EXPECT_EQ(lines(), 4);
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where item_s = 999")), 0);
        script->clear();
    }
}

TEST_P(OrderImportTest, APurchaseFromTheSheetIsPostedAsATypedReceipt)
{
    // The receipt sets the product's cost (last purchase price) and keeps
    // the line's cost in the company's currency, as a typed one does.
    const QString path = writeSheet(QStringLiteral("orders.xlsx"), kWebTitles, {web("P001", "A001", "2", "240")});
    auto d = openDialog(QStringLiteral("進貨"));
    d->currencyBox()->setEditText(QStringLiteral("US$"));
    load(*d, path, QStringLiteral("S001"));
    d->transferButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("拋轉完畢!\n寫入 1 張單據：P001"));
    // The price is 240 / 2 = 120; the cost 3600 is 120 times the 30 that a US$ document carries in
    // stock_cash1, and the line takes S001's tax kind.
    EXPECT_EQ(row(QStringLiteral("select item_p, item_cost, item_invtype from stock_item where stock_no = 'P001'")),
              (QStringList{"120", "3600", "外加"}));
    // The product's own cost becomes the same 3600.
    EXPECT_EQ(row(QStringLiteral("select item_cost from item where item_no = 'A001'")), QStringList{"3600"});
    // The change fields stock_ch and stock_chtime hold the login and today as well.
    EXPECT_EQ(row(QStringLiteral("select stock_save, stock_ch, stock_chtime from stock_m where stock_no = 'P001'")),
              (QStringList{"測試員", "測試員", "2024/05/17"}));
}

TEST_P(OrderImportTest, DocumentsGoOnlyToTheLoginsCompanyAndAWarehouse)
{
    const QString path = writeSheet(QStringLiteral("orders.xlsx"), kWebTitles, {web("W001", "A001", "1", "100")});
    auto d = openDialog(QStringLiteral("銷貨"));
    load(*d, path);
    const struct {
        const char *name;
        quelt::ScratchOwner owner;
        QString store, says;
    } cases[] = {
        {"no warehouse", quelt::ScratchOwner::login(), QString(), QStringLiteral("倉庫不可以為空!")},
        {"another company", {QStringLiteral("別家"), main_user_no, main_user_computer}, kStore, QStringLiteral("別家")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        quelt::TransferReport report;
        // The report is preloaded with a stale entry, so the check below shows a refused transfer
        // empties it.
        report.written << QStringLiteral("stale");
        // transferOrders is called directly with an owner and settings, without the dialog, so its
        // own checks must refuse: an empty warehouse, or an owner of another company whose name
        // the message carries.
        const quelt::Result r =
            quelt::transferOrders(db(), c.owner,
                                  {QStringLiteral("銷貨"), QStringLiteral("C001"), QStringLiteral("NT$"), c.store,
                                   main_user_name, main_amt_fmt, QDate(2024, 5, 17)},
                                  &report);
        EXPECT_FALSE(r);
        EXPECT_TRUE(r.message().contains(c.says)) << r.message().toStdString();
        EXPECT_TRUE(report.written.isEmpty());
        EXPECT_EQ(documents(), 0);
        EXPECT_EQ(lines(), 0);
    }
}

TEST_P(OrderImportTest, PostalCodeOfTheLastRowLeadsTheAddress)
{
    // Y001's postal code sits only on its second and last row and still leads the address as
    // "(800)"; Y002 has none, so its address is plain.
    const QString path = writeSheet(QStringLiteral("yahoo.xlsx"), kYahooTitles,
                                    {{"Y001", "0922", "陳小姐", "高雄市", "A001", "1", "90", "黑", "", ""},
                                     {"Y001", "0922", "陳小姐", "高雄市", "A002", "1", "45", "白", "", "800"},
                                     {"Y002", "0933", "林先生", "台中市", "A002", "1", "45", "", "", ""}});
    auto d = openDialog(QStringLiteral("銷貨"));
    load(*d, path, QStringLiteral("C003"), QStringLiteral("YAHOO"));
    d->transferButton()->click();
    // YAHOO has no date column, so the date is today; the sum is 90 + 45 = 135, with C003's exempt
    // tax of 0.
    EXPECT_EQ(row(QStringLiteral("select stock_add1, stock_date, stock_sum, stock_text, stock_total from stock_m "
                                 "where stock_no = 'Y001'")),
              (QStringList{"(800)高雄市", "2024/05/17", "135", "0", "135"}));
    EXPECT_EQ(row(QStringLiteral("select stock_add1 from stock_m where stock_no = 'Y002'")), QStringList{"台中市"});
}

TEST_P(OrderImportTest, OrdersAndLinesFollowTheSheet)
{
    // Two groups of one number that differ in the recipient give one
    // document; its header is the first row's.
    const QString path = writeSheet(QStringLiteral("orders.xlsx"), kWebTitles,
                                    {web("B2", "A002", "1", "50", "", "", "王五"), web("A1", "A001", "1", "100"),
                                     web("B2", "A001", "2", "200", "", "", "李四")});
    auto d = openDialog(QStringLiteral("銷貨"));
    load(*d, path);
    d->transferButton()->click();
    // B2's two rows are separated by A1 and name different recipients, yet they make one document
    // whose header takes 王五 from the first row, with sum 50 + 200 = 250 and lines in sheet order.
    EXPECT_EQ(row(QStringLiteral("select stock_reatt, stock_sum from stock_m where stock_no = 'B2'")),
              (QStringList{"王五", "250"}));
    EXPECT_EQ(column(QStringLiteral("select item_no from stock_item where stock_no = 'B2' order by stock_sn")),
              (QStringList{"A002", "A001"}));
    EXPECT_EQ(documents(), 2);
}

TEST_P(OrderImportTest, NumbersAreCheckedBeforeAnythingIsWritten)
{
    // Each bad row belongs to W002 while W001 is valid, yet nothing is written, so every row is
    // checked before the first write; the message names the order and the field.
    const struct {
        const char *name;
        QStringList bad;
        const char *shown;
    } cases[] = {
        {"quantity not a number", web("W002", "A001", "兩個", "100"), "數量"},
        {"empty subtotal", web("W002", "A001", "1", ""), "小計"},
        {"freight not a number", web("W002", "A001", "1", "100", "免運"), "運費"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            writeSheet(QStringLiteral("orders.xlsx"), kWebTitles, {web("W001", "A001", "1", "100"), c.bad});
        auto d = openDialog(QStringLiteral("銷貨"));
        load(*d, path);
        d->transferButton()->click();
        EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_TRUE(script->lastText().contains(QStringLiteral("W002"))) << script->lastText().toStdString();
        EXPECT_TRUE(script->lastText().contains(QString::fromUtf8(c.shown))) << script->lastText().toStdString();
        EXPECT_EQ(documents(), 0);
        EXPECT_EQ(lines(), 0);
        script->clear();
    }
}

// A cell longer than the scratch column it goes to stops the load: the
// message names the sheet row and the column's title and quotes the cell's
// first characters, and the rows loaded before stay.
TEST_P(OrderImportTest, ACellLongerThanItsColumnStopsTheLoadNamingItsRowAndTitle)
{
    // A good load comes first so that each failed load can be seen to keep the earlier row.
    auto d = openDialog(QStringLiteral("銷貨"));
    load(*d, writeSheet(QStringLiteral("good.xlsx"), kWebTitles, {web("W001", "A001", "1", "100")}));
    ASSERT_EQ(scratchRows().size(), 1);
    QStringList longAddress = web("W002", "A001", "1", "100");
    // 51 characters, one more than the 50 the column holds.
    longAddress[3] = QString(51, u'址');
    // The sheet row is 3, the titles being row 1; the quote is the first 30 characters, then the
    // full length, with a thousands separator for 30,000.
    const struct {
        const char *name;
        QStringList titles;
        QList<QStringList> rows;
        const char *layout;
        QString says;
    } cases[] = {
        {"an address",
         kWebTitles,
         {web("W002", "A001", "1", "100"), longAddress},
         "網站",
         QStringLiteral("第 3 列的收件人地址「") + QString(30, u'址') + QStringLiteral("…(共 51 字)」超過 50 個字!")},
        {"a name of thirty thousand characters",
         kYahooTitles,
         {{"Y001", "0922", "陳小姐", "高雄市", "A001", "1", "90", "", "", ""},
          {"Y002", "0922", QString(30000, u'陳'), "高雄市", "A001", "1", "90", "", "", ""}},
         "YAHOO",
         QStringLiteral("第 3 列的收件人姓名「") + QString(30, u'陳')
             + QStringLiteral("…(共 30,000 字)」超過 50 個字!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        load(*d, writeSheet(QStringLiteral("long.xlsx"), c.titles, c.rows), QStringLiteral("C001"),
             QString::fromUtf8(c.layout));
        EXPECT_EQ(script->lastText(), c.says);
        EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
        // Each failed load leaves only the earlier W001 row.
        ASSERT_EQ(scratchRows().size(), 1);
        EXPECT_EQ(scratchRows().front().front(), QStringLiteral("W001"));
    }
}

// What the grid or the postal code made longer than the document's column
// is refused before anything is written: a memo typed into the grid, and
// an address that its postal code takes past 50 characters.
TEST_P(OrderImportTest, ATextTheDocumentCannotHoldStopsTheTransferBeforeAnythingIsWritten)
{
    auto d = openDialog(QStringLiteral("銷貨"));
    load(*d, writeSheet(QStringLiteral("orders.xlsx"), kWebTitles,
                        {web("W001", "A001", "1", "100"), web("W002", "A001", "1", "100")}));
    ASSERT_EQ(scratchRows().size(), 2);
    qtest::focusGridOf(*d, d->grid());
    // A 51-character memo fits the scratch column P09 but not the document's 50, so it is accepted
    // here and refused at the transfer.
    ASSERT_TRUE(qtest::typeIntoCell(d->grid(), 1, "P09", QString(51, u'm'), qtest::CellOpening::FirstKey));
    ASSERT_EQ(d->rows().fieldByName(QStringLiteral("P09")).asString(), QString(51, u'm'));
    d->transferButton()->click(); // posts the row first
    // The message names the order and quotes the first 30 of 51 characters; neither W001 nor W002
    // is written.
    EXPECT_EQ(script->lastText(), QStringLiteral("訂單號碼 W002 的備註「") + QString(30, u'm')
                                      + QStringLiteral("…(共 51 字)」超過 50 個字，沒有轉入任何單據!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(documents(), 0);
    EXPECT_EQ(lines(), 0);

    // Each part fits its scratch column; "(800)" before the address does not fit the document's.
    const QString address = QString(46, u'址');
    // The 46 characters plus "(800)" make 51; the quoted 30 are "(800)" and 25 of the address.
    load(*d,
         writeSheet(QStringLiteral("yahoo.xlsx"), kYahooTitles,
                    {{"Y001", "0922", "陳小姐", address, "A001", "1", "90", "", "", "800"}}),
         QStringLiteral("C001"), QStringLiteral("YAHOO"));
    ASSERT_EQ(scratchRows().size(), 1);
    d->transferButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("訂單號碼 Y001 的送貨地址「(800)") + QString(25, u'址')
                                      + QStringLiteral("…(共 51 字)」超過 50 個字，沒有轉入任何單據!"));
    EXPECT_EQ(documents(), 0);
    EXPECT_EQ(lines(), 0);
}

TEST_P(OrderImportTest, AFailedOrderLeavesNoPartOfItself)
{
    // The database refuses the header of W002 after its lines were written.
    if (GetParam() == qdb::Engine::SQLite) {
        // SQLite's RAISE(ABORT) aborts the insert with the text 'refused'.
        exec(QStringLiteral("create trigger refuse_w002 before insert on stock_m when new.stock_no = 'W002' "
                            "begin select raise(abort, 'refused'); end"));
    } else {
        // PostgreSQL needs a plpgsql trigger function and then a row trigger that calls it.
        exec(QStringLiteral("create function refuse_w002() returns trigger as $$ begin "
                            "if new.stock_no = 'W002' then raise exception 'refused'; end if; return new; end $$ "
                            "language plpgsql"));
        exec(QStringLiteral("create trigger refuse_w002 before insert on stock_m for each row "
                            "execute function refuse_w002()"));
    }
    // W002 has two lines written before its header is refused; W003 comes after it.
    const QString path = writeSheet(QStringLiteral("orders.xlsx"), kWebTitles,
                                    {web("W001", "A001", "1", "100"), web("W002", "A001", "1", "100"),
                                     web("W002", "A002", "1", "50"), web("W003", "A002", "1", "50")});
    auto d = openDialog(QStringLiteral("銷貨"));
    load(*d, path);
    d->transferButton()->click();
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_TRUE(script->lastText().contains(QStringLiteral("refused"))) << script->lastText().toStdString();
    // The order before stays whole; the failed one left no line.
    EXPECT_EQ(column(QStringLiteral("select stock_no from stock_m")), QStringList{"W001"});
    EXPECT_EQ(column(QStringLiteral("select distinct stock_no from stock_item")), QStringList{"W001"});
}

TEST_P(OrderImportTest, ReadsAnXlsWorkbookByTheOneCellRule)
{
    // A stored .xls workbook is read instead of one written by writeSheet.
    const QString path = QStringLiteral(QUELT_OFFICE_TEST_DATA "/orders.xls");
    auto d = openDialog(QStringLiteral("進貨"));
    load(*d, path, QStringLiteral("S001"));
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    const QList<QStringList> rows = scratchRows();
    ASSERT_EQ(rows.size(), 2);
    // The indexes are P01 order number, P03 name, P05 product, P06 quantity, P07 price, P13 date
    // and P15 mark; the product 007 keeps its leading zeros.
    EXPECT_EQ(rows.at(0).at(0), QStringLiteral("A0001"));
    EXPECT_EQ(rows.at(0).at(2), QStringLiteral("王小明"));
    EXPECT_EQ(rows.at(0).at(4), QStringLiteral("007"));
    EXPECT_EQ(rows.at(0).at(5), QStringLiteral("2")); // a whole number without ".0"
    EXPECT_EQ(rows.at(0).at(6), QStringLiteral("150.5"));
    EXPECT_EQ(rows.at(0).at(12), QStringLiteral("2024/01/05")); // a date cell
    EXPECT_EQ(rows.at(0).at(14), QString());
    EXPECT_EQ(rows.at(1).at(4), QStringLiteral("B-12"));
}

TEST_P(OrderImportTest, TheEditorShowsTheImportedNumber)
{
    const QString path = writeSheet(QStringLiteral("orders.xlsx"), kWebTitles,
                                    {web("W001", "A001", "2", "200"), web("W002", "A002", "1", "45")});
    main_stock_type = QStringLiteral("進貨");
    // The editor is built directly with name stock_3 and the purchase kind set beforehand, and
    // setUp must run before its buttons are used.
    TradeDocumentWindow editor(nullptr, QStringLiteral("stock_3"));
    editor.setUp();
    QString kindSeen;
    // The handler runs in place of the import dialog's modal loop: it records the kind, swaps the
    // chooser to return the sheet, browses, sets the party, imports, transfers and returns 0.
    script->onModal([&](QDialog &dialog) {
        auto &d = dynamic_cast<OrderImportDialog &>(dialog);
        kindSeen = d.kind();
        SpreadsheetImportDialog::chooseFile = [path](QWidget *) { return path; };
        d.browseFileButton()->click();
        d.partyEdit()->setText(QStringLiteral("S001"));
        d.importButton()->click();
        d.transferButton()->click();
        return 0;
    });
    editor.importButton()->click();
    EXPECT_EQ(kindSeen, QStringLiteral("進貨"));
    EXPECT_EQ(script->lastText(), QStringLiteral("拋轉完畢!\n寫入 2 張單據：W001、W002"));
    // After the dialog closes, the editor shows W001, the first number written, with its single
    // line.
    EXPECT_EQ(editor.header().fieldByName(QStringLiteral("stock_no")).asString(), QStringLiteral("W001"));
    EXPECT_EQ(editor.lines().recordCount(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_type = '進貨'")), 2);
}

TEST_P(OrderImportTest, ThePartyComesFromTheKindsSide)
{
    const struct {
        const char *kind;
        const char *partyType;
        const char *first;
    } cases[] = {{"銷貨退回", "C", "C001"}, {"進貨退回", "S", "S001"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        auto d = openDialog(QString::fromUtf8(c.kind));
        QString typeSeen;
        // The handler reads main_cus_type while the picker is open, which shows the side the
        // dialog asked for, and chooses row 1.
        script->onModal([&typeSeen](QDialog &dialog) {
            auto &picker = dynamic_cast<PartyPicker &>(dialog);
            typeSeen = main_cus_type;
            picker.resultList().setRecNo(1);
            picker.choose();
            return 0;
        });
        d->browsePartyButton()->click();
        EXPECT_EQ(typeSeen, QString::fromUtf8(c.partyType));
        EXPECT_EQ(d->partyEdit()->text(), QString::fromUtf8(c.first));
    }
    // The boxes offer the company's currencies and warehouses, the login's
    // warehouse chosen.
    auto d = openDialog(QStringLiteral("銷貨"));
    EXPECT_EQ(d->currencyBox()->currentText(), QStringLiteral("NT$"));
    // The fixture stores two currencies and two warehouses; the login's warehouse kStore is the
    // current one.
    EXPECT_EQ(d->currencyBox()->count(), 2);
    EXPECT_EQ(d->storeBox()->currentText(), kStore);
    EXPECT_EQ(d->storeBox()->count(), 2);
    EXPECT_EQ(d->layoutBox()->currentText(), QStringLiteral("網站"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("EXCEL 匯入"));
}

TEST_P(OrderImportTest, ARowAddedInTheGridBelongsToTheLogin)
{
    auto d = openDialog(QStringLiteral("銷貨"));
    // A row appended in the grid is stored with the login's company, user and computer, so
    // scratchRows finds it; its unknown product is marked on post.
    ASSERT_TRUE(d->rows().append());
    d->rows().fieldByName(QStringLiteral("P01")).setAsString(QStringLiteral("N1"));
    d->rows().fieldByName(QStringLiteral("P05")).setAsString(QStringLiteral("ZZZ"));
    ASSERT_TRUE(d->rows().post());
    const QList<QStringList> rows = scratchRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().at(0), QStringLiteral("N1"));
    EXPECT_EQ(rows.front().at(14), QStringLiteral("錯誤"));
}

TEST_P(OrderImportTest, ScratchRowsBelongToTheLogin)
{
    const QString path = writeSheet(QStringLiteral("orders.xlsx"), kWebTitles, {web("W001", "A001", "1", "100")});
    // A row of the same user on PC2 is neither shown nor transferred, and it stays in place
    // afterwards.
    exec(QStringLiteral("insert into report1 (comp, account, login_host, type, P01, P05, P06, P07) "
                        "values (?, 'tester', 'PC2', 'EXCEL', 'X9', 'A001', '1', '1')"),
         {kComp});
    auto d = openDialog(QStringLiteral("銷貨"));
    load(*d, path);
    EXPECT_EQ(d->rows().recordCount(), 1);
    d->transferButton()->click();
    EXPECT_EQ(column(QStringLiteral("select stock_no from stock_m")), QStringList{"W001"});
    EXPECT_EQ(count(QStringLiteral("select count(*) from report1 where login_host = 'PC2'")), 1);
}

TEST_P(OrderImportTest, InlineTextsAndBlankCellsLoadAsTheSheetShows)
{
    // A sheet no writer of ours makes: inline texts, blank cells, a row
    // without an order number between two orders.
    const QString path = QDir(m_files.path()).filePath(QStringLiteral("inline.xlsx"));
    // Cells of type s refer by index to the shared strings passed last; A2 is an inline string in
    // two runs that join as W001; row 3 has no order number and is dropped.
    ASSERT_TRUE(qtest::writeHandmadeXlsx(
        path,
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>數量</t></is></c><c r=\"D1\" t=\"s\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>W0</t></r><r><t>01</t></r></is></c>"
        "<c r=\"B2\" t=\"inlineStr\"><is><t>A001</t></is></c><c r=\"C2\"><v>2</v></c><c r=\"D2\"/></row>"
        "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>A002</t></is></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>3</v></c><c r=\"B4\" t=\"s\"><v>4</v></c>"
        "<c r=\"D4\" t=\"inlineStr\"><is><t></t></is></c></row>",
        {"<t>訂單編號</t>", "<t>產品編號</t>", "<t>單價</t>", "<t>W002</t>", "<t>ZZZ</t>"}));
    auto d = openDialog(QStringLiteral("銷貨"));
    load(*d, path);
    const QList<QStringList> rows = scratchRows();
    ASSERT_EQ(rows.size(), 2) << script->lastText().toStdString();
    // D2 is blank and D4 an empty inline string, so both prices are empty; row 4 has no C cell, so
    // W002's quantity is empty.
    EXPECT_EQ(rows[0].mid(0, 7), QStringList({"W001", "", "", "", "A001", "2", ""}));
    EXPECT_EQ(rows[0][14], QString());
    EXPECT_EQ(rows[1].mid(0, 7), QStringList({"W002", "", "", "", "ZZZ", "", ""}));
    EXPECT_EQ(rows[1][14], quelt::kUnknownProductMark);
}

TEST_P(OrderImportTest, ADamagedWorkbookIsRefusedAndStoresNothing)
{
    auto d = openDialog(QStringLiteral("銷貨"));
    load(*d, writeSheet(QStringLiteral("first.xlsx"), kWebTitles, {web("W001", "A001", "1", "100")}));
    ASSERT_EQ(scratchRows().size(), 1);
    // Thousands of rows are read and written before the damage near the
    // end of the sheet shows; a cut file fails at once.
    QList<QStringList> many;
    // Order numbers W00000 to W05999, padded with zeros to five digits.
    for (int i = 0; i < 6000; ++i)
        many << web(QStringLiteral("W%1").arg(i, 5, 10, QLatin1Char('0')).toUtf8().constData(), "A001", "1", "100");
    const QString damaged = writeSheet(QStringLiteral("damaged.xlsx"), kWebTitles, many);
    ASSERT_TRUE(qtest::damageZipMember(damaged, "xl/worksheets/sheet1.xml", 0.9));
    const QString cut = QDir(m_files.path()).filePath(QStringLiteral("cut.xlsx"));
    {
        QFile whole(writeSheet(QStringLiteral("whole.xlsx"), kWebTitles, many));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile part(cut);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        // Dropping the last 4000 bytes removes the end of the zip, where its directory is kept, so
        // the cut file cannot be opened at all.
        part.write(whole.readAll().chopped(4000));
    }
    for (const QString &path : {damaged, cut}) {
        SCOPED_TRACE(path.toStdString());
        script->clear();
        load(*d, path);
        // Both files fail with a message naming the file, and only the earlier W001 row stays, so
        // nothing read before the damage was stored.
        EXPECT_TRUE(script->lastText().startsWith(QStringLiteral("無法開啟檔案 ") + QFileInfo(path).fileName()))
            << script->lastText().toStdString();
        EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
        const QList<QStringList> rows = scratchRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0], QStringLiteral("W001"));
    }
}

} // namespace

// Runs every test of the suite once per database engine.
QUELT_INSTANTIATE_ENGINES(OrderImportTest);
