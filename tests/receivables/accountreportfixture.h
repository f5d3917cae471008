#pragma once

// A fresh database on each engine for the account reports: company
// "帳款公司" (NT$ and US$) with three users, customers and a supplier, and
// documents around the fixed today 2024/05/17 that are open, partly
// settled, settled, older than the period, in another currency, of the
// other side and of another company; the program folder a scratch folder
// holding the account layouts, the desktop's file opening and the printer
// replaced by recorders.

#include <QStringList>

#include <memory>

#include "platform/db/dataset.h"
#include "reports/reportdefinition.h"
#include "support/sessiontest.h"

inline const QString kAccountComp = QStringLiteral("帳款公司");

class AccountReportTest : public qtest::SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A document of `kind` with one line of `total`, `open` of it still open.
    void storeDocument(const QString &kind, const QString &number, const QString &date, const QString &party,
                       double total, double open, const QString &salesperson,
                       const QString &currency = QStringLiteral("NT$"));
    /// Runs a report; its rows stay in shownRows().
    quelt::ReportResult run(const quelt::ReportDefinition &definition, const quelt::ReportInput &input);
    /// The last run's rows, each the given fields joined by "|".
    QStringList shownRows(const QStringList &fields) const;
    /// This login's `report1` rows of a key, P01|P02|P03, sorted.
    QStringList scratch(const QString &key);

    std::unique_ptr<qdb::Dataset> m_rows;
    QStringList opened; // files opened with the desktop
    QString printedPdf; // where the printer writes
};

/// A run's input: side, dates (empty: open) and currency; more by texts.
quelt::ReportInput accountInput(const QString &side, const QString &from, const QString &to,
                                const QString &currency = QStringLiteral("NT$"));
