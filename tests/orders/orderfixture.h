#pragma once

// A fresh database on each engine with the data module connected to it, the
// company "測試公司" logged in with every right, the clock fixed on
// 2024/05/17, the message service scripted, two currencies, customers and a
// supplier, and helpers that store order documents directly.

#include <gtest/gtest.h>

#include <memory>

#include "orders/orderwindow.h"
#include "support/sessiontest.h"

class OrderTest : public qtest::SessionTest {
protected:
    void SetUp() override;

    /// The editor of a kind as the menu opens it (kind handed over, Name made).
    std::unique_ptr<OrderWindow> openEditor(const QString &kind);
    /// A stored order document of one line.
    void storeOrder(const QString &kind, const QString &number, const QString &date, const QString &party = {},
                    const QString &currency = QStringLiteral("NT$"), double rate = 1);
};

inline const QString kComp = QStringLiteral("測試公司");
