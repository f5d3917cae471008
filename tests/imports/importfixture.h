#pragma once

// A fresh database on each engine for the spreadsheet imports: the company
// "測試公司" with its warehouse "總倉", two currencies, products (one without
// list price), customers and suppliers of each tax kind, the login
// "tester" on the computer "PC1", the clock on 2024/05/17, the message
// service scripted, and workbooks written on the fly.

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "support/sessiontest.h"

class ImportTest : public qtest::SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// One row of a query as texts (numbers in their shortest form).
    QStringList row(const QString &sql, const QVariantList &values = {});

    /// Writes an .xlsx workbook whose sheet "Sheet1" holds the titles in row
    /// 1 and the rows below; plain numbers become number cells.
    QString writeSheet(const QString &fileName, const QStringList &titles, const QList<QStringList> &rows,
                       const QString &sheetName = QStringLiteral("Sheet1"));
    /// This login's scratch rows, each as its P01..P15 texts, in sheet order.
    QList<QStringList> scratchRows();
    /// A header of a kind written directly (for the shipping import).
    void storeHeader(const QString &kind, const QString &number);

    QTemporaryDir m_files;
};

inline const QString kComp = QStringLiteral("測試公司");
inline const QString kStore = QStringLiteral("總倉");
