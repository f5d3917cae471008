// The stock count editor ("storemg2") driven offscreen: book stock per
// product, colour and size and bin, the load of the whole warehouse, counted
// quantities and their total, a new number after a date change, and the
// barcode terminal's file with its messages and "error.txt"; a stored count
// whose book is taken again leaves out its own lines, and one given another
// date reads its books again there; a book another clerk's sale moved while
// the count was open is refused, not stored.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "common/globals.h"
#include "common/numfmt.h"
#include "platform/office/textcodec.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordtoolbar.h"
#include "stock/stockcountwindow.h"
#include "stockfixture.h"
#include "support/twoclerks.h"
#include "support/typing.h"
#include "tradedocument.h"

class StockCountTest : public StockTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StockTest::SetUp());
        using qtest::Line;
        qtest::Document(quelt::kind::stockAdjustment, QStringLiteral("R1130501001"))
            .date(QStringLiteral("2024/05/01"))
            .line(Line(QStringLiteral("A001"), 10, 0).movement(10))
            .line(Line(QStringLiteral("A002"), 4, 0).colour(QStringLiteral("紅")).movement(4))
            .line(Line(QStringLiteral("A002"), 2, 0).colour(QStringLiteral("藍")).movement(2))
            .line(Line(QStringLiteral("A003"), -1, 0).movement(-1))
            .store(db(), kComp);
        exec(QStringLiteral("update store set store_ip = 'W1' where store_no = ?"), {kStore});
    }
    std::unique_ptr<StockCountWindow> openCount()
    {
        return open<StockCountWindow>("storemg2", quelt::kind::stockCount);
    }
    /// The stored count lines of `item`: book/counted/difference.
    QStringList storedCount(const QString &item)
    {
        QStringList out;
        for (const QVariantList &row :
             db().rows(QStringLiteral("select item_q, item_q2, stock_num from stock_item where stock_type = ? "
                                      "and item_no = ? order by stock_no"),
                       {quelt::kind::stockCount, item}))
            out << QStringLiteral("%1/%2/%3")
                       .arg(row.value(0).toDouble())
                       .arg(row.value(1).toDouble())
                       .arg(row.value(2).toDouble());
        return out;
    }
};

TEST_P(StockCountTest, ChosenProductsComeWithTheirBookStock)
{
    auto w = openCount();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->session().isNew());
    w->colourSizeBox()->setChecked(false);
    pickProducts(*w, {1});
    ASSERT_EQ(w->lines().recordCount(), 1);
    EXPECT_DOUBLE_EQ(w->lines().fieldByName(QStringLiteral("item_q")).asDouble(), 10);
    EXPECT_DOUBLE_EQ(w->lines().fieldByName(QStringLiteral("stock_num")).asDouble(), -10);
    EXPECT_TRUE(typeLine(*w, "item_q2", QStringLiteral("8")));
    EXPECT_DOUBLE_EQ(w->lines().fieldByName(QStringLiteral("stock_num")).asDouble(), -2);
    pickProducts(*w, {1}); // counted already: nothing more
    EXPECT_EQ(w->lines().recordCount(), 1);
    // By colour and size, a line per colour.
    w->colourSizeBox()->setChecked(true);
    pickProducts(*w, {2});
    EXPECT_EQ(qtest::valuesOf(w->lines(), "item_sp"), (QStringList{"", "紅", "藍"}));
    EXPECT_EQ(qtest::valuesOf(w->lines(), "item_q"), (QStringList{"10", "4", "2"}));
    w->toolbar()->saveButton()->click();
    ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
    EXPECT_DOUBLE_EQ(onHand("A001", kStore), 8);
    EXPECT_DOUBLE_EQ(onHand("A002", kStore), 0);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("select stock_total from stock_m where stock_type = ?"), {quelt::kind::stockCount})
            .toDouble(),
        -2 * 10 - 6 * 20);
}

