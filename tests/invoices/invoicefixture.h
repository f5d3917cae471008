#pragma once

// A fresh database on each engine with the data module connected to it, the
// company "測試公司" logged in with every right, the clock fixed on
// 2024/05/17, the settings kept in a scratch file, the layouts read from
// the source tree and the message service scripted; helpers that store
// documents and roll entries directly.

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

#include "support/sessiontest.h"

class InvoiceTest : public qtest::SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A document for customer C001 ("甲公司", tax "外加") with one line
    /// (product "P1", name "商品一", amount `sum`) and the totals given.
    qtest::Document document(const QString &kind, const QString &number, const QString &date, double sum, double total);
    /// document(), stored.
    void storeDocument(const QString &kind, const QString &number, const QString &date, double sum, double total,
                       const QString &company = QString());
    /// Roll entries "未使用" of one company, kind, year and period.
    void storeRoll(const QStringList &numbers, const QString &year, const QString &period,
                   const QString &kind = QStringLiteral("三聯式"), const QString &company = QString());
    /// The state (`inv_memo`) of a roll entry of the test company.
    QString rollState(const QString &number, const QString &kind = QStringLiteral("三聯式"));
};

inline const QString kComp = QStringLiteral("測試公司");
inline const QString kSale = QStringLiteral("銷貨");
inline const QString kPurchase = QStringLiteral("進貨");
