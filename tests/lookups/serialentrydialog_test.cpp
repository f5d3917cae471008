// Serial numbers of a document line: the movement of each kind, the stock
// checks of the outgoing kinds, the picker of serials in stock, numbering
// and the quantity check at "存檔" (of the serials stored, two clerks
// together too), the leave question, the rows shared by two lines of one
// product, and the history of a serial.

#include "common/globals.h"
#include "lookupfixture.h"
#include "lookups/serialentrydialog.h"
#include "lookups/serialhistorydialog.h"
#include "lookups/serialpicker.h"
#include "shell/windowregistry.h"

// Fixture for the serial entry dialog; its helpers drive the dialog through its grid model and
// read back what was written.
class SerialTest : public LookupTest {
protected:
    // Product A001, dated 2024/05/10, in the main warehouse; only kind, quantity and number vary.
    // The quantity is text, so blank or non-numeric quantities can be tried.
    static SerialEntryRequest request(const QString &kind, const QString &quantity = QStringLiteral("3"),
                                      const QString &number = QStringLiteral("R001"))
    {
        return {number, kind, QStringLiteral("A001"), quantity, QStringLiteral("2024/05/10"), kStore};
    }
    /// Types a serial into the current row's cell as the grid writes it.
    static bool type(SerialEntryDialog &d, const QString &serial)
    {
        // Writing through the model with EditRole makes the dialog check the serial just as it
        // would for a typed cell; a refused serial makes setData return false.
        QAbstractItemModel *model = d.rowGrid()->model();
        // recNo is 1-based, so recNo 3 becomes row 2; with no current record (recNo 0), max keeps
        // it at row 0.
        const int row = std::max(d.serials().recNo(), 1) - 1;
        return model->setData(model->index(row, 0), serial, Qt::EditRole);
    }
    /// "新增" and a typed serial.
    static bool addTyped(SerialEntryDialog &d, const QString &serial)
    {
        // The new row becomes the current record, so type writes into it.
        d.addButton()->click();
        return type(d, serial);
    }
    QStringList stored(const QString &kind, const QString &number = QStringLiteral("R001"))
    {
        // Rows of A001 for the kind and number as "sn:serial", ordered by sn, e.g. "01:X1".
        return column(QStringLiteral("select sn || ':' || item_sn from stock_itemsn where comp = ? and stock_type = ?"
                                     " and stock_no = ? and item_no = 'A001' order by sn"),
                      {kComp, kind, number});
    }
};

