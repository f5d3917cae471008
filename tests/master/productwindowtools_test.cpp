// The product window's tools: its five pictures and their choice, the check
// digit of a new number, the web page text, the spreadsheet export, the
// copies, the product's document lines and the consignment tracking, and
// documents opened from the lines.

#include <QDir>
#include <QFile>
#include <QImage>

#include "common/globals.h"
#include "master/productrules.h"
#include "master/productwindow.h"
#include "masterfixture.h"
#include "platform/office/sheetreader.h"
#include "shell/mainwindow.h"
#include "shell/systools.h"
#include "shell/outputfile.h"

namespace {

// Writes a solid red PNG of w by h pixels at path, first creating its folder, and fails the test
// with the path if saving fails; only the pixel size matters to the fitting checks.
void savePicture(const QString &path, int w, int h)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

} // namespace

// Sets the globals the window reads and replaces the file chooser and document opener hooks, so no
// dialog or outside program runs; TearDown puts both hooks back.
class ProductToolsTest : public MasterTest {
protected:
    void SetUp() override
    {
        MasterTest::SetUp();
        // These globals are read when a window is built, so they are set before any test
        // constructs a ProductWindow.
        main_price_fmt = QStringLiteral("%.2f");
        main_qty_fmt = QStringLiteral("%.0f");
        // main_u_cost true gives the cost right, which keeps the line family box enabled; one test
        // clears it to see only sales listed.
        main_u_cost = true;
        // Pictures and exports resolve under main_app_path, so each test writes into the temporary
        // folder; picturePath and the chooser's expected folder are built from it.
        main_app_path = qtest::tempDir();
        // Relative picture folder in backslash form; the tests expect it to resolve to the image
        // folder under main_app_path.
        link_pic_path = QStringLiteral(".\\image\\");
        main_user_computer = QStringLiteral("PC1");
        m_folder = QDir::currentPath();
        // Both hooks are saved before being replaced so TearDown can restore them for the next
        // test.
        m_chooser = ProductWindow::chooseFile;
        m_opener = quelt::sysToolHooks().openDocument;
        // Records each path the window asks to open and reports success, so tests can check what
        // would have been opened.
        quelt::sysToolHooks().openDocument = [this](const QString &path) {
            opened << path;
            return true;
        };
        // A 'P' catalog entry for the test company, stored before any window is built.
        exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, 'P', '個')"), {kComp});
    }
    void TearDown() override
    {
        // Restores the chooser even when a test assigned its own.
        ProductWindow::chooseFile = m_chooser;
        quelt::sysToolHooks().openDocument = m_opener;
        QDir::setCurrent(m_folder); // choosing files makes the program folder current
        MasterTest::TearDown();
    }

    // Stores a product with list price 100 and level price 1 of 90, putting the same file name in
    // item_pic and item_pic3, so a named picture shows in slots 0 and 2 while slot 1 stays empty.
    void product(const QString &number, const QString &pic = QString(), const QString &comp = kComp)
    {
        qtest::Product(number)
            .name(QStringLiteral("產品") + number)
            .listPrice(100)
            .levelPrice(1, 90)
            .picture(pic)
            .set(QStringLiteral("item_pic3"), pic)
            .store(db(), comp);
    }
    // Stores a one-line document of the given type and number whose line is product W1 with
    // quantity q; source fills the line's source type, which marks sales drawn from consignment.
    void line(const QString &type, const QString &no, const QString &date, const QString &party, double q,
              const QString &source = QString())
    {
        qtest::Document(type, no)
            .date(date)
            .party(party)
            .line(qtest::Line(QStringLiteral("W1"), q, 0).source(source, QString()))
            .storeLines(db(), kComp);
    }
    // Absolute path of a picture inside the image folder under main_app_path.
    QString picturePath(const QString &name) const
    {
        return QDir(main_app_path).filePath(QStringLiteral("image/") + name);
    }

    // Paths passed to the replaced openDocument hook, in call order.
    QStringList opened;
    QString m_folder;
    // Originals of the chooser and opener hooks, put back in TearDown.
    std::function<QString(QWidget *, const QString &, const QString &)> m_chooser;
    std::function<bool(const QString &)> m_opener;
};

