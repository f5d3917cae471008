// A repair order and the delete of a product, customer or warehouse it
// names, by two clerks on connections of their own: the delete before the
// save refuses the save in the system's words and leaves the order as
// typed; on the server a delete deciding while the save is not yet
// committed waits and is refused in its guard's words, and a save while the
// delete is not yet committed waits and is refused. Either way no stored row
// names a record that is gone.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/references.h"
#include "master/partywindow.h"
#include "master/productwindow.h"
#include "master/warehousebox.h"
#include "master/warehousewindow.h"
#include "service/repairorderwindow.h"
#include "service/repairtesting.h"
#include "shell/recordtoolbar.h"
#include "support/masterdeletecases.h"
#include "support/pickerinput.h"
#include "support/secondclerk.h"
#include "support/sessiontest.h"
#include "support/twoclerks.h"
#include "support/typing.h"

namespace repair = quelt::repair;

using repairtest::text;
using repairtest::typeField;

namespace {

const QString kComp = QStringLiteral("測試公司");

using Record = qtest::MasterRecord;

using Case = qtest::MasterDeleteCase;
const auto &kCases = qtest::kMasterDeleteCases;

// What the order names: the case's record, else P0, C0 and 總倉.
QString partOf(Record record)
{
    return record == Record::Product ? QStringLiteral("P1") : QStringLiteral("P0");
}

QString customerOf(Record record)
{
    return record == Record::Party ? QStringLiteral("C1") : QStringLiteral("C0");
}

QString warehouseOf(Record record)
{
    return record == Record::Warehouse ? text("分倉") : text("總倉");
}

} // namespace

class RepairOrderReferencesTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        logIn(kComp, text("總倉"));
        storeCompany(kComp);
    }

    /// Clerk B's new order for the case's record, typed into the window as
    /// a user does and not yet saved; the window is shown and active.
    void typeOrder(RepairOrderWindow &window, Record record)
    {
        window.resize(1200, 800);
        window.QWidget::show();
        QApplication::setActiveWindow(&window);
        repair::RepairOrder &order = window.order();
        ASSERT_TRUE(order.isNew());
        qtest::typeInto(window.customerEdit(), customerOf(record));
        qtest::leave(window.customerEdit());
        qtest::typeInto(window.productEdit(), QStringLiteral("P0"));
        qtest::leave(window.productEdit());
        ASSERT_NO_FATAL_FAILURE(chooseWarehouse(window, warehouseOf(record)));
        // The product browser lists P0, P1.
        qtest::chooseProducts(*script, window.addPartButton(), {record == Record::Product ? 2 : 1});
        ASSERT_EQ(order.parts().recordCount(), 1);
        ASSERT_EQ(order.parts().fieldByName(QStringLiteral("item_no")).asString(), partOf(record));
        ASSERT_EQ(order.field("ser_ip"), customerOf(record));
        ASSERT_EQ(order.field("ser_store"), warehouseOf(record));
        script->clear();
    }

    static void chooseWarehouse(RepairOrderWindow &window, const QString &store)
    {
        auto *storeBox = window.findChild<WarehouseBox *>(QStringLiteral("storeBox"));
        ASSERT_TRUE(storeBox);
        const int at = storeBox->findText(store);
        ASSERT_GE(at, 0);
        storeBox->setCurrentIndex(at);
        Q_EMIT storeBox->activated(at);
        ASSERT_EQ(window.order().field("ser_store"), store);
    }

    /// The same order typed through the rules on `connection` and saved.
    static quelt::Result saveOrder(qdb::Connection &connection, Record record)
    {
        repair::RepairOrder order(connection);
        if (quelt::Result added = order.addNew(); !added)
            return added;
        if (quelt::Result customer = order.typeCustomer(customerOf(record)); !customer)
            return customer;
        if (quelt::Result product = order.typeProduct(QStringLiteral("P0")); !product)
            return product;
        typeField(order.header(), "ser_store", warehouseOf(record));
        (void)order.addPart(partOf(record));
        return order.save().result();
    }

    /// Clerk A, in a program of its own made first, deletes the case's
    /// record in its window (產品資料, 客戶資料 or 倉庫設定), answering 是.
    void deleteInWindow(std::unique_ptr<Connections> &program, Record record)
    {
        program = qtest::clerksProgram(*m_db);
        script->clear();
        switch (record) {
        case Record::None:
            break;
        case Record::Product: {
            ProductWindow w;
            ASSERT_TRUE(w.products().locate(QStringLiteral("item_no"), {QStringLiteral("P1")}));
            script->answer(QMessageBox::Yes);
            w.toolbar()->deleteButton()->click();
            break;
        }
        case Record::Party: {
            PartyWindow w(quelt::PartyKind::Customer);
            ASSERT_TRUE(w.parties().locate(QStringLiteral("cus_no"), {QStringLiteral("C1")}));
            script->answer(QMessageBox::Yes);
            w.toolbar()->deleteButton()->click();
            break;
        }
        case Record::Warehouse: {
            WarehouseWindow w; // asks nothing
            ASSERT_TRUE(w.warehouses().locate(QStringLiteral("store_no"), {text("分倉")}));
            w.toolbar()->deleteButton()->click();
            break;
        }
        }
    }

    /// The same delete through its rule on `connection`, in a transaction
    /// the caller holds.
    static quelt::Result deleteRecord(qdb::Connection &connection, Record record)
    {
        switch (record) {
        case Record::None:
            break;
        case Record::Product:
            if (quelt::Result unused = quelt::decideProductUnreferenced(connection, kComp, QStringLiteral("P1"));
                !unused)
                return unused;
            return connection.exec(QStringLiteral("delete from item where comp = ? and item_no = 'P1'"), {kComp})
                       ? quelt::Result()
                       : quelt::Result::refused(connection.lastError());
        case Record::Party:
            if (quelt::Result unused =
                    quelt::decidePartyUnreferenced(connection, kComp, QStringLiteral("C1"), QStringLiteral("C"));
                !unused)
                return unused;
            return connection.exec(QStringLiteral("delete from custom where comp = ? and cus_no = 'C1'"), {kComp})
                       ? quelt::Result()
                       : quelt::Result::refused(connection.lastError());
        case Record::Warehouse:
            if (quelt::Result unused = quelt::decideWarehouseUnreferenced(connection, kComp, text("分倉")); !unused)
                return unused;
            return connection.exec(QStringLiteral("delete from store where comp = ? and store_no = ?"),
                                   {kComp, text("分倉")})
                       ? quelt::Result()
                       : quelt::Result::refused(connection.lastError());
        }
        return {};
    }

    void clickSave(RepairOrderWindow &window)
    {
        QApplication::setActiveWindow(&window);
        script->clear();
        QTest::mouseClick(window.toolbar()->saveButton(), Qt::LeftButton);
    }

    int repairRows()
    {
        return count(QStringLiteral("select count(*) from service_m"))
               + count(QStringLiteral("select count(*) from stock_m where stock_type = '維修'"))
               + count(QStringLiteral("select count(*) from stock_item where stock_type = '維修'"));
    }

    // No order, and every record an order names stored (anew).
    void storeRecords()
    {
        for (const char *table : {"service_m", "service_item", "service_his", "service_ar", "stock_m", "stock_item",
                                  "item", "custom", "store"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        for (const char *store : {"總倉", "分倉"})
            ASSERT_TRUE(qtest::Warehouse(text(store)).store(db(), kComp));
        for (const char *item : {"P0", "P1"})
            ASSERT_TRUE(
                qtest::Product(QString::fromLatin1(item)).name(text("主機板")).listPrice(100).store(db(), kComp));
        for (const char *party : {"C0", "C1"})
            ASSERT_TRUE(qtest::Party::customer(QString::fromLatin1(party)).name(text("甲客")).store(db(), kComp));
    }
};

// B types a new order; A deletes the record it names, 是; B's 存檔 is refused
// in the system's words, nothing is written and the order stays as typed.
TEST_P(RepairOrderReferencesTest, ADeleteBeforeTheSaveRefusesTheSaveAndKeepsTheTyping)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(storeRecords());
        std::unique_ptr<Connections> programA;
        const std::unique_ptr<Connections> programB = qtest::clerksProgram(*m_db);
        RepairOrderWindow b;
        ASSERT_NO_FATAL_FAILURE(typeOrder(b, c.record));
        ASSERT_NO_FATAL_FAILURE(deleteInWindow(programA, c.record));
        ASSERT_EQ(count(QString::fromUtf8(c.stored)), 0) << lastText().toStdString();

        clickSave(b);
        EXPECT_EQ(lastText(), quelt::kGoneMeanwhile);
        EXPECT_EQ(lastCaption(), text("資料錯誤"));
        EXPECT_EQ(repairRows(), 0);
        EXPECT_EQ(count(QString::fromUtf8(c.referrers)), 0);
        repair::RepairOrder &order = b.order();
        EXPECT_TRUE(order.isNew());
        EXPECT_EQ(order.field("ser_ip"), customerOf(c.record));
        EXPECT_EQ(order.field("ser_store"), warehouseOf(c.record));
        EXPECT_EQ(order.parts().recordCount(), 1);
        EXPECT_EQ(order.parts().fieldByName(QStringLiteral("item_no")).asString(), partOf(c.record));
    }
}