// Each case shows the kind the dialog stores, the sign of stock_num and whether the picker is
// offered.
TEST_P(SerialTest, EachKindStoresItsMovement)
{
    // Enough of SN-OK in stock for every outgoing kind.
    storeSerial(QStringLiteral("進貨"), QStringLiteral("P0"), QStringLiteral("SN-OK"), 10);
    // 轉貨調撥 is stored as 轉貨出倉, and 庫存調整 takes its sign from the quantity: 2 gives +1, while -2 and
    // 0 give -1.
    const struct {
        const char *kind;
        const char *quantity;
        const char *stored;
        double movement;
        bool picker;
    } cases[] = {
        {"銷貨", "2", "銷貨", -1, true},         {"進貨退回", "2", "進貨退回", -1, true},
        {"維修", "2", "維修", -1, true},         {"轉貨調撥", "2", "轉貨出倉", -1, true},
        {"庫存調整", "2", "庫存調整", 1, true},  {"庫存調整", "-2", "庫存調整", -1, true},
        {"庫存調整", "0", "庫存調整", -1, true}, {"銷貨退回", "2", "銷貨退回", 1, false},
        {"進貨", "2", "進貨", 1, false},         {"進料", "2", "進料", 1, false},
        {"出料", "2", "出料", 1, false},         {"領料", "2", "領料", 1, false},
        {"入庫", "2", "入庫", 1, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.quantity);
        // Each case gets its own number (K1, K2, ...), so rows of earlier cases never count, and
        // every first serial gets sn "01".
        const QString number = QStringLiteral("K%1").arg(++n);
        SerialEntryDialog d(nullptr, request(QString::fromUtf8(c.kind), QString::fromLatin1(c.quantity), number));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("產品序號"));
        EXPECT_EQ(d.kind(), QString::fromUtf8(c.stored));
        EXPECT_EQ(d.pickButton()->isVisibleTo(&d), c.picker);
        // The same flag decides whether column 0 of the grid has an edit button.
        EXPECT_EQ(d.rowGrid()->gridColumn(0).button, c.picker);
        ASSERT_TRUE(addTyped(d, QStringLiteral("SN-OK")));
        ASSERT_TRUE(d.save());
        // Read by stock_no alone, which is unique to the case.
        const std::vector<QVariantList> rows =
            db().rows(QStringLiteral("select stock_type, stock_num, stock_q, stock_store, stock_date, sn, comp, item_no"
                                     " from stock_itemsn where stock_no = ?"),
                      {number});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].value(0).toString(), QString::fromUtf8(c.stored));
        EXPECT_DOUBLE_EQ(rows[0].value(1).toDouble(), c.movement);
        // stock_q is 1 per serial row whatever the line's quantity.
        EXPECT_DOUBLE_EQ(rows[0].value(2).toDouble(), 1);
        EXPECT_EQ(rows[0].value(3).toString(), kStore);
        EXPECT_EQ(rows[0].value(4).toString(), QStringLiteral("2024/05/10"));
        EXPECT_EQ(rows[0].value(5).toString(), QStringLiteral("01"));
        EXPECT_EQ(rows[0].value(6).toString(), kComp);
        EXPECT_EQ(rows[0].value(7).toString(), QStringLiteral("A001"));
    }
    // No case raised a message, because SN-OK came in with 10 and covers every outgoing kind.
    EXPECT_TRUE(script->messages().empty());
}

TEST_P(SerialTest, OutgoingKindsRefuseSerialsNotInStock)
{
    // SN-GONE came in and went out again; SN-AWAY is only in another warehouse.
    storeSerial(QStringLiteral("進貨"), QStringLiteral("P1"), QStringLiteral("SN-GONE"), 1,
                QStringLiteral("2024/05/01"));
    // The sale is dated before the receipt; the test expects SN-GONE to count as gone all the
    // same.
    storeSerial(QStringLiteral("銷貨"), QStringLiteral("S1"), QStringLiteral("SN-GONE"), -1,
                QStringLiteral("2024/01/01"));
    storeSerial(QStringLiteral("進貨"), QStringLiteral("P2"), QStringLiteral("SN-AWAY"), 1,
                QStringLiteral("2024/05/01"), QStringLiteral("分倉"));
    // SN-HERE: several rows; the in-date is the earliest, not the first read.
    storeSerial(QStringLiteral("進貨"), QStringLiteral("P3"), QStringLiteral("SN-HERE"), 1,
                QStringLiteral("2024/03/01"));
    storeSerial(QStringLiteral("銷貨"), QStringLiteral("S3"), QStringLiteral("SN-HERE"), -1,
                QStringLiteral("2024/04/01"));
    storeSerial(QStringLiteral("銷貨退回"), QStringLiteral("B3"), QStringLiteral("SN-HERE"), 1,
                QStringLiteral("2024/02/10"));
    // An unknown serial and one held only in another warehouse get one message; a serial whose
    // movements add up to zero gets the other.
    const struct {
        const char *serial;
        const char *message;
    } refusals[] = {{"SN-NONE", "序號資料錯誤!"}, {"SN-AWAY", "序號資料錯誤!"}, {"SN-GONE", "序號已出貨請重新輸入!"}};
    for (const char *kind : {"銷貨", "進貨退回", "維修"}) {
        for (const auto &r : refusals) {
            SCOPED_TRACE(std::string(kind) + " " + r.serial);
            // Cleared per case, so the single-message check counts only this case's refusal.
            script->clear();
            SerialEntryDialog d(nullptr, request(QString::fromUtf8(kind)));
            // A refused serial makes the helper return false.
            EXPECT_FALSE(addTyped(d, QString::fromLatin1(r.serial)));
            ASSERT_EQ(script->messages().size(), 1u);
            EXPECT_EQ(lastText(), QString::fromUtf8(r.message));
            EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
            EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
            EXPECT_EQ(d.serials().recordCount(), 0); // the row is removed

            // The same on a row that was already written.
            script->clear();
            // SN-HERE moves +1, -1 and +1, leaving 1 in stock; its in-date is 2024/02/10, the
            // earliest of its three dates.
            ASSERT_TRUE(addTyped(d, QStringLiteral("SN-HERE")));
            EXPECT_EQ(d.serials().fieldByName("stock_indate").asString(), QStringLiteral("2024/02/10"));
            ASSERT_TRUE(d.save());
            // A refused serial typed over a saved row removes that row, and the next save deletes
            // it, so nothing is left stored for the kind.
            EXPECT_FALSE(type(d, QString::fromLatin1(r.serial)));
            EXPECT_EQ(lastText(), QString::fromUtf8(r.message));
            EXPECT_EQ(d.serials().recordCount(), 0);
            ASSERT_TRUE(d.save());
            EXPECT_EQ(stored(QString::fromUtf8(kind)), QStringList());
        }
    }
}

