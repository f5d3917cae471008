// Two clerks at the delete of a product, a party and a warehouse: another
// clerk's sale naming the record is saved while the delete's question is
// up, or, where the window asks none, while the delete decides (the delete
// refused in its guard's words), or the delete goes first (the sale refused
// in the system's words); either way no stored row names a record that is
// gone.

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "common/dbread.h"
#include "common/dockind.h"
#include "common/globals.h"
#include "common/linerules.h"
#include "documents/documentsession.h"
#include "master/partywindow.h"
#include "master/productwindow.h"
#include "master/warehousewindow.h"
#include "masterfixture.h"
#include "support/builders.h"
#include "support/login.h"
#include "support/masterdeletecases.h"
#include "support/twoclerks.h"

namespace {

using Record = qtest::MasterRecord;

using Case = qtest::MasterDeleteCase;
const auto &kCases = qtest::kMasterDeleteCases;

} // namespace

class MasterDeleteClerksTest : public MasterTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MasterTest::SetUp());
        qtest::logInToTradeGlobals(kComp, QStringLiteral("總倉"));
        main_u_add = main_u_save = main_u_delete = main_u_ptint = true;
        qtest::Company(kComp).currencies({{QStringLiteral("NT$"), 1}}).store(db());
        for (const char *store : {"總倉", "分倉"})
            qtest::Warehouse(QString::fromUtf8(store)).store(db(), kComp);
        for (const char *item : {"P0", "P1"})
            qtest::Product(QString::fromUtf8(item)).name(QStringLiteral("螺絲")).listPrice(100).store(db(), kComp);
        for (const char *party : {"C0", "C1"})
            qtest::Party(QStringLiteral("C"), QString::fromUtf8(party)).name(QStringLiteral("大同")).store(db(), kComp);
        m_other = m_db->connectAgain();
        ASSERT_TRUE(m_other && m_other->isOpen());
    }

    /// The other clerk's new sale naming the case's record (else P0, C0,
    /// 總倉), typed in on a connection of its own and not yet saved.
    std::unique_ptr<quelt::DocumentSession> typeSale(Record record) { return typeSale(*m_other, record); }
    static std::unique_ptr<quelt::DocumentSession> typeSale(qdb::Connection &connection, Record record)
    {
        auto sale =
            std::make_unique<quelt::DocumentSession>(connection, *quelt::findDocKindByName(QStringLiteral("stock")));
        EXPECT_TRUE(sale->addNew());
        qdb::Dataset &header = sale->header();
        header.fieldByName(QStringLiteral("stock_ip"))
            .setValue(record == Record::Party ? QStringLiteral("C1") : QStringLiteral("C0"));
        header.fieldByName(QStringLiteral("stock_store"))
            .setValue(record == Record::Warehouse ? QStringLiteral("分倉") : QStringLiteral("總倉"));
        EXPECT_TRUE(sale->lines().append());
        quelt::LineValues line = quelt::readLine(sale->lines());
        line.item_no = record == Record::Product ? QStringLiteral("P1") : QStringLiteral("P0");
        line.item_name = QStringLiteral("螺絲");
        line.listPrice = 100;
        quelt::typePrice(line, sale->lineRules(), QStringLiteral("100"));
        quelt::typeQuantity(line, sale->lineRules(), QStringLiteral("1"));
        EXPECT_TRUE(quelt::writeLine(sale->lines(), line));
        EXPECT_TRUE(sale->lines().post());
        return sale;
    }

    /// The case's window on its record, with its delete clicked and 是
    /// clicked on its question. `theirs`, when given, is the other clerk's
    /// write: made on its connection while the question is up, or, in the
    /// warehouse window, which asks none, written as the delete is clicked
    /// and committed while the delete decides (after the window's own
    /// count, which does not see it yet).
    void deleteInWindow(Record record, const std::function<void(qdb::Connection &other)> &theirs)
    {
        const auto ask = [&] {
            script->onBox([&](QMessageBox &box) {
                if (theirs)
                    theirs(*m_other);
                // A refusal instead of the question (the other clerk's write
                // committed before the click) is closed.
                QAbstractButton *yes = box.button(QMessageBox::Yes);
                QTest::mouseClick(yes ? yes : box.buttons().value(0), Qt::LeftButton);
            });
        };
        switch (record) {
        case Record::Product: {
            ProductWindow w;
            ASSERT_TRUE(w.products().locate(QStringLiteral("item_no"), {QStringLiteral("P1")}));
            ask();
            w.toolbar()->deleteButton()->click();
            break;
        }
        case Record::Party: {
            PartyWindow w(quelt::PartyKind::Customer);
            ASSERT_TRUE(w.parties().locate(QStringLiteral("cus_no"), {QStringLiteral("C1")}));
            ask();
            w.toolbar()->deleteButton()->click();
            break;
        }
        case Record::Warehouse: {
            WarehouseWindow w;
            ASSERT_TRUE(w.warehouses().locate(QStringLiteral("store_no"), {QStringLiteral("分倉")}));
            if (theirs)
                qtest::whileAnotherHoldsWrites(*m_db, theirs, [&] { w.toolbar()->deleteButton()->click(); });
            else
                w.toolbar()->deleteButton()->click();
            break;
        }
        case Record::None:
            break;
        }
    }

    std::unique_ptr<qdb::Connection> m_other;
};

TEST_P(MasterDeleteClerksTest, ASaveWhileTheQuestionIsUpRefusesTheDelete)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        script->clear();
        deleteInWindow(c.record,
                       [&c](qdb::Connection &other) { EXPECT_TRUE(typeSale(other, c.record)->save().result.ok()); });
        EXPECT_EQ(lastText(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(count(QString::fromUtf8(c.stored)), 1);
        EXPECT_EQ(count(QString::fromUtf8(c.referrers)), 1);
    }
}

TEST_P(MasterDeleteClerksTest, ADeleteBeforeTheSaveRefusesTheSave)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        script->clear();
        auto sale = typeSale(c.record);
        deleteInWindow(c.record, {});
        EXPECT_EQ(count(QString::fromUtf8(c.stored)), 0) << lastText().toStdString();
        EXPECT_EQ(sale->save().result.message(), quelt::kGoneMeanwhile);
        EXPECT_EQ(count(QString::fromUtf8(c.referrers)), 0);
    }
}

TEST_P(MasterDeleteClerksTest, ADeleteWhileASaveIsNotYetCommittedWaitsAndIsRefused)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        script->clear();
        qtest::whileAnotherHoldsWrites(
            *m_db,
            [&c](qdb::Connection &other) {
                auto sale = typeSale(other, c.record);
                EXPECT_TRUE(sale->save().result.ok());
            },
            [&] { deleteInWindow(c.record, {}); });
        EXPECT_EQ(lastText(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(count(QString::fromUtf8(c.stored)), 1);
        EXPECT_EQ(count(QString::fromUtf8(c.referrers)), 1);
    }
}

QUELT_INSTANTIATE_ENGINES(MasterDeleteClerksTest);
