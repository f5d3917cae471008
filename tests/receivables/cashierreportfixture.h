#pragma once

// A fresh database on each engine for the cheque and cashier reports:
// company "出納公司" (NT$ whole, USD with two decimals) with three banks,
// received and issued cheques in every status that matters, bank
// movements around the fixed today 2024/05/17 and petty cash; another
// company's rows that are never read; the program folder a scratch folder
// holding the cheque and cashier layouts, the printer replaced by a PDF.

#include <QStringList>

#include <memory>

#include "platform/db/dataset.h"
#include "reports/reportdefinition.h"
#include "support/sessiontest.h"

inline const QString kCashierComp = QStringLiteral("出納公司");

class CashierReportTest : public qtest::SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs a report; its rows stay in shownRows().
    quelt::ReportResult run(const quelt::ReportDefinition &definition, const quelt::ReportInput &input);
    /// The last run's rows, each the given fields joined by "|".
    QStringList shownRows(const QStringList &fields) const;
    /// This login's rows of `ptemp` or `ptemp1`, the columns P00.. up to
    /// `last` joined by "|", in the order written.
    QStringList scratch(const QString &table, int last);

    std::unique_ptr<qdb::Dataset> m_rows;
    QString printedPdf; // where the printer writes
};

/// A run's input: each variable's text; the date variables named in
/// `dates` also as bounds (empty: blank).
quelt::ReportInput cashierInput(const QHash<QString, QString> &texts, const QStringList &dates = {});