// Kinds that are not outgoing take unknown and sold-out serials alike, and the in-date is the
// fixed clock date, not a stored one.
TEST_P(SerialTest, OtherKindsTakeAnySerialDatedToday)
{
    storeSerial(QStringLiteral("進貨"), QStringLiteral("P1"), QStringLiteral("SN-GONE"), 1,
                QStringLiteral("2024/01/01"));
    storeSerial(QStringLiteral("銷貨"), QStringLiteral("S1"), QStringLiteral("SN-GONE"), -1,
                QStringLiteral("2024/02/01"));
    for (const char *kind : {"進貨", "銷貨退回", "庫存調整", "轉貨調撥", "領料"}) {
        for (const char *serial : {"SN-NEW", "SN-GONE"}) {
            SCOPED_TRACE(std::string(kind) + " " + serial);
            SerialEntryDialog d(nullptr, request(QString::fromUtf8(kind)));
            ASSERT_TRUE(addTyped(d, QString::fromLatin1(serial)));
            EXPECT_EQ(d.serials().fieldByName("item_sn").asString(), QString::fromLatin1(serial));
            EXPECT_EQ(d.serials().fieldByName("stock_indate").asString(), QStringLiteral("2024/05/17"));
        }
    }
    EXPECT_TRUE(script->messages().empty());
}