TEST_P(StockCountTest, AProductWithoutMovementsHasNoCountYetAndABinLimitsTheBook)
{
    auto w = openCount();
    w->binEdit()->setText(QStringLiteral("B1"));
    pickProducts(*w, {1});
    ASSERT_EQ(w->lines().recordCount(), 1);
    EXPECT_DOUBLE_EQ(w->lines().fieldByName(QStringLiteral("item_q")).asDouble(), 0);
    EXPECT_TRUE(w->lines().fieldByName(QStringLiteral("item_q2")).isNull());
    EXPECT_EQ(w->lines().fieldByName(QStringLiteral("stock_area")).asString(), QStringLiteral("B1"));
}

TEST_P(StockCountTest, LoadAllTakesEverySumAndCountedAsBookLeavesNoDifference)
{
    auto w = openCount();
    w->colourSizeBox()->setChecked(false);
    w->loadAllButton()->click();
    EXPECT_EQ(qtest::valuesOf(w->lines(), "item_no"), (QStringList{"A001", "A002", "A003"}));
    EXPECT_EQ(qtest::valuesOf(w->lines(), "item_q"), (QStringList{"10", "6", "-1"}));
    w->loadAllButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("已有產品不可以再載入!"));
    w->countedAsBookButton()->click();
    EXPECT_EQ(qtest::valuesOf(w->lines(), "stock_num"), (QStringList{"0", "0", "0"}));
    w->toolbar()->saveButton()->click();
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("select stock_total from stock_m where stock_type = ?"), {quelt::kind::stockCount})
            .toDouble(),
        0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_type = ?"), {quelt::kind::stockCount}),
              3);
}

// A clerk types counted quantities after 載入全部產品: 盤差金額 follows each
// one before the save, and nothing lies over the window's title.
TEST_P(StockCountTest, TheDifferenceAtCostFollowsEachTypedQuantity)
{
    auto w = openCount();
    ASSERT_TRUE(w);
    w->resize(1280, 900);
    w->show();
    QApplication::setActiveWindow(w.get());
    for (QWidget *other : w->findChildren<QWidget *>()) {
        const bool overTitle = other->isVisible() && other != w->title() && !other->isAncestorOf(w->title())
                               && !w->title()->isAncestorOf(other)
                               && QRect(other->mapTo(w.get(), QPoint()), other->size())
                                      .intersects(QRect(w->title()->mapTo(w.get(), QPoint()), w->title()->size()));
        EXPECT_FALSE(overTitle) << other->objectName().toStdString() << " " << other->metaObject()->className();
    }
    w->colourSizeBox()->setChecked(false);
    w->loadAllButton()->click();
    ASSERT_EQ(qtest::valuesOf(w->lines(), "item_no"), (QStringList{"A001", "A002", "A003"}));
    ASSERT_TRUE(w->totalEdit());
    auto shownTotal = [&w] { return quelt::typedNumber(w->totalEdit()->text(), nullptr, true); };
    EXPECT_DOUBLE_EQ(shownTotal(), -(10 * 10 + 6 * 20 - 1 * 2));
    // Counted: A001 9 of 10, A002 6 of 6, A003 -1 of -1; each cell left with
    // Tab, so the line is still being edited when the total is read.
    const struct {
        int row;
        const char *counted;
        double total;
    } steps[] = {{0, "9", -(1 * 10 + 6 * 20 - 1 * 2)}, {1, "6", -(1 * 10 - 1 * 2)}, {2, "-1", -10}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.row);
        ASSERT_TRUE(qtest::typeIntoCell(w->lineGrid(), step.row, "item_q2", QString::fromLatin1(step.counted),
                                        qtest::CellOpening::FirstKey, Qt::Key_Tab));
        EXPECT_DOUBLE_EQ(shownTotal(), step.total);
        EXPECT_TRUE(w->lines().isEditing()); // the total took the line as typed, unposted
    }
    w->toolbar()->saveButton()->click();
    ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("select stock_total from stock_m where stock_type = ?"), {quelt::kind::stockCount})
            .toDouble(),
        -10);
}

