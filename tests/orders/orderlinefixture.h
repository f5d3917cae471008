#pragma once

// The order fixture with products to enter: list, level, promotion prices
// and cost, a product with colours and sizes, and helpers that drive the
// product picker and type into the current line as a user does.

#include <QApplication>
#include <QMouseEvent>

#include "common/globals.h"
#include "master/coloursizepicker.h"
#include "master/productbrowser.h"
#include "orderfixture.h"
#include "shell/recordtoolbar.h"
#include "support/pickerinput.h"
#include "support/typing.h"

class OrderLineTest : public OrderTest {
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        // number, name, list, level 1..4, cost, promotion price, promotion on
        struct Product {
            const char *no, *name;
            double p0, p1, p2, p3, p4, cost, pt;
            bool promoted;
        } products[] = {{"A001", "螺絲", 100, 95, 90, 85, 80, 60, 70, false},
                        {"A002", "螺帽", 50, 48, 46, 44, 42, 20, 40, true},
                        {"A003", "墊片", 0, 0, 0, 0, 0, 3, 0, false}};
        for (const Product &p : products) {
            const QString number = QString::fromUtf8(p.no);
            qtest::Product product(number);
            product.name(QString::fromUtf8(p.name))
                .listPrice(p.p0)
                .levelPrices({p.p1, p.p2, p.p3, p.p4})
                .cost(p.cost)
                .promotion(p.pt, p.promoted)
                .picture(number + QStringLiteral(".jpg"));
            if (number == QLatin1String("A002"))
                product.colours({QStringLiteral("紅"), QStringLiteral("藍")}).sizes({QStringLiteral("L")});
            product.store(db(), kComp);
        }
    }

    /// A new document of the kind for the party typed by code.
    std::unique_ptr<OrderWindow> newDocument(const QString &kind, const QString &party)
    {
        auto w = openEditor(kind);
        if (w->mode() != OrderWindow::Mode::Add)
            w->toolbar()->addButton()->click();
        if (!party.isEmpty()) {
            EXPECT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(party));
        }
        return w;
    }

    /// Appends a line and types a product number into it; the colour and
    /// size choice, if shown, is left with its first rows.
    bool typeProduct(OrderWindow &w, const QString &itemNo) { return qtest::typeProduct(w.lines(), itemNo); }

    /// Types text into a column of the current line.
    bool typeLine(OrderWindow &w, const char *column, const QString &text)
    {
        return qtest::typeLine(w.lines(), column, text);
    }

    double line(OrderWindow &w, const char *column) { return w.lines().fieldByName(QLatin1String(column)).asDouble(); }
    double head(OrderWindow &w, const char *column) { return w.header().fieldByName(QLatin1String(column)).asDouble(); }

    /// "選擇產品" choosing these rows of the product browser (1-based, click order).
    void pickProducts(OrderWindow &w, const std::vector<int> &rows)
    {
        qtest::chooseProducts(*script, w.pickProductsButton(), rows);
    }

    static void click(qui::DBGrid *grid, int row) { qtest::clickRow(grid, row); }
};