// Each picture slot is 220 by 220; an empty name or a missing file shows the caption 無法顯示圖片 and
// hides the picture, while a readable file is scaled to fit and centred.
TEST_P(ProductToolsTest, PicturesAreFittedOrSayTheyCannotBeShown)
{
    // 440 by 220 scales by 0.5 to 220 by 110; centred in the 220-pixel slot it sits at y = (220 -
    // 110) / 2 = 55, the rectangle expected below.
    savePicture(picturePath(QStringLiteral("wide.png")), 440, 220);
    product(QStringLiteral("A1"));
    product(QStringLiteral("A2"), QStringLiteral("wide.png"));
    product(QStringLiteral("A3"), QStringLiteral("missing.png"));
    // The window opens on the first product, A1, which has no picture names.
    ProductWindow w;
    ASSERT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A1"));
    // Every slot of A1 fails the same way because all its names are empty.
    for (int i = 0; i < ProductWindow::PictureCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.pictureSlot(i).caption->text(), QStringLiteral("無法顯示圖片"));
        EXPECT_TRUE(w.pictureSlot(i).picture->isHidden());
        EXPECT_EQ(w.pictureSlot(i).panel->size(), QSize(220, 220));
    }
    w.toolbar()->nextButton()->click(); // A2: pictures 1 and 3
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(w.pictureSlot(i).caption->text().isEmpty());
        EXPECT_FALSE(w.pictureSlot(i).picture->isHidden());
        EXPECT_EQ(w.pictureSlot(i).picture->geometry(), QRect(0, 55, 220, 110));
    }
    // Slot 1 stays unshown for A2 because the helper never fills the second picture field.
    EXPECT_EQ(w.pictureSlot(1).caption->text(), QStringLiteral("無法顯示圖片"));
    w.toolbar()->nextButton()->click(); // A3: its file is not there
    EXPECT_EQ(w.pictureSlot(0).caption->text(), QStringLiteral("無法顯示圖片"));
    EXPECT_TRUE(w.pictureSlot(0).picture->isHidden());
}

// Choosing a picture copies the file into the image folder, stores only its file name and puts the
// row in edit mode; a cancel or an unreadable file leaves the row untouched.
TEST_P(ProductToolsTest, AChosenPictureIsCopiedInAndNamedWithTheProduct)
{
    const QString outside = QDir(qtest::tempDir()).filePath(QStringLiteral("tall.png"));
    savePicture(outside, 100, 200);
    product(QStringLiteral("A1"));
    ProductWindow w;
    QStringList folders;
    // A cancelled choice changes nothing.
    ProductWindow::chooseFile = [&](QWidget *, const QString &folder, const QString &) {
        // Records the folder the chooser was offered; returning an empty string acts as a cancel.
        folders << folder;
        return QString();
    };
    w.pictureSlot(1).browseButton->click();
    // The cancelled choice did not start an edit.
    EXPECT_FALSE(w.products().isEditing());
    ProductWindow::chooseFile = [&](QWidget *, const QString &folder, const QString &) {
        folders << folder;
        return outside;
    };
    w.pictureSlot(0).browseButton->click();
    // The chooser is offered the image folder under main_app_path.
    EXPECT_EQ(folders.last(), QDir(main_app_path).filePath(QStringLiteral("image")));
    EXPECT_TRUE(w.products().isEditing());
    // Only the bare file name is kept, not the outside path.
    EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_pic")).asString(), QStringLiteral("tall.png"));
    EXPECT_TRUE(QFile::exists(picturePath(QStringLiteral("tall.png"))));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select item_pic from item where comp = ? and item_no = 'A1'"), {kComp}),
              QStringList{QStringLiteral("tall.png")});
    // Shown again after the save, fitted.
    EXPECT_FALSE(w.pictureSlot(0).picture->isHidden());
    // 100 by 200 scales by 1.1 to 110 by 220; centred across the slot it sits at x = (220 - 110) /
    // 2 = 55.
    EXPECT_EQ(w.pictureSlot(0).picture->geometry(), QRect(55, 0, 110, 220));

    // A file that is no picture is refused with a message; nothing changes.
    const QString text = QDir(qtest::tempDir()).filePath(QStringLiteral("note.jpg"));
    // A text file with a .jpg name, so only its content makes it no picture.
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    ProductWindow::chooseFile = [&](QWidget *, const QString &, const QString &) { return text; };
    w.pictureSlot(2).browseButton->click();
    // The refusal is a message with the data-error caption, and slot 2's field, item_pic3, stays
    // empty.
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_FALSE(w.products().isEditing());
    EXPECT_TRUE(w.products().fieldByName(QStringLiteral("item_pic3")).asString().isEmpty());
}

