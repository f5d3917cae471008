#pragma once

// The report fixture with what the colour/size and batch movements, batch
// stock, serial and ledger reports read besides: lines with a batch, a
// colour or a half quantity, the other kinds of the ledger, and serial rows
// of received, issued and adjusted serials with their document headers.

#include "reportfixture.h"

class StockReportTest : public ReportTest {
protected:
    void SetUp() override;

    void line(const QString &kind, const QString &number, const QString &date, const QString &item, double quantity,
              const QString &store, const QString &batch, const QString &colour = QString(),
              const QString &size = QString());
    void serial(const QString &kind, const QString &number, const QString &date, const QString &item,
                const QString &serialNo, const QString &store, int movement);
    void header(const QString &kind, const QString &number, const QString &party, const QString &name,
                const QString &store);

    /// The input with the texts given, the dates, product range and
    /// warehouse also in its filter.
    static quelt::ReportInput input(std::initializer_list<std::pair<const char *, QString>> texts);
};
