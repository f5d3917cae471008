#pragma once

// A fresh database on each engine with the data module connected to it, the
// company "測試公司" logged in, the clock fixed on 2024/05/17 and the message
// service scripted; helpers that store document lines and serial rows
// directly.

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

#include "support/sessiontest.h"

/// One stored document line (and its header, made when missing).
struct StoredLine {
    QString kind;
    QString number;
    QString item = QStringLiteral("A001");
    double quantity = 1;
    QString party = QStringLiteral("C001");
    QString date = QStringLiteral("2024/05/01");
    QString store = QStringLiteral("總倉");
    QString colour;
    QString size;
    QString sourceKind;
    QString sourceNo;
    QString batch;
    QString recType = QStringLiteral("S");
    QString comp; // empty: the test company
    double price = 100;
    double cost = 60;
    double sign = 1; // stock_num = quantity x sign
};

class LookupTest : public qtest::SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void storeLine(const StoredLine &line);
    /// One serial row as a document line of that kind would leave it.
    void storeSerial(const QString &kind, const QString &number, const QString &serial, double movement,
                     const QString &date = QStringLiteral("2024/05/01"), const QString &store = QStringLiteral("總倉"),
                     const QString &item = QStringLiteral("A001"));
};

inline const QString kComp = QStringLiteral("測試公司");
inline const QString kStore = QStringLiteral("總倉");

using qtest::valuesOf;