// The check digit button works only while adding: twelve digits get a thirteenth appended, any
// other length stores nothing, and a non-digit shows a message.
TEST_P(ProductToolsTest, CheckDigitOfANewNumber)
{
    ProductWindow w;
    // Disabled while no new row is being added.
    EXPECT_FALSE(w.checkDigitButton()->isEnabled());
    w.toolbar()->addButton()->click();
    ASSERT_TRUE(w.checkDigitButton()->isEnabled());
    // Expected digits match the EAN-13 weighting: for 471234567890 the odd places sum to 29 and
    // the even places to 27, 29 + 3 × 27 = 110, and (10 - 110 mod 10) mod 10 gives 0.
    const struct {
        const char *typed, *stored;
        bool message;
    } cases[] = {{"400638133393", "4006381333931", false},
                 {"471234567890", "4712345678900", false},
                 {"47123456789", "", false},
                 {"47123456789A", "", true}};
    // Each case starts with an empty item_no and no recorded messages, so a case that stores
    // nothing cannot pass on an earlier case's value.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        script->clear();
        w.products().fieldByName(QStringLiteral("item_no")).clear();
        w.numberEdit()->setText(QString::fromLatin1(c.typed));
        w.checkDigitButton()->click();
        EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QString::fromLatin1(c.stored));
        if (c.message) {
            ASSERT_EQ(script->messages().size(), 1u);
            // The text starts with a newline and carriage return, and only a Yes button is
            // offered.
            EXPECT_EQ(lastText(), QStringLiteral("\n\r條碼輸入有誤!請重新檢查資料是否正確!"));
            EXPECT_EQ(script->messages()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        } else {
            EXPECT_TRUE(script->messages().empty());
        }
    }
    // Saving ends the new product and the button with it.
    w.numberEdit()->setText(QStringLiteral("471234567890"));
    // Uses a case that yields 4712345678900, then fills name and price so the save succeeds.
    w.checkDigitButton()->click();
    w.products().fieldByName(QStringLiteral("item_name")).setValue(QStringLiteral("條碼品"));
    w.products().fieldByName(QStringLiteral("item_p0")).setValue(10);
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from item where item_no = '4712345678900'")), 1);
    EXPECT_FALSE(w.checkDigitButton()->isEnabled());
    // A stored product's number stays read-only when its row is shown again.
    EXPECT_TRUE(w.numberEdit()->isReadOnly());
    // Editing the saved row must not unlock the number.
    w.products().edit();
    w.products().fieldByName(QStringLiteral("item_name")).setValue(QStringLiteral("改名"));
    EXPECT_TRUE(w.numberEdit()->isReadOnly());
}

// Loading a page file puts its text in item_web and the memo; preview writes that text with a
// trailing newline to webPreviewPath and passes the path to the opener.
TEST_P(ProductToolsTest, WebPageLoadsAFileAndPreviewsIt)
{
    product(QStringLiteral("A1"));
    const QString page = QDir(qtest::tempDir()).filePath(QStringLiteral("p.htm"));
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<h1>產品</h1>\n<p>說明</p>").toUtf8());
    f.close();
    ProductWindow w;
    ProductWindow::chooseFile = [&](QWidget *, const QString &, const QString &) { return page; };
    // The load and preview buttons sit on the custom fields page, so it is shown first.
    w.pages()->setCurrentWidget(w.findChild<QWidget *>(QStringLiteral("customFieldsPage")));
    w.findChild<QPushButton *>(QStringLiteral("webLoadButton"))->click();
    EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_web")).asString(),
              QStringLiteral("<h1>產品</h1>\n<p>說明</p>"));
    EXPECT_EQ(w.webMemo()->toPlainText(), QStringLiteral("<h1>產品</h1>\n<p>說明</p>"));
    w.findChild<QPushButton *>(QStringLiteral("webPreviewButton"))->click();
    QFile written(ProductWindow::webPreviewPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The written file gains one newline at its end.
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("<h1>產品</h1>\n<p>說明</p>\n"));
    EXPECT_EQ(opened, QStringList{ProductWindow::webPreviewPath()});
}