TEST_P(SerialTest, PickerOffersOnlySerialsInStock)
{
    // SN-A is in stock; SN-B came in and went out; SN-C came in twice (stock 2, earliest date
    // 03/15); SN-D is in another warehouse and SN-E is another product. Only SN-A and SN-C
    // qualify.
    storeSerial(QStringLiteral("進貨"), QStringLiteral("P1"), QStringLiteral("SN-A"), 1, QStringLiteral("2024/03/01"));
    storeSerial(QStringLiteral("進貨"), QStringLiteral("P1"), QStringLiteral("SN-B"), 1);
    storeSerial(QStringLiteral("銷貨"), QStringLiteral("S1"), QStringLiteral("SN-B"), -1);
    storeSerial(QStringLiteral("進貨"), QStringLiteral("P2"), QStringLiteral("SN-C"), 1, QStringLiteral("2024/04/01"));
    storeSerial(QStringLiteral("銷貨退回"), QStringLiteral("B2"), QStringLiteral("SN-C"), 1,
                QStringLiteral("2024/03/15"));
    storeSerial(QStringLiteral("進貨"), QStringLiteral("P3"), QStringLiteral("SN-D"), 1, QStringLiteral("2024/01/01"),
                QStringLiteral("分倉"));
    storeSerial(QStringLiteral("進貨"), QStringLiteral("P4"), QStringLiteral("SN-E"), 1, QStringLiteral("2024/01/01"),
                kStore, QStringLiteral("A002"));

    SerialEntryDialog d(nullptr, request(QStringLiteral("銷貨")));
    // Chosen on an empty grid: a new row with the picked serial and its in-date.
    script->onModal([](QDialog &dialog) {
        auto &picker = static_cast<SerialPicker &>(dialog);
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("序號查詢"));
        EXPECT_EQ(valuesOf(picker.serials(), "item_sn"), (QStringList{"SN-A", "SN-C"}));
        EXPECT_EQ(valuesOf(picker.serials(), "stock_num"), (QStringList{"1", "2"}));
        // Record 2 is SN-C, the second row of the list.
        picker.serials().setRecNo(2);
        picker.chooseButton()->click();
        return 0;
    });
    d.pickButton()->click();
    // checkstock3_ok is "Y" after a choice and "N" after leaving, as the loop below shows.
    EXPECT_EQ(checkstock3_ok, QStringLiteral("Y"));
    ASSERT_EQ(d.serials().recordCount(), 1);
    EXPECT_EQ(d.serials().fieldByName("item_sn").asString(), QStringLiteral("SN-C"));
    EXPECT_EQ(d.serials().fieldByName("stock_indate").asString(), QStringLiteral("2024/03/15"));
    // The picked row takes the outgoing sign of a sale.
    EXPECT_DOUBLE_EQ(d.serials().fieldByName("stock_num").asDouble(), -1);

    // Left: nothing changes. The close box counts as leaving.
    for (auto way : {+[](SerialPicker &p) { p.leaveButton()->click(); },
                     +[](SerialPicker &p) { static_cast<QDialog &>(p).reject(); }}) {
        script->onModal([way](QDialog &dialog) {
            way(static_cast<SerialPicker &>(dialog));
            return 0;
        });
        // Column 0's edit button opens the same picker as pickButton.
        d.rowGrid()->onEditButtonClick(0);
        EXPECT_EQ(checkstock3_ok, QStringLiteral("N"));
        EXPECT_EQ(d.serials().recordCount(), 1);
        EXPECT_EQ(d.serials().fieldByName("item_sn").asString(), QStringLiteral("SN-C"));
    }

    // A double click on the current row replaces its serial.
    script->onModal([](QDialog &dialog) {
        // A double click chooses the picker's current row, SN-A, and overwrites the entry's
        // current row instead of adding one.
        static_cast<SerialPicker &>(dialog).grid()->onDoubleClicked();
        return 0;
    });
    d.rowGrid()->onEditButtonClick(0);
    EXPECT_EQ(d.serials().fieldByName("item_sn").asString(), QStringLiteral("SN-A"));
    EXPECT_EQ(d.serials().fieldByName("stock_indate").asString(), QStringLiteral("2024/03/01"));
    EXPECT_TRUE(script->messages().empty());

    // Chosen from an empty list on an empty grid: a new row, no serial.
    SerialEntryDialog none(nullptr, {QStringLiteral("R002"), QStringLiteral("銷貨"), QStringLiteral("A999"),
                                     QStringLiteral("1"), QStringLiteral("2024/05/10"), kStore});
    script->onModal([](QDialog &dialog) {
        auto &picker = static_cast<SerialPicker &>(dialog);
        EXPECT_EQ(picker.serials().recordCount(), 0);
        picker.chooseButton()->click();
        return 0;
    });
    none.pickButton()->click();
    // Choosing from the empty list still adds a row: it is left in editing with a blank serial,
    // but the document number is already filled in.
    ASSERT_EQ(none.serials().recordCount(), 1);
    EXPECT_TRUE(none.serials().isEditing());
    EXPECT_EQ(none.serials().fieldByName("item_sn").asString(), QString());
    EXPECT_EQ(none.serials().fieldByName("stock_no").asString(), QStringLiteral("R002"));
}

