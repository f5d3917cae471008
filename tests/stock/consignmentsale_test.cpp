// A sale made from consignments through "單據轉入", as the clerk does it:
// consignments typed and saved in their editor, the sale left without a
// customer, the source kind chosen by key and rows clicked in the picker.
// The sale takes the consignment's customer and tax kind and its lines are
// taxed; lines of two customers are refused.

#include <QComboBox>
#include <QtTest/QTest>

#include "common/documenttotals.h"
#include "common/globals.h"
#include "documents/tradedocumentwindow.h"
#include "documents/transferinpicker.h"
#include "consignmentfixture.h"
#include "shell/recordtoolbar.h"
#include "support/dialogscript.h"
#include "support/pickerinput.h"
#include "support/typing.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class ConsignmentSaleTest : public ConsignmentTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ConsignmentTest::SetUp());
        qtest::Party::customer(QStringLiteral("C002")).name(S("丙店")).tax(quelt::taxkind::added).store(db(), kComp);
    }

    /// A consignment of P1 for `party`, typed in its editor and saved; a
    /// non-empty `taxKind` is then chosen in its tax box by key.
    void consign(const QString &party, const QString &quantity, const QString &taxKind = QString())
    {
        auto w = open<ConsignmentWindow>("bstock", quelt::kind::consignOut);
        ASSERT_TRUE(w);
        if (!w->session().isNew())
            w->toolbar()->addButton()->click();
        w->show();
        w->partyEdit()->setFocus();
        qtest::typeInto(w->partyEdit(), party);
        qtest::leave(w->partyEdit());
        if (!taxKind.isEmpty()) {
            w->taxKindBox()->setFocus();
            while (w->taxKindBox()->currentText() != taxKind
                   && w->taxKindBox()->currentIndex() < w->taxKindBox()->count() - 1)
                QTest::keyClick(w->taxKindBox(), Qt::Key_Down);
            ASSERT_EQ(w->taxKindBox()->currentText(), taxKind);
        }
        typeProduct(*w, QStringLiteral("P1"));
        ASSERT_TRUE(typeLine(*w, "item_q", quantity));
        w->toolbar()->saveButton()->click();
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
    }

    std::unique_ptr<TradeDocumentWindow> newSale()
    {
        auto w = open<TradeDocumentWindow>("stock", quelt::kind::sale);
        if (w && !w->session().isNew())
            w->toolbar()->addButton()->click();
        if (w)
            w->show();
        return w;
    }

    /// "單據轉入": "寄賣" chosen by key (one above "訂購"), "查詢", these
    /// rows clicked (1-based), "轉入"; the rows the picker listed.
    int transferIn(TradeDocumentWindow &w, const std::vector<int> &rows)
    {
        int listed = -1;
        qtest::onDialog<TransferInPicker>(*script, [rows, &listed](TransferInPicker &p) {
            p.show();
            p.sourceKindBox()->setFocus();
            QTest::keyClick(p.sourceKindBox(), Qt::Key_Up);
            EXPECT_EQ(p.sourceKindBox()->currentText(), S("寄賣"));
            p.queryButton()->click();
            listed = p.lines().recordCount();
            for (int row : rows)
                qtest::clickRow(p.lineGrid(), row);
            p.takeOverButton()->click();
            return 0;
        });
        w.transferInButton()->click();
        return listed;
    }

    QString headerText(TradeDocumentWindow &w, const char *field)
    {
        return w.header().fieldByName(QLatin1String(field)).asString();
    }
};

TEST_P(ConsignmentSaleTest, TheSaleTakesTheConsignmentsCustomerAndTaxKind)
{
    consign(QStringLiteral("C002"), QStringLiteral("5"));
    auto sale = newSale();
    ASSERT_TRUE(sale);
    ASSERT_TRUE(headerText(*sale, "stock_ip").isEmpty());
    EXPECT_EQ(transferIn(*sale, {1}), 1);
    EXPECT_EQ(headerText(*sale, "stock_ip"), QStringLiteral("C002"));
    EXPECT_EQ(headerText(*sale, "stock_sname"), S("丙店"));
    EXPECT_EQ(sale->taxKindBox()->currentText(), quelt::taxkind::added);
    ASSERT_EQ(sale->lines().recordCount(), 1);
    const double net = sale->header().fieldByName(QStringLiteral("stock_sum")).asDouble();
    EXPECT_GT(net, 0);
    const double tax = sale->header().fieldByName(QStringLiteral("stock_text")).asDouble();
    EXPECT_NEAR(tax, net * 0.05, 0.5); // in the company's amount pattern

    sale->toolbar()->saveButton()->click();
    ASSERT_FALSE(sale->session().isNew()) << lastText().toStdString();
    EXPECT_EQ(rowTexts(QStringLiteral("select stock_ip, stock_invtype, stock_text from stock_m where stock_type = ?"),
                       {quelt::kind::sale}),
              QStringList{QStringLiteral("C002/%1/%2").arg(quelt::taxkind::added).arg(tax)});
    EXPECT_EQ(rowTexts(QStringLiteral("select stock_ip, item_invtype, item_q, srec_type from stock_item "
                                      "where stock_type = ?"),
                       {quelt::kind::sale}),
              QStringList{QStringLiteral("C002/%1/5/%2").arg(quelt::taxkind::added, quelt::kind::consignOut)});
    // The consignment knows what was sold of it.
    EXPECT_EQ(rowTexts(QStringLiteral("select item_q2, stock_num from stock_item where stock_type = ?"),
                       {quelt::kind::consignOut}),
              QStringList{QStringLiteral("5/0")});
}

TEST_P(ConsignmentSaleTest, LinesOfTwoCustomersAreRefusedAndTheTaxKindIsTheConsignments)
{
    consign(QStringLiteral("C002"), QStringLiteral("5"));
    // C001 has no tax kind of its own; its consignment was taxed 外加.
    consign(QStringLiteral("C001"), QStringLiteral("3"), quelt::taxkind::added);
    auto sale = newSale();
    ASSERT_TRUE(sale);
    EXPECT_EQ(transferIn(*sale, {1, 2}), 2);
    EXPECT_EQ(lastText(), S("轉入的明細須為同一客戶, 請先選好客戶再轉入!"));
    EXPECT_TRUE(headerText(*sale, "stock_ip").isEmpty());
    EXPECT_TRUE(sale->lines().isEmpty());

    EXPECT_EQ(transferIn(*sale, {2}), 2);
    EXPECT_EQ(headerText(*sale, "stock_ip"), QStringLiteral("C001"));
    EXPECT_EQ(sale->taxKindBox()->currentText(), quelt::taxkind::added);
    ASSERT_EQ(sale->lines().recordCount(), 1);
    EXPECT_GT(sale->header().fieldByName(QStringLiteral("stock_text")).asDouble(), 0);

    // With its customer chosen, the sale is offered that customer's only.
    auto other = newSale();
    other->partyEdit()->setFocus();
    qtest::typeInto(other->partyEdit(), QStringLiteral("C002"));
    qtest::leave(other->partyEdit());
    ASSERT_EQ(headerText(*other, "stock_ip"), QStringLiteral("C002"));
    EXPECT_EQ(transferIn(*other, {1}), 1);
    ASSERT_EQ(other->lines().recordCount(), 1);
    EXPECT_EQ(other->lines().fieldByName(QStringLiteral("item_q")).asString(), QStringLiteral("5"));
}

QUELT_INSTANTIATE_ENGINES(ConsignmentSaleTest);