// Export writes an xlsx of the company's products under the temp folder of main_app_path, opens it
// and only then reports done; a failure shows one message and opens nothing.
TEST_P(ProductToolsTest, ExportSaysDoneOnlyAfterWriting)
{
    product(QStringLiteral("007"));
    product(QStringLiteral("A1"));
    ProductWindow w;
    w.exportButton()->click();
    // The done text is built from the export path by quelt::exportDoneText.
    EXPECT_EQ(lastText(), quelt::exportDoneText(ProductWindow::exportPath()));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料輸出發送"));
    ASSERT_EQ(opened, QStringList{ProductWindow::exportPath()});
    // The file name is 產品資料 followed by a time stamp, inside the temp folder.
    EXPECT_TRUE(ProductWindow::exportPath().endsWith(QStringLiteral("/temp/產品資料_20240517-090000.xlsx")));
    qoffice::Sheet sheet;
    const qoffice::Result read = qoffice::readSheet(ProductWindow::exportPath(), QStringLiteral("Sheet1"), &sheet);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // Row 1 holds headers, with 等級價4 in column 11; rows 2 and 3 hold products in number order, so
    // 007 comes before A1.
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("產品編號"));
    EXPECT_EQ(sheet.text(1, 11), QStringLiteral("等級價4"));
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("007")); // leading zeros kept
    // Row 3 is A1; column 8 holds its level price 1, stored as 90 by the helper.
    EXPECT_EQ(sheet.text(3, 8), QStringLiteral("90"));

    // The folder cannot be made: the error is said, never "轉檔完成!".
    opened.clear();
    script->clear();
    main_app_path = qtest::tempDir();
    // A plain file named temp stops the temp folder from being created, forcing the failure path.
    QFile blocker(QDir(main_app_path).filePath(QStringLiteral("temp")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Exactly one message, not the done text, and no open call.
    w.exportButton()->click();
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_NE(lastText(), QStringLiteral("轉檔完成!"));
    EXPECT_TRUE(opened.isEmpty());
}

// The copy panel copies the current product under a new number, refusing one already used, or
// copies every product of the company chosen in the box into the current company.
TEST_P(ProductToolsTest, CopiesThroughThePanel)
{
    qtest::Company(QStringLiteral("乙公司")).store(db());
    product(QStringLiteral("A1"));
    product(QStringLiteral("B1"), QString(), QStringLiteral("乙公司"));
    product(QStringLiteral("B2"), QString(), QStringLiteral("乙公司"));
    ProductWindow w;
    EXPECT_TRUE(w.copyPanel()->isHidden());
    w.copyButton()->click();
    EXPECT_FALSE(w.copyPanel()->isHidden());
    EXPECT_EQ(w.copyFromEdit()->text(), QStringLiteral("A1"));
    // There must be a company to choose; 乙公司 was stored above.
    ASSERT_GE(w.copyCompanyBox()->count(), 1);
    w.copyCompanyBox()->setCurrentText(QStringLiteral("乙公司"));

    // A1 already exists in the current company, so this copy is refused as a duplicate.
    w.copyToEdit()->setText(QStringLiteral("A1"));
    w.copyOneButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("產品編號重複!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    w.copyToEdit()->setText(QStringLiteral("A2"));
    w.copyOneButton()->click();
    // A successful single copy hides the panel and moves to the new row A2.
    EXPECT_TRUE(w.copyPanel()->isHidden());
    EXPECT_EQ(w.products().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A2"));

    w.copyButton()->click();
    w.copyCompanyBox()->setCurrentText(QStringLiteral("乙公司"));
    // Copying from 乙公司 brings in B1 and B2 and keeps A1 and A2.
    w.copyManyButton()->click();
    EXPECT_EQ(column(QStringLiteral("select item_no from item where comp = ? order by item_no"), {kComp}),
              (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"), QStringLiteral("B2")}));
    // The list is reloaded with all four rows and placed on the first.
    EXPECT_EQ(w.products().recordCount(), 4);
    EXPECT_EQ(w.products().recNo(), 1);
}

// Lists the current product's lines filtered by document family and optional from and to dates;
// the open button is enabled only when something is listed.
TEST_P(ProductToolsTest, TransactionsOfAFamilyAndPeriod)
{
    product(QStringLiteral("W1"));
    qtest::Party::customer(QStringLiteral("K")).name(QStringLiteral("客戶K")).store(db(), kComp);
    line(QStringLiteral("銷貨"), QStringLiteral("S2"), QStringLiteral("2024/03/05"), QStringLiteral("K"), 1);
    line(QStringLiteral("銷貨"), QStringLiteral("S1"), QStringLiteral("2024/03/05"), QStringLiteral("K"), 2);
    line(QStringLiteral("進貨"), QStringLiteral("P1"), QStringLiteral("2024/02/01"), QStringLiteral("V"), 3);
    ProductWindow w;
    // S1 and S2 share a date and come out by number though S2 was stored first; P1 has the earlier
    // date so it leads; an unknown family word lists every type, and 寄賣歸還 matches none of these
    // rows.
    const struct {
        const char *family, *from, *to;
        QStringList numbers;
    } cases[] = {{"銷/退貨", "", "", {"S1", "S2"}},     {"全部", "", "", {"P1", "S1", "S2"}},
                 {"進/退貨", "", "", {"P1"}},           {"全部", "2024/03/01", "", {"S1", "S2"}},
                 {"全部", "", "2024/02/28", {"P1"}},    {"寄賣歸還", "", "", {}},
                 {"別的字", "", "", {"P1", "S1", "S2"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.family) + c.from + c.to);
        // A blank masked date sets no limit on that side.
        w.lineFamilyBox()->setCurrentText(QString::fromUtf8(c.family));
        w.linesFromEdit()->setMaskedText(QString::fromLatin1(c.from));
        w.linesToEdit()->setMaskedText(QString::fromLatin1(c.to));
        w.listLinesButton()->click();
        QStringList numbers;
        for (int r = 1; r <= w.lines().recordCount(); ++r)
            numbers << w.lines().valueAt(r, QStringLiteral("stock_no")).toString();
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(w.openDocumentButton()->isEnabled(), !c.numbers.isEmpty());
    }
    ASSERT_TRUE(w.lines().isActive());
    // After the last case the rows are P1, S1, S2; row 2, S1, carries the name of customer K.
    EXPECT_EQ(w.lines().valueAt(2, QStringLiteral("cus_name")).toString(), QStringLiteral("客戶K"));
    EXPECT_EQ(w.linesGrid()->gridColumn(13).title, QStringLiteral("折讓"));

    // The from-date chosen in the calendar goes into both dates.
    w.showLinesCalendar(true);
    // With the from-date flag set a choice fills both edits; with it cleared only the to-date
    // changes.
    w.linesCalendar()->choose(QDate(2026, 3, 1));
    EXPECT_EQ(w.linesFromEdit()->maskedText(), QStringLiteral("2026/03/01"));
    EXPECT_EQ(w.linesToEdit()->maskedText(), QStringLiteral("2026/03/01"));
    w.showLinesCalendar(false);
    w.linesCalendar()->choose(QDate(2026, 4, 2));
    EXPECT_EQ(w.linesFromEdit()->maskedText(), QStringLiteral("2026/03/01"));
    EXPECT_EQ(w.linesToEdit()->maskedText(), QStringLiteral("2026/04/02"));

    // Another page closes the list and its button.
    w.pages()->setCurrentIndex(1);
    // Leaving the lines page closes the query and disables the open button.
    EXPECT_FALSE(w.lines().isActive());
    EXPECT_FALSE(w.openDocumentButton()->isEnabled());
}

// Without the cost right the family box is locked to sales and returns, so the purchase P1 is not
// listed.
TEST_P(ProductToolsTest, WithoutTheCostRightOnlySalesAreListed)
{
    main_u_cost = false;
    product(QStringLiteral("W1"));
    line(QStringLiteral("銷貨"), QStringLiteral("S1"), QStringLiteral("2024/03/05"), QStringLiteral("K"), 2);
    line(QStringLiteral("進貨"), QStringLiteral("P1"), QStringLiteral("2024/02/01"), QStringLiteral("V"), 3);
    ProductWindow w;
    EXPECT_FALSE(w.lineFamilyBox()->isEnabled());
    EXPECT_EQ(w.lineFamilyBox()->currentText(), QStringLiteral("銷/退貨"));
    w.listLinesButton()->click();
    EXPECT_EQ(w.lines().recordCount(), 1);
}

// Rows written while the computer is not known yet are found again.
TEST_P(ProductToolsTest, TrackingWithoutAComputerNameIsFoundAgain)
{
    // An empty computer name; tracking rows stored with it must still be read back.
    main_user_computer = QString();
    product(QStringLiteral("W1"));
    qtest::Party::customer(QStringLiteral("K")).name(QStringLiteral("客戶K")).store(db(), kComp);
    line(QStringLiteral("寄賣"), QStringLiteral("C1"), QStringLiteral("2024/01/02"), QStringLiteral("K"), 10);
    ProductWindow w;
    // Tracking with the default kind finds the consignment C1 to party K.
    w.trackButton()->click();
    ASSERT_EQ(w.tracking().recordCount(), 1);
    EXPECT_EQ(w.tracking().fieldByName(QStringLiteral("P01")).asString(), QStringLiteral("K"));
}

// Tracking replaces only this login's report1 rows of type 貨品追蹤 and totals each party's movements
// for the chosen kind; 寄賣 lists customers and 託售 suppliers, with column titles to match.
TEST_P(ProductToolsTest, TrackingFiguresForThisLogin)
{
    product(QStringLiteral("W1"));
    product(QStringLiteral("W2"));
    qtest::Party::customer(QStringLiteral("K")).name(QStringLiteral("客戶K")).store(db(), kComp);
    qtest::Party::supplier(QStringLiteral("V")).name(QStringLiteral("廠商V")).store(db(), kComp);
    line(QStringLiteral("寄賣"), QStringLiteral("C1"), QStringLiteral("2024/01/02"), QStringLiteral("K"), 10);
    line(QStringLiteral("歸還"), QStringLiteral("R1"), QStringLiteral("2024/01/05"), QStringLiteral("K"), 2);
    line(QStringLiteral("銷貨"), QStringLiteral("S1"), QStringLiteral("2024/01/06"), QStringLiteral("K"), 4,
         QStringLiteral("寄賣"));
    line(QStringLiteral("銷貨"), QStringLiteral("S2"), QStringLiteral("2024/01/07"), QStringLiteral("K"), 1,
         QStringLiteral("寄賣盤點"));
    line(QStringLiteral("託售"), QStringLiteral("T1"), QStringLiteral("2024/01/02"), QStringLiteral("V"), 8);
    // Another user's tracking rows stay.
    exec(QStringLiteral(
             "insert into report1 (comp, account, type, login_host, P01) values (?, 'other', '貨品追蹤', 'PC1', 'Z')"),
         {kComp});
    ProductWindow w;
    w.trackingKindBox()->setCurrentText(QStringLiteral("隨便")); // another word tracks 寄賣
    // An unknown kind falls back to 寄賣 and the box is reset to it.
    w.trackButton()->click();
    EXPECT_EQ(w.trackingKindBox()->currentText(), QStringLiteral("寄賣"));
    ASSERT_EQ(w.tracking().recordCount(), 1);
    EXPECT_EQ(w.tracking().fieldByName(QStringLiteral("P01")).asString(), QStringLiteral("K"));
    EXPECT_EQ(w.tracking().fieldByName(QStringLiteral("P02")).asString(), QStringLiteral("客戶K"));
    // K's inputs are C1 with 10, R1 with 2, S1 with 4 from 寄賣 and S2 with 1 from 寄賣盤點; the
    // expected F01 to F04 are 10, 1, 5 and 4.
    EXPECT_DOUBLE_EQ(w.tracking().fieldByName(QStringLiteral("F01")).asDouble(), 10);
    EXPECT_DOUBLE_EQ(w.tracking().fieldByName(QStringLiteral("F02")).asDouble(), 1);
    EXPECT_DOUBLE_EQ(w.tracking().fieldByName(QStringLiteral("F03")).asDouble(), 5);
    EXPECT_DOUBLE_EQ(w.tracking().fieldByName(QStringLiteral("F04")).asDouble(), 4);
    // Column titles follow the kind: column 2 reads 寄賣數量 here.
    EXPECT_EQ(w.trackingGrid()->gridColumn(2).title, QStringLiteral("寄賣數量"));

    w.trackingKindBox()->setCurrentText(QStringLiteral("託售"));
    w.trackButton()->click();
    ASSERT_EQ(w.tracking().recordCount(), 1);
    EXPECT_EQ(w.tracking().fieldByName(QStringLiteral("P01")).asString(), QStringLiteral("V"));
    // For 託售 the single row is supplier V, with T1's 8 in F04.
    EXPECT_DOUBLE_EQ(w.tracking().fieldByName(QStringLiteral("F04")).asDouble(), 8);
    EXPECT_EQ(w.trackingGrid()->gridColumn(0).title, QStringLiteral("廠商編號"));
    EXPECT_EQ(w.trackingGrid()->gridColumn(4).title, QStringLiteral("進貨數量"));
    // After two runs the tester has one row, so each run cleared the last, while the row of
    // account other is kept.
    EXPECT_EQ(count(QStringLiteral("select count(*) from report1 where account = 'tester'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from report1 where account = 'other'")), 1);

    // Another product closes both lists.
    w.listLinesButton()->click();
    // Moving to another product closes both the tracking and lines queries.
    w.toolbar()->nextButton()->click();
    EXPECT_FALSE(w.tracking().isActive());
    EXPECT_FALSE(w.lines().isActive());
}

// Opening a line's document needs rights for its program; the sales line opens stock with
// main_stock_type set, the 託售 line opens bstock_1, and closing the product window closes bstock_1
// but not stock.
TEST_P(ProductToolsTest, LinesOpenTheirDocumentsAndConsignmentsInCloseWithTheWindow)
{
    MainWindow form;
    form.resize(1280, 900);
    product(QStringLiteral("W1"));
    line(QStringLiteral("銷貨"), QStringLiteral("S1"), QStringLiteral("2024/01/01"), QStringLiteral("K"), 1);
    line(QStringLiteral("託售"), QStringLiteral("T1"), QStringLiteral("2024/01/02"), QStringLiteral("V"), 1);
    // Grants every right but lock for the program code given as the second parameter.
    const QString grant = QStringLiteral(
        "insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, u_lock, u_cost)"
        " values (?, 'tester', ?, 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'Y')");
    // B02 alone does not allow opening the sales document.
    exec(grant, {kComp, QStringLiteral("B02")});
    main_form_name = QStringLiteral("Tproduct");
    auto *w = new ProductWindow(&form);
    form.openChild(w);
    w->listLinesButton()->click();
    ASSERT_EQ(w->lines().recordCount(), 2);
    // No right for sales: refused, nothing opens.
    script->clear();
    w->openDocumentButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("沒有權限!"));
    EXPECT_EQ(form.findChildWindow(QStringLiteral("stock")), nullptr);
    // With D01 and D09 also granted the sales line now opens.
    exec(grant, {kComp, QStringLiteral("D01")});
    exec(grant, {kComp, QStringLiteral("D09")});
    w->openDocumentButton()->click();
    EXPECT_NE(form.findChildWindow(QStringLiteral("stock")), nullptr);
    EXPECT_EQ(main_stock_type, QStringLiteral("銷貨"));
    // The last line is T1, the 託售 document.
    w->lines().last();
    w->openDocumentButton()->click();
    EXPECT_NE(form.findChildWindow(QStringLiteral("bstock_1")), nullptr);
    w->toolbar()->exitButton()->click();
    // Runs pending deferred deletions so closed windows are gone before they are looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.findChildWindow(QStringLiteral("Tproduct")), nullptr);
    EXPECT_EQ(form.findChildWindow(QStringLiteral("bstock_1")), nullptr);
    EXPECT_NE(form.findChildWindow(QStringLiteral("stock")), nullptr);
}

// Instantiates this fixture's TEST_P cases over the parameters the macro supplies.
QUELT_INSTANTIATE_ENGINES(ProductToolsTest);