TEST_P(SerialTest, SaveDropsBlankRowsAndNumbersTheRest)
{
    // Quantity 0 sets no limit, so all 11 serials pass the check.
    SerialEntryDialog d(nullptr, request(QStringLiteral("進貨"), QStringLiteral("0"))); // 0: no limit
    for (int i = 1; i <= 11; ++i) {
        ASSERT_TRUE(addTyped(d, QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'))));
        // A blank row after N04 and after N08; the save drops both, and sn still runs from 01 to
        // 11 without gaps.
        if (i % 4 == 0)
            d.addButton()->click(); // a row left blank
    }
    ASSERT_TRUE(d.save());
    QStringList expected;
    for (int i = 1; i <= 11; ++i)
        expected << QStringLiteral("%1:N%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(stored(QStringLiteral("進貨")), expected);
    EXPECT_FALSE(d.serials().hasPendingChanges());

    // "刪除" is written at the next "存檔"; the rest are numbered again.
    d.serials().first();
    d.deleteButton()->click();
    ASSERT_TRUE(d.save());
    expected.clear();
    for (int i = 2; i <= 11; ++i)
        expected << QStringLiteral("%1:N%2").arg(i - 1, 2, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(stored(QStringLiteral("進貨")), expected);
}

TEST_P(SerialTest, MoreSerialsThanTheQuantityAreRefusedFewerAccepted)
{
    SerialEntryDialog d(nullptr, request(QStringLiteral("進貨"), QStringLiteral("2")));
    for (const char *serial : {"X1", "X2", "X3"})
        ASSERT_TRUE(addTyped(d, QString::fromLatin1(serial)));
    // Three serials against a quantity of 2: the save is refused and nothing at all is written.
    EXPECT_FALSE(d.save());
    EXPECT_EQ(lastText(), QStringLiteral("數量錯誤!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itemsn")), 0);

    // Removes the current row, the last one added (X3), which leaves two.
    d.deleteButton()->click();
    ASSERT_TRUE(d.save());
    EXPECT_EQ(stored(QStringLiteral("進貨")), (QStringList{"01:X1", "02:X2"}));

    // Fewer serials than the quantity are fine.
    SerialEntryDialog fewer(nullptr, request(QStringLiteral("進貨"), QStringLiteral("5"), QStringLiteral("R009")));
    ASSERT_TRUE(addTyped(fewer, QStringLiteral("Y1")));
    EXPECT_TRUE(fewer.save());
    EXPECT_EQ(stored(QStringLiteral("進貨"), QStringLiteral("R009")), (QStringList{"01:Y1"}));
}

// Two clerks each adding a serial to a line of quantity 2 that holds one:
// the second save is refused, and the count it then checks is the stored one.
TEST_P(SerialTest, TwoClerksTogetherStoreNoMoreSerialsThanTheQuantity)
{
    {
        SerialEntryDialog first(nullptr, request(QStringLiteral("進貨"), QStringLiteral("2")));
        ASSERT_TRUE(addTyped(first, QStringLiteral("S1")));
        ASSERT_TRUE(first.save());
    }
    // A gets a connection of its own; B keeps the program's, so each clerk writes and reads
    // through a different connection.
    const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    SerialEntryDialog a(nullptr, request(QStringLiteral("進貨"), QStringLiteral("2")));
    // Switched before A adds anything, so A's save goes through the second connection.
    a.serials().setConnection(other.get());
    SerialEntryDialog b(nullptr, request(QStringLiteral("進貨"), QStringLiteral("2")));
    ASSERT_TRUE(addTyped(a, QStringLiteral("S2")));
    ASSERT_TRUE(a.save());
    // B read only S1 when it opened, so its list holds S1 and S3.
    ASSERT_TRUE(addTyped(b, QStringLiteral("S3"))); // two in B's list
    // Refused as stale; B's list is then loaded again from what is stored.
    EXPECT_FALSE(b.save());
    EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
    EXPECT_EQ(stored(QStringLiteral("進貨")), (QStringList{"01:S1", "02:S2"}));
    EXPECT_EQ(valuesOf(b.serials(), "item_sn"), (QStringList{"S1", "S2"}));

    // After that reload B holds S1 and S2; adding S3 makes three against a quantity of 2, so the
    // quantity check refuses it now.
    ASSERT_TRUE(addTyped(b, QStringLiteral("S3")));
    EXPECT_FALSE(b.save());
    EXPECT_EQ(lastText(), QStringLiteral("數量錯誤!"));
    EXPECT_EQ(stored(QStringLiteral("進貨")), (QStringList{"01:S1", "02:S2"}));
}

TEST_P(SerialTest, AQuantityThatIsNoNumberStopsTheAction)
{
    // For 庫存調整 a quantity that is no number already stops 新增, and no row is added; for 進貨 below,
    // the check comes at 存檔.
    SerialEntryDialog adjust(nullptr, request(QStringLiteral("庫存調整"), QString()));
    adjust.addButton()->click();
    EXPECT_EQ(adjust.serials().recordCount(), 0);
    // The message quotes the quantity text as given, here empty.
    EXPECT_EQ(lastText(), QStringLiteral("數量「」不是正確的數字!"));

    SerialEntryDialog receipt(nullptr, request(QStringLiteral("進貨"), QStringLiteral("abc")));
    ASSERT_TRUE(addTyped(receipt, QStringLiteral("Z1")));
    EXPECT_FALSE(receipt.save());
    EXPECT_EQ(lastText(), QStringLiteral("數量「abc」不是正確的數字!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itemsn")), 0);

    // A fractional quantity counts as the number it is.
    SerialEntryDialog half(nullptr, request(QStringLiteral("進貨"), QStringLiteral("1.5")));
    ASSERT_TRUE(addTyped(half, QStringLiteral("Z1")));
    ASSERT_TRUE(addTyped(half, QStringLiteral("Z2")));
    EXPECT_FALSE(half.save());
    EXPECT_EQ(lastText(), QStringLiteral("數量錯誤!"));
}

TEST_P(SerialTest, LeavingAsksWhileChangesAreNotWritten)
{
    // Counts rejected() signals, that is, the times the dialog actually closed.
    int closed = 0;
    // editSerials shows the dialog modally, and the script runs this callback while it is open.
    script->onModal([&](QDialog &dialog) {
        auto &d = static_cast<SerialEntryDialog &>(dialog);
        QObject::connect(&d, &QDialog::rejected, [&closed] { ++closed; });
        // Nothing typed: no question.
        d.leaveButton()->click();
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(script->messages().empty());

        EXPECT_TRUE(addTyped(d, QStringLiteral("L1")));
        // Answering No keeps the dialog open and keeps the typed row.
        script->answer(QMessageBox::No);
        d.leaveButton()->click();
        EXPECT_EQ(closed, 1);
        const qui::MessageRecord &asked = script->messages().back();
        EXPECT_EQ(asked.text, QStringLiteral("尚未存檔確定要離開嗎?"));
        EXPECT_EQ(asked.caption, QStringLiteral("離開確認"));
        EXPECT_EQ(asked.icon, QMessageBox::Warning);
        EXPECT_EQ(asked.defaultButton, QMessageBox::No);
        EXPECT_EQ(d.serials().recordCount(), 1);

        // A posted row not yet written asks too; the close box as the button.
        d.serials().post();
        script->answer(QMessageBox::No);
        static_cast<QDialog &>(d).reject();
        EXPECT_EQ(closed, 1);
        // Two questions so far: one from the button and one from the close box.
        EXPECT_EQ(script->messages().size(), 2u);

        script->answer(QMessageBox::Yes);
        d.leaveButton()->click();
        EXPECT_EQ(closed, 2);
        return 0;
    });
    // After editSerials returns, the request's values are left in the hand-over globals.
    SerialEntryDialog::editSerials(nullptr, request(QStringLiteral("進貨")));
    // Nothing was stored, since the dialog was left without a save.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_itemsn")), 0);
    EXPECT_EQ(main_stock_no, QStringLiteral("R001"));
    EXPECT_EQ(main_stock_type, QStringLiteral("進貨"));
    EXPECT_EQ(main_item_no, QStringLiteral("A001"));
    EXPECT_EQ(checkitemsn_item_q, QStringLiteral("3"));
    EXPECT_EQ(checkitemsn_stock_date, QStringLiteral("2024/05/10"));
    EXPECT_EQ(checkitemsn_stock_store, kStore);
}

TEST_P(SerialTest, AFailedWriteKeepsEveryChangeForAnotherTry)
{
    // OLD is stored as sn 01 of R001.
    storeSerial(QStringLiteral("進貨"), QStringLiteral("R001"), QStringLiteral("OLD"), 1);
    SerialEntryDialog d(nullptr, request(QStringLiteral("進貨")));
    // The current row is OLD, so this deletes it.
    d.deleteButton()->click();
    ASSERT_TRUE(addTyped(d, QStringLiteral("NEW1")));
    ASSERT_TRUE(addTyped(d, QStringLiteral("NEW2")));
    // Renaming the table makes the write fail; it is renamed back before the retry.
    exec(QStringLiteral("alter table stock_itemsn rename to stock_itemsn_away"));
    EXPECT_FALSE(d.save());
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    exec(QStringLiteral("alter table stock_itemsn_away rename to stock_itemsn"));
    // Nothing of the failed save was written: OLD is still stored.
    EXPECT_EQ(stored(QStringLiteral("進貨")), (QStringList{"01:OLD"}));
    // The delete and both additions stay pending, so the retry writes them as 01 and 02.
    EXPECT_TRUE(d.serials().hasPendingChanges());
    ASSERT_TRUE(d.save());
    EXPECT_EQ(stored(QStringLiteral("進貨")), (QStringList{"01:NEW1", "02:NEW2"}));
}

TEST_P(SerialTest, TwoLinesOfOneProductShareOneSetOfSerials)
{
    // Line 1 of quantity 1 and line 2 of quantity 2, both of A001.
    {
        SerialEntryDialog first(nullptr, request(QStringLiteral("進貨"), QStringLiteral("1")));
        ASSERT_TRUE(addTyped(first, QStringLiteral("T1")));
        ASSERT_TRUE(first.save());
    }
    // Opened by Name from the hand-over values, as the other windows open it.
    main_stock_no = QStringLiteral("R001");
    main_stock_type = QStringLiteral("進貨");
    main_item_no = QStringLiteral("A001");
    checkitemsn_item_q = QStringLiteral("2");
    checkitemsn_stock_date = QStringLiteral("2024/05/10");
    checkitemsn_stock_store = kStore;
    std::unique_ptr<QWidget> w(quelt::WindowRegistry::instance().create(QStringLiteral("checkitemsn"), nullptr));
    auto *second = dynamic_cast<SerialEntryDialog *>(w.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(valuesOf(second->serials(), "item_sn"), (QStringList{"T1"}));
    ASSERT_TRUE(addTyped(*second, QStringLiteral("T2")));
    ASSERT_TRUE(second->save());
    EXPECT_EQ(stored(QStringLiteral("進貨")), (QStringList{"01:T1", "02:T2"}));
}

TEST_P(SerialTest, HistoryShowsTheLastSale)
{
    // The sales are stored as document lines so that their headers give the history a party name.
    auto sale = [this](const char *number, const char *party) {
        StoredLine l;
        l.kind = QStringLiteral("銷貨");
        l.number = QString::fromLatin1(number);
        l.party = QString::fromLatin1(party);
        storeLine(l);
    };
    sale("S1", "C001");
    sale("S2", "C002");
    // SN-H comes in, is sold on S1, returned on B1 and sold again on S2 (2024/04/01), its last
    // sale.
    storeSerial(QStringLiteral("進貨"), QStringLiteral("P1"), QStringLiteral("SN-H"), 1, QStringLiteral("2024/01/05"));
    storeSerial(QStringLiteral("銷貨"), QStringLiteral("S1"), QStringLiteral("SN-H"), -1, QStringLiteral("2024/02/01"));
    storeSerial(QStringLiteral("銷貨退回"), QStringLiteral("B1"), QStringLiteral("SN-H"), 1,
                QStringLiteral("2024/03/01"));
    storeSerial(QStringLiteral("銷貨"), QStringLiteral("S2"), QStringLiteral("SN-H"), -1, QStringLiteral("2024/04/01"));
    // SN-N only comes in and is never sold.
    storeSerial(QStringLiteral("進貨"), QStringLiteral("P2"), QStringLiteral("SN-N"), 1, QStringLiteral("2024/01/06"));

    int shown = 0;
    script->onModal([&](QDialog &dialog) {
        ++shown;
        auto &h = static_cast<SerialHistoryDialog &>(dialog);
        EXPECT_EQ(h.windowTitle(), QStringLiteral("查詢序號"));
        EXPECT_EQ(h.saleDateValue()->text(), QStringLiteral("2024/04/01"));
        EXPECT_EQ(h.numberValue()->text(), QStringLiteral("S2"));
        EXPECT_EQ(h.partyValue()->text(), QStringLiteral("(C002)客戶C002"));
        EXPECT_EQ(h.productValue()->text(), QStringLiteral("A001"));
        EXPECT_EQ(h.serialValue()->text(), QStringLiteral("SN-H"));
        EXPECT_EQ(h.statusLabel()->text(), QStringLiteral("最後銷售紀錄"));
        // Movements in date order, with the current record on the fourth, the last sale; only the
        // sales, whose headers exist, show a party name.
        EXPECT_EQ(valuesOf(h.movements(), "stock_no"), (QStringList{"P1", "S1", "B1", "S2"}));
        EXPECT_EQ(valuesOf(h.movements(), "stock_name"), (QStringList{"", "客戶C001", "", "客戶C002"}));
        EXPECT_EQ(h.movements().recNo(), 4);
        EXPECT_EQ(h.grid()->gridColumn(4).title, QStringLiteral("對象名稱"));
        EXPECT_EQ(h.grid()->gridColumn(4).width, 200);
        return 0;
    });
    SerialHistoryDialog::showHistory(nullptr, QStringLiteral("A001"), QStringLiteral("SN-H"));
    EXPECT_EQ(shown, 1);
    // showHistory leaves the serial in the hand-over global.
    EXPECT_EQ(sh_itemsn_item_sn, QStringLiteral("SN-H"));

    // Never sold: its other movements and "查無銷售紀錄".
    sh_itemsn_item_no = QStringLiteral("A001");
    sh_itemsn_item_sn = QStringLiteral("SN-N");
    std::unique_ptr<QWidget> w(quelt::WindowRegistry::instance().create(QStringLiteral("sh_itemsn"), nullptr));
    auto *h = dynamic_cast<SerialHistoryDialog *>(w.get());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->statusLabel()->text(), QStringLiteral("查無銷售紀錄"));
    // With no sale found, every value label shows 無.
    for (QLabel *value : {h->saleDateValue(), h->partyValue(), h->numberValue(), h->productValue(), h->serialValue()})
        EXPECT_EQ(value->text(), QStringLiteral("無"));
    EXPECT_EQ(valuesOf(h->movements(), "stock_type"), (QStringList{"進貨"}));
}

// Instantiates this fixture's TEST_P cases; gtest runs TEST_P tests only once they are
// instantiated.
QUELT_INSTANTIATE_ENGINES(SerialTest);
