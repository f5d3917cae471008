#pragma once

// A fresh database on each engine for the reports: company "測試公司" with
// two warehouses, five products (one numbered with leading zeros, one named
// with a comma) and stock lines of several kinds around the fixed today
// 2024/05/17; the program folder a scratch folder holding the layouts of
// rep/, the desktop's file opening and the printer replaced by recorders.

#include <QStringList>

#include <memory>

#include "platform/db/dataset.h"
#include "reports/reportdefinition.h"
#include "support/sessiontest.h"

inline const QString kReportComp = QStringLiteral("測試公司");

class ReportTest : public qtest::SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// One line of `stock_item`.
    void storeLine(const QString &kind, const QString &number, const QString &date, const QString &item,
                   double quantity, const QString &store, const QString &area = QString(),
                   const QString &recType = QStringLiteral("S"), const QString &colour = QString(),
                   const QString &size = QString());
    /// Runs a report on the test's database; its rows stay in shownRows().
    quelt::ReportResult run(const quelt::ReportDefinition &definition, const quelt::ReportInput &input);
    /// The last run's rows, each the given fields joined by "|".
    QStringList shownRows(const QStringList &fields) const;
    /// This login's scratch rows of a key, each its columns joined by "|", sorted.
    QStringList scratch(const QString &table, const QString &key, const QStringList &columns,
                        const QString &account = QStringLiteral("tester"), const QString &host = QString());
    /// A scratch row of someone else.
    void storeScratch(const QString &table, const QString &key, const QString &account, const QString &host,
                      const QString &p01);

    std::unique_ptr<qdb::Dataset> m_rows;
    QStringList opened; // files opened with the desktop
    QString printedPdf; // where the printer writes
};

/// A run's input with the dates and product range given (empty: open).
quelt::ReportInput reportInput(const QString &dateFrom, const QString &dateTo, const QString &codeFrom = QString(),
                               const QString &codeTo = QString());