TEST_P(StockCountTest, ADateChangedWhileEditingGivesANewNumber)
{
    auto w = openCount();
    pickProducts(*w, {1});
    w->toolbar()->saveButton()->click();
    ASSERT_EQ(w->session().number(), QStringLiteral("R1130517001"));
    w->header().edit();
    w->updateActions();
    EXPECT_FALSE(w->dateEdit()->isReadOnly());
    EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_date")).setText(QStringLiteral("2024/05/18")));
    w->toolbar()->saveButton()->click();
    EXPECT_EQ(w->session().number(), QStringLiteral("R1130518001"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_no = 'R1130518001'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_type = ?"), {quelt::kind::stockCount}), 1);
}

TEST_P(StockCountTest, TheTerminalFileAddsToTheCountedQuantities)
{
    QTemporaryDir folder;
    main_app_path = folder.path();
    auto w = openCount();
    EXPECT_EQ(w->programFolder(), folder.path());
    w->loadFileButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("請選取檔案!"));
    w->colourSizeBox()->setChecked(false);
    w->loadAllButton()->click();
    QFile file(folder.filePath(QStringLiteral("盤點.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qoffice::encodeText(QStringLiteral("W1,0,A001,3\r\nW1,0,A001,4\r\nW2,0,A002,9\r\nW1,0,A009,1\r\n"),
                                   qoffice::Encoding::Big5));
    file.close();
    const auto realDialog = StockCountWindow::chooseFileIn;
    StockCountWindow::chooseFileIn = [](QWidget *, const QString &from) {
        return QDir(from).filePath(QStringLiteral("盤點.txt"));
    };
    w->fileButton()->click();
    EXPECT_EQ(w->fileEdit()->text(), folder.filePath(QStringLiteral("盤點.txt")));
    script->clear();
    w->loadFileButton()->click();
    ASSERT_EQ(script->messages().size(), 2u);
    EXPECT_EQ(script->messages()[0].text, QStringLiteral("盤點機產品不存在!"));
    EXPECT_EQ(script->messages()[1].text, QStringLiteral("轉檔完成!"));
    QFile errors(folder.filePath(QStringLiteral("error.txt")));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    EXPECT_EQ(errors.readAll(), QByteArray("W1,0,A009,1\r\n"));
    EXPECT_EQ(qtest::valuesOf(w->lines(), "item_q2"), (QStringList{"7", "0", "0"}));
    EXPECT_EQ(qtest::valuesOf(w->lines(), "stock_num"), (QStringList{"-3", "-6", "1"}));
    EXPECT_TRUE(w->toolbar()->saveButton()->isEnabled()); // not saved yet
    // A bad record stops the load, naming it, and nothing of the file is loaded.
    for (const char *bad : {"x", "nan", "inf"}) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("W1,0,A001,5\r\nW1,0,A001,") + bad + "\r\n");
        file.close();
        w->loadFileButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("第 2 筆盤點機數量錯誤: W1,0,A001,") + QLatin1String(bad));
        EXPECT_EQ(qtest::valuesOf(w->lines(), "item_q2"), (QStringList{"7", "0", "0"}));
    }
    StockCountWindow::chooseFileIn = realDialog;
}

