#pragma once

// A fresh database on each engine with the data module connected to it, the
// company "測試公司" logged in to its warehouse "總倉" with every right, the
// clock fixed on 2024/05/17, the message service scripted, and a few
// products, customers and suppliers to trade with.

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

#include "documents/tradedocumentwindow.h"
#include "support/sessiontest.h"

class DocumentTest : public qtest::SessionTest {
protected:
    void SetUp() override;

    /// The editor of a kind, opened as the menu opens it.
    std::unique_ptr<TradeDocumentWindow> openEditor(const QString &kind);
    /// Picks these products (by their row in the browser's list, 1-based,
    /// in click order) through the editor's "選擇產品".
    void pickProducts(TradeDocumentWindow &w, const std::vector<int> &rows);
    /// Chooses a party through the editor's party "瀏覽" (row 1-based).
    void pickParty(TradeDocumentWindow &w, int row);
    /// Types text into a column of the current line.
    bool typeLine(TradeDocumentWindow &w, const char *column, const QString &text);
    /// Stock on hand of a product in all warehouses.
    double onHand(const QString &item);
    double productCost(const QString &item);
    /// A stored purchase receipt of one line, written directly.
    void storeDocument(const QString &kind, const QString &number, const QString &date, const QString &item,
                       double quantity, double price, int qtySign);
};

inline const QString kComp = QStringLiteral("測試公司");
inline const QString kStore = QStringLiteral("總倉");