// A stored order of the walk-in customer (no party row), P0 and 總倉 is
// saved again with what it names as stored (no refusal), then with a part
// of P1 or the warehouse 分倉 deleted meanwhile: refused in the system's
// words, the stored order unchanged, the window still showing what was
// typed.
TEST_P(RepairOrderReferencesTest, AStoredOrderTakingARecordDeletedMeanwhileIsRefusedAndKeepsTheTyping)
{
    for (const Case &c : kCases) {
        if (c.record == Record::Party)
            continue; // a stored order keeps its customer
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(storeRecords());
        std::unique_ptr<Connections> programA;
        const std::unique_ptr<Connections> programB = qtest::clerksProgram(*m_db);
        RepairOrderWindow b;
        ASSERT_NO_FATAL_FAILURE(typeOrder(b, Record::None));
        b.walkInButton()->click();
        clickSave(b);
        ASSERT_TRUE(lastText().isEmpty()) << lastText().toStdString();
        repair::RepairOrder &order = b.order();
        ASSERT_FALSE(order.isNew());
        // Saved again as it is: what it names is no refusal.
        typeField(order.header(), "ser_memo", text("不開機"));
        clickSave(b);
        ASSERT_TRUE(lastText().isEmpty()) << lastText().toStdString();
        const int stored = repairRows();

        if (c.record == Record::Product) {
            qtest::chooseProducts(*script, b.addPartButton(), {2});
            ASSERT_EQ(order.parts().recordCount(), 2);
        } else {
            ASSERT_NO_FATAL_FAILURE(chooseWarehouse(b, text("分倉")));
        }
        ASSERT_NO_FATAL_FAILURE(deleteInWindow(programA, c.record));
        ASSERT_EQ(count(QString::fromUtf8(c.stored)), 0) << lastText().toStdString();

        clickSave(b);
        EXPECT_EQ(lastText(), quelt::kGoneMeanwhile);
        EXPECT_EQ(repairRows(), stored);
        EXPECT_EQ(count(QString::fromUtf8(c.referrers)), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_type = '維修' and item_no = 'P0'"
                                       " and stock_store = ?"),
                        {text("總倉")}),
                  1);
        EXPECT_TRUE(order.hasChanges());
        EXPECT_EQ(order.parts().recordCount(), c.record == Record::Product ? 2 : 1);
        EXPECT_EQ(order.field("ser_store"), warehouseOf(c.record));
    }
}

// On the server: B's save written and not yet committed while A's delete
// decides: the delete waits and is refused in its guard's words.
TEST_P(RepairOrderReferencesTest, ADeleteWhileTheSaveIsNotYetCommittedWaitsAndIsRefused)
{
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite holds the file from a write's start";
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(storeRecords());
        script->clear();
        std::unique_ptr<Connections> programA;
        qtest::whileAnotherHoldsWrites(
            *m_db,
            [&c](qdb::Connection &other) {
                const quelt::Result saved = saveOrder(other, c.record);
                EXPECT_TRUE(saved) << saved.message().toStdString();
            },
            [&] { deleteInWindow(programA, c.record); });
        EXPECT_EQ(lastText(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(count(QString::fromUtf8(c.stored)), 1);
        EXPECT_EQ(count(QString::fromUtf8(c.referrers)), 1);
    }
}

// On the server: A's delete decided and not yet committed while B clicks
// 存檔: the save waits and is refused in the system's words.
TEST_P(RepairOrderReferencesTest, ASaveWhileTheDeleteIsNotYetCommittedWaitsAndIsRefused)
{
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite holds the file from a write's start";
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(storeRecords());
        const std::unique_ptr<Connections> programB = qtest::clerksProgram(*m_db);
        RepairOrderWindow b;
        ASSERT_NO_FATAL_FAILURE(typeOrder(b, c.record));
        qtest::whileAnotherHoldsWrites(
            *m_db,
            [&c](qdb::Connection &other) {
                const quelt::Result deleted = deleteRecord(other, c.record);
                EXPECT_TRUE(deleted) << deleted.message().toStdString();
            },
            [&] { clickSave(b); });
        EXPECT_EQ(lastText(), quelt::kGoneMeanwhile);
        EXPECT_EQ(count(QString::fromUtf8(c.stored)), 0);
        EXPECT_EQ(repairRows(), 0);
        EXPECT_EQ(count(QString::fromUtf8(c.referrers)), 0);
        EXPECT_TRUE(b.order().isNew());
    }
}

QUELT_INSTANTIATE_ENGINES(RepairOrderReferencesTest);
