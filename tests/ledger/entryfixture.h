#pragma once

// The fixture of the standard and adjusting entries and their transfer: the
// transfer's company (NT$ "%.0f" at 1, US$ "%.2f" at 32.456), a chart with
// rent (6101, debit side) and notes payable (2141, credit side), and helpers
// that store entries, their lines and schedule rows.

#include "transferfixture.h"

struct EntryLineRow {
    const char *account;
    const char *side;
    int percent;
};

class EntryTest : public TransferTest {
protected:
    void SetUp() override;

    /// An entry header of `kind` with its lines (names from the chart).
    void storeEntry(const QString &kind, const QString &number, const QString &memo,
                    std::initializer_list<EntryLineRow> lines, const QString &currency = QStringLiteral("NT$"));
    /// A schedule row of the adjusting entry `number`.
    void storeScheduleRow(const QString &number, const QString &date, double amount,
                          const QString &currency = QStringLiteral("NT$"), const QString &voucher = QString(),
                          const QString &memo = QStringLiteral("房租"));
    /// The lines of an entry: account|side|percent, in line order.
    QStringList entryLines(const QString &kind, const QString &number);
    /// The schedule of `number`: date|amount|currency|voucher, by date.
    QStringList scheduleRows(const QString &number);
    /// Lets `user_no` "tester" use program `code` with every right.
    void grantAll(const QString &code);
};
