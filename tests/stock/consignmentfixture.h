#pragma once

// What the consignment editor's tests and its returns' share: the stock
// fixture with the product P1 (list price 125, level prices 100, 90, 80,
// 70, cost 60), the customer C001 and the supplier S001, typing on lines,
// reading values and rows, and printing through the print menu.

#include <QString>
#include <QStringList>

#include <vector>

#include "common/dockind.h"
#include "stock/consignmentwindow.h"
#include "stockfixture.h"

class ConsignmentTest : public StockTest {
protected:
    void SetUp() override;

    /// "S001" for the kinds of suppliers, else "C001".
    static QString partyOf(const QString &word);
    /// A new line with the product typed.
    void typeProduct(ConsignmentWindow &w, const QString &item);
    double line(ConsignmentWindow &w, const char *field);
    double head(ConsignmentWindow &w, const char *field);
    /// Rows as "a/b/c", numbers without trailing zeros on either engine.
    QStringList rowTexts(const QString &sql, const QVariantList &values = {});

    /// A new line's proposed price in a new document of `word` (editor
    /// `formName`) for its party at `rate`, after an earlier document of the
    /// kind at `historyPrice` (0: none) and `historyRate`, with the party's
    /// `level` and the promotion price `promotion` (0: none) of P1.
    struct PriceCase {
        const char *name;
        QString word;
        const char *level;
        double historyPrice, historyRate, rate, promotion, price;
    };
    void expectNewLinePrices(const char *formNameOut, const char *formNameIn, const std::vector<PriceCase> &cases);

    /// What "列印&單據" shows of the document shown: the kind the dialog was
    /// opened on, the layout it used and the text of the pages (the layouts
    /// copied from rep/, a PDF printed too).
    struct Printed {
        QString kind, layout, text;
        bool pdf = false;
    };
    Printed printDocument(ConsignmentWindow &w, bool colourSize);
};
