// The editor on purchase returns ("進貨退回", "stock_4"): what the kind
// decides (suppliers only, signs, controls, prices, cost on every save, no
// sale checks, negative payments) and the tools it hands over to.

#include <QCoreApplication>
#include <QLabel>

#include "common/globals.h"
#include "documentfixture.h"
#include "shell/mainwindow.h"
#include "shell/recordtoolbar.h"

class PurchaseReturnTest : public DocumentTest {
protected:
    std::unique_ptr<TradeDocumentWindow> openReturn() { return openEditor(QString::fromUtf8("進貨退回")); }

    /// A saved purchase return to S001 of one line of A001 at `price`.
    QString saveReturn(TradeDocumentWindow &w, double quantity, double price)
    {
        pickParty(w, 1);
        pickProducts(w, {1});
        EXPECT_TRUE(typeLine(w, "item_q", QString::number(quantity)));
        EXPECT_TRUE(typeLine(w, "item_p", QString::number(price)));
        w.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
        EXPECT_EQ(w.mode(), TradeDocumentWindow::Mode::Save);
        return w.header().fieldByName("stock_no").asString();
    }

    void grant(const char *program)
    {
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                            "u_lock, u_cost) values (?, 'tester', ?, 'Y', 'Y', 'Y', 'Y', 'Y', 'N', 'Y')"),
             {kComp, QString::fromLatin1(program)});
    }
};

TEST_P(PurchaseReturnTest, SettlementOpensAsThePayablesPlaceholderAndClosesWithTheReturn)
{
    MainWindow form;
    form.resize(1280, 900);
    grant("D04");
    grant("F03");
    main_stock_type = QString::fromUtf8("進貨退回");
    auto *w = new TradeDocumentWindow(&form, QStringLiteral("stock_4"));
    form.openChild(w);
    const QString number = saveReturn(*w, 5, 100);
    exec(QStringLiteral("insert into acct_stock (comp, stock_no, stock_type, acct_type, acct_no, acct_date, stock_re) "
                        "values (?, ?, '進貨退回', '應付', 'F1130520001', '2024/05/20', -200)"),
         {kComp, number});
    w->reload();
    ASSERT_EQ(w->settlements().recordCount(), 1);
    ASSERT_TRUE(w->openSettlementButton()->isEnabled());

    w->openSettlementButton()->click();
    QWidget *settlement = form.findChildWindow(QStringLiteral("acctlist2_1"));
    ASSERT_NE(settlement, nullptr);
    EXPECT_EQ(settlement->windowTitle(), QString::fromUtf8("應付結帳"));
    auto *shown = settlement->findChild<QLabel *>(QStringLiteral("settlementNumber"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QString::fromUtf8("沖帳單號: F1130520001"));
    EXPECT_EQ(main_stock_no, QStringLiteral("F1130520001"));
    EXPECT_EQ(main_stock_type, QString::fromUtf8("應付"));
    EXPECT_EQ(main_u_prog, QStringLiteral("F03"));
    // The editor kept its own kind.
    EXPECT_EQ(w->kind().word, QString::fromUtf8("進貨退回"));

    // A second press brings the open one forward instead of a second window.
    w->openSettlementButton()->click();
    int open = 0;
    for (QMdiSubWindow *child : form.childWindows())
        open += child->widget() && child->widget()->objectName() == QStringLiteral("acctlist2_1");
    EXPECT_EQ(open, 1);

    w->toolbar()->exitButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.findChildWindow(QStringLiteral("stock_4")), nullptr);
    EXPECT_EQ(form.findChildWindow(QStringLiteral("acctlist2_1")), nullptr);
}

QUELT_INSTANTIATE_ENGINES(PurchaseReturnTest);