// A record of a million characters stops the load at once: the message names
// the record and what is wrong with it and quotes each field's first
// characters and length only, and the count keeps its quantities.
TEST_P(StockCountTest, ARecordOfAMillionCharactersIsNamedInAFewWords)
{
    QTemporaryDir folder;
    main_app_path = folder.path();
    auto w = openCount();
    w->colourSizeBox()->setChecked(false);
    w->loadAllButton()->click();
    const QString heads = QStringLiteral("…(共 1,000,000 字)");
    const struct {
        const char *name;
        QByteArray record;
        QString says;
    } cases[] = {
        {"a quantity of letters", "W1,0,A001," + QByteArray(1000000, 'x'),
         QStringLiteral("第 2 筆盤點機數量錯誤: W1,0,A001,") + QString(30, u'x') + heads},
        {"a quantity of digits", "W1,0,A001," + QByteArray(1000000, '7'),
         QStringLiteral("第 2 筆盤點機數量錯誤: W1,0,A001,") + QString(30, u'7') + heads},
        {"no quantity after a long product number", "W1,0," + QByteArray(1000000, 'A'),
         QStringLiteral("第 2 筆盤點機資料格式錯誤: W1,0,") + QString(30, u'A') + heads},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(folder.filePath(QStringLiteral("盤點.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("W1,0,A001,5\r\n" + c.record + "\r\n");
        file.close();
        qtest::typeInto(w->fileEdit(), file.fileName());
        script->clear();
        w->loadFileButton()->click();
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(lastText(), c.says);
        EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(qtest::valuesOf(w->lines(), "item_q2"), (QStringList{"0", "0", "0"}));
    }
}

TEST_P(StockCountTest, ASavedCountPrintsBookCountedAndDifference)
{
    auto w = openCount();
    w->colourSizeBox()->setChecked(false);
    pickProducts(*w, {1});
    typeLine(*w, "item_q2", QStringLiteral("7"));
    w->toolbar()->saveButton()->click();
    ASSERT_FALSE(w->session().isNew());
    const auto [kind, text] = printed(*w);
    EXPECT_EQ(kind, quelt::kind::stockCount);
    for (const char *shown : {"帳面數", "實盤數", "盤差", "10", "7", "-3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
}

// ---------------------------------------------------------------- a stored count counted again

// A clerk at the count window, shown and active: cells typed with keys,
// buttons clicked with the mouse.
class StoredCountTest : public StockCountTest {
protected:
    /// No count stored: the window opens on a new one, its program folder
    /// that of the terminal file.
    std::unique_ptr<StockCountWindow> freshCount()
    {
        exec(QStringLiteral("delete from stock_item where stock_type = ?"), {quelt::kind::stockCount});
        exec(QStringLiteral("delete from stock_m where stock_type = ?"), {quelt::kind::stockCount});
        main_app_path = m_folder.path();
        auto w = openCount();
        if (w)
            qtest::focusGridOf(*w, w->lineGrid(), QSize(1280, 900));
        return w;
    }
    static void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    /// The counted quantity of line `row` (0-based) typed into its cell.
    static bool typeCounted(StockCountWindow &w, int row, const QString &counted)
    {
        return qtest::typeIntoCell(w.lineGrid(), row, "item_q2", counted, qtest::CellOpening::FirstKey, Qt::Key_Tab);
    }
    /// Digits typed into the date box, which is then left.
    static void typeDate(StockCountWindow &w, const QString &digits)
    {
        qui::DBMaskEdit *edit = w.dateEdit();
        ASSERT_FALSE(edit->isReadOnly());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, digits);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    /// A remark typed: the stored count is being edited.
    static void typeRemark(StockCountWindow &w, const QString &text)
    {
        auto *memo = w.findChild<qui::DBEdit *>(QStringLiteral("memoEdit"));
        ASSERT_TRUE(memo);
        memo->setFocus();
        QTest::keyClicks(memo, text);
        QTest::keyClick(memo, Qt::Key_Tab);
    }
    /// A terminal file of `records` read into the count through its box and "載入盤點機".
    void loadTerminalRecords(StockCountWindow &w, const QByteArray &records)
    {
        QFile file(m_folder.filePath(QStringLiteral("盤點.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(records);
        file.close();
        qtest::typeInto(w.fileEdit(), file.fileName());
        script->clear();
        click(w.loadFileButton());
        EXPECT_EQ(lastText(), QStringLiteral("轉檔完成!"));
    }
    /// The stock of `item` in the warehouse summed up to `date`.
    double onHandUpTo(const char *item, const QString &date)
    {
        return scalar(QStringLiteral("select coalesce(sum(stock_num), 0) from stock_item where item_no = ? "
                                     "and stock_store = ? and stock_date <= ?"),
                      {QString::fromUtf8(item), kStore, date})
            .toDouble();
    }
    /// The numbers of the stored counts.
    QStringList storedNumbers()
    {
        QStringList out;
        for (const QVariantList &row :
             db().rows(QStringLiteral("select stock_no from stock_m where stock_type = ? order by stock_no"),
                       {quelt::kind::stockCount}))
            out << row.value(0).toString();
        return out;
    }

    QTemporaryDir m_folder;
};

// A count of 8 of A001 (book 10) is stored. The clerk takes its line off,
// takes the book again (by 選擇產品, or by 載入全部產品 on the count left
// without lines) and counts 8 once more: the book shown is the 10 the
// warehouse holds without the count's own -2, and after 存檔 the stock up to
// the count date is what was counted.
TEST_P(StoredCountTest, ABookTakenAgainOnAStoredCountLeavesOutItsOwnLines)
{
    const struct {
        const char *name;
        bool loadAll;
    } cases[] = {{"選擇產品", false}, {"載入全部產品", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = freshCount();
        ASSERT_TRUE(w && w->session().isNew());
        pickProducts(*w, {1});
        ASSERT_EQ(qtest::valuesOf(w->lines(), "item_q"), QStringList{"10"});
        ASSERT_TRUE(typeCounted(*w, 0, QStringLiteral("8")));
        click(w->toolbar()->saveButton());
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
        ASSERT_EQ(storedCount(QStringLiteral("A001")), QStringList{"10/8/-2"});

        click(w->removeLineButton());
        ASSERT_EQ(w->lines().recordCount(), 0);
        if (c.loadAll)
            click(w->loadAllButton());
        else
            pickProducts(*w, {1});
        ASSERT_GE(w->lines().recordCount(), 1);
        ASSERT_EQ(w->lines().valueAt(1, QStringLiteral("item_no")).toString(), QStringLiteral("A001"));
        EXPECT_DOUBLE_EQ(w->lines().valueAt(1, QStringLiteral("item_q")).toDouble(), 10);
        ASSERT_TRUE(typeCounted(*w, 0, QStringLiteral("8")));
        EXPECT_DOUBLE_EQ(w->lines().valueAt(1, QStringLiteral("stock_num")).toDouble(), -2);
        click(w->toolbar()->saveButton());
        EXPECT_FALSE(w->session().headerEditing() || w->session().linesEditing()) << lastText().toStdString();
        EXPECT_EQ(storedCount(QStringLiteral("A001")), QStringList{"10/8/-2"});
        EXPECT_EQ(storedNumbers(), QStringList{"R1130517001"});
        EXPECT_DOUBLE_EQ(onHandUpTo("A001", QStringLiteral("2024/05/17")), 8);
        if (c.loadAll) { // every other line counted 0
            for (const char *item : {"A002", "A003"})
                EXPECT_DOUBLE_EQ(onHandUpTo(item, QStringLiteral("2024/05/17")), 0) << item;
        }
    }
}

// 10 of A001 up to 05/01, a sale of 3 on 05/02. A count dated 05/02 (book 7,
// counted 8) is stored; the clerk corrects its date to 05/01: the save reads
// the book at 05/01 again (10, not 7) and is refused naming A001, leaving the
// stored count as it was. The product taken again gives book 10; counted 8
// (typed, or read from the terminal's file), the count is stored under its
// new date and number, and the stock up to 05/01 is 8.
TEST_P(StoredCountTest, AStoredCountGivenAnotherDateReadsItsBooksAgainThere)
{
    ASSERT_TRUE(qtest::Document(quelt::kind::sale, QStringLiteral("S1130502001"))
                    .date(QStringLiteral("2024/05/02"))
                    .line(QStringLiteral("A001"), 3, 50)
                    .store(db(), kComp));
    ASSERT_DOUBLE_EQ(onHandUpTo("A001", QStringLiteral("2024/05/02")), 7);
    const struct {
        const char *name;
        bool byTerminal;
    } cases[] = {{"typed", false}, {"terminal file", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = freshCount();
        ASSERT_TRUE(w && w->session().isNew());
        auto countEight = [&] {
            if (c.byTerminal) {
                loadTerminalRecords(*w, "W1,0,A001,8\r\n");
                return;
            }
            ASSERT_TRUE(typeCounted(*w, 0, QStringLiteral("8")));
        };
        typeDate(*w, QStringLiteral("20240502"));
        ASSERT_EQ(w->session().number(), QStringLiteral("R1130502001"));
        pickProducts(*w, {1});
        ASSERT_EQ(qtest::valuesOf(w->lines(), "item_q"), QStringList{"7"});
        countEight();
        click(w->toolbar()->saveButton());
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
        ASSERT_EQ(storedCount(QStringLiteral("A001")), QStringList{"7/8/1"});
        ASSERT_EQ(storedNumbers(), QStringList{"R1130502001"});

        typeRemark(*w, QStringLiteral("date"));
        typeDate(*w, QStringLiteral("20240501"));
        ASSERT_EQ(w->session().number(), QStringLiteral("R1130501001"));
        click(w->toolbar()->saveButton());
        EXPECT_EQ(lastText(), QStringLiteral("帳面數在載入後已有異動，請刪除這些產品後重新選擇產品再盤點: A001"));
        EXPECT_EQ(storedCount(QStringLiteral("A001")), QStringList{"7/8/1"});
        EXPECT_EQ(storedNumbers(), QStringList{"R1130502001"});
        EXPECT_DOUBLE_EQ(onHandUpTo("A001", QStringLiteral("2024/05/01")), 10);

        click(w->removeLineButton());
        pickProducts(*w, {1});
        ASSERT_EQ(qtest::valuesOf(w->lines(), "item_q"), QStringList{"10"});
        countEight();
        click(w->toolbar()->saveButton());
        EXPECT_EQ(w->session().number(), QStringLiteral("R1130501001")) << lastText().toStdString();
        EXPECT_EQ(storedCount(QStringLiteral("A001")), QStringList{"10/8/-2"});
        EXPECT_EQ(storedNumbers(), QStringList{"R1130501001"});
        EXPECT_DOUBLE_EQ(onHandUpTo("A001", QStringLiteral("2024/05/01")), 8);
        EXPECT_DOUBLE_EQ(onHandUpTo("A001", QStringLiteral("2024/05/02")), 5);
    }
}

// ---------------------------------------------------------------- another clerk's sale

class StockCountSaleTest : public StockCountTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StockCountTest::SetUp());
        ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C001")).store(db(), kComp));
        // Never moved anywhere: no running balance of it yet.
        ASSERT_TRUE(qtest::Product(QStringLiteral("A004")).name(QStringLiteral("彈簧")).cost(5).store(db(), kComp));
    }
    /// A new count with the product of the browser's row `row` picked (by
    /// product) and `counted` typed.
    std::unique_ptr<StockCountWindow> count(int row, const QString &counted)
    {
        auto w = openCount();
        if (!w)
            return w;
        if (!w->session().isNew())
            w->toolbar()->addButton()->click();
        w->colourSizeBox()->setChecked(false);
        pickProducts(*w, {row});
        EXPECT_TRUE(typeLine(*w, "item_q2", counted));
        return w;
    }
    /// Another clerk's sale of 3 of `item` from the warehouse today.
    static quelt::Result sellThree(qdb::Connection &other, const QString &item)
    {
        return qtest::saveTradeDocument(other, quelt::kind::sale, QStringLiteral("C001"), kStore,
                                        {item, 3, {}, {}, {}});
    }
};

// Clerk B's sale of 3 saves while clerk A, who read a book of 10 and counted
// 5, is saving: A waits for it, finds the book moved and is refused, naming
// the product; nothing of the count is stored. Read again (7), the count
// saves and the stock is what was counted.
TEST_P(StockCountSaleTest, ABookASaleMovedMeanwhileIsRefusedTillReadAgain)
{
    auto w = count(1, QStringLiteral("5"));
    ASSERT_TRUE(w);
    ASSERT_EQ(qtest::valuesOf(w->lines(), "item_q"), QStringList{"10"});
    quelt::Result sold;
    qtest::whileAnotherHoldsWrites(
        *m_db, [&sold](qdb::Connection &other) { sold = sellThree(other, QStringLiteral("A001")); },
        [&w] { w->toolbar()->saveButton()->click(); });
    ASSERT_TRUE(sold) << sold.message().toStdString();
    EXPECT_EQ(lastText(), QStringLiteral("帳面數在載入後已有異動，請刪除這些產品後重新選擇產品再盤點: A001"));
    EXPECT_TRUE(w->session().isNew());
    EXPECT_EQ(storedCount(QStringLiteral("A001")), QStringList());
    EXPECT_DOUBLE_EQ(onHand("A001", kStore), 7);

    w->removeLineButton()->click();
    pickProducts(*w, {1});
    ASSERT_EQ(qtest::valuesOf(w->lines(), "item_q"), QStringList{"7"});
    ASSERT_TRUE(typeLine(*w, "item_q2", QStringLiteral("5")));
    w->toolbar()->saveButton()->click();
    ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
    EXPECT_EQ(storedCount(QStringLiteral("A001")), QStringList{"7/5/-2"});
    EXPECT_DOUBLE_EQ(onHand("A001", kStore), 5);
}

// Clerk A's count is being saved (its book read again, its lines written,
// not yet committed) when clerk B saves a sale of 3: B waits till the count
// is committed, so the count stores the book that stood and leaves the
// counted stock; the sale comes off after it. Also for a product that never
// moved, counted as booked: the count's own lines then hold no running
// balance, the save holds one made for it.
TEST_P(StockCountSaleTest, ASaleSavedWhileACountIsSavedWaitsForIt)
{
    const struct {
        int row;
        QString item;
        const char *counted;
        const char *stored;
        double after;
    } cases[] = {{1, QStringLiteral("A001"), "5", "10/5/-5", 2}, {4, QStringLiteral("A004"), "0", "0/0/0", -3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        auto w = count(c.row, QString::fromLatin1(c.counted));
        ASSERT_TRUE(w);
        ASSERT_EQ(qtest::valuesOf(w->lines(), "item_no"), QStringList{c.item});
        std::unique_ptr<qdb::Connection> other;
        quelt::Result sold;
        bool countSeenBySale = false;
        qtest::whileHeldOpen(
            db(),
            [&] {
                w->toolbar()->saveButton()->click();
                ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
                EXPECT_DOUBLE_EQ(onHand(c.item.toLatin1().constData(), kStore), c.after + 3);
            },
            [&] { other = m_db->connectAgain(); },
            [&] {
                sold = sellThree(*other, c.item);
                countSeenBySale = other
                                      ->scalar(QStringLiteral("select count(*) from stock_item where stock_type = ? "
                                                              "and item_no = ?"),
                                               {quelt::kind::stockCount, c.item})
                                      .toInt()
                                  == 1;
                other.reset();
            });
        ASSERT_TRUE(sold) << sold.message().toStdString();
        EXPECT_TRUE(countSeenBySale) << "the sale was saved before the count was committed";
        EXPECT_EQ(storedCount(c.item), QStringList{QString::fromLatin1(c.stored)});
        EXPECT_DOUBLE_EQ(onHand(c.item.toLatin1().constData(), kStore), c.after);
    }
}

QUELT_INSTANTIATE_ENGINES(StockCountTest);
QUELT_INSTANTIATE_ENGINES(StockCountSaleTest);
QUELT_INSTANTIATE_ENGINES(StoredCountTest);
