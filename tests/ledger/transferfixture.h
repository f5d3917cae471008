#pragma once

// The transfer's fixture: the ledger company with NT$ ("%.0f") and US$
// ("%.2f"), the customer C001 and the supplier S001, and helpers that store
// transfer rules and trade documents and run the transfer without a window.

#include "ledger/tradedocumentvouchers.h"
#include "ledger/vouchertransfer.h"
#include "ledgerfixture.h"
#include "platform/db/dataset.h"

#include <QComboBox>

/// Rows one per line, for a failure's message.
inline std::string shown(const QStringList &rows)
{
    return rows.join(u'\n').toStdString();
}

/// The items of a combo box, in order.
inline QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

class TransferTest : public LedgerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// One rule row of kComp (or `comp`), its account added to the chart
    /// when the chart lacks it.
    void storeRule(const QString &kind, const QString &code, const QString &side, const QString &account,
                   const QString &name, const QString &comp = QString());
    /// The rules of a sale as the delivered ones: 0001 D 1142, 0002 C 4111,
    /// 0003 C 2204, under `kind` (D1 by default).
    void storeSaleRules(const QString &kind = QStringLiteral("D1"));
    /// A document of `kind` dated `date` of C001 (S001 for purchases and
    /// counts) with one line of `amount`, tax "外加" 5% when `taxed`.
    void storeDocument(const QString &kind, const QString &number, double amount, bool taxed = true,
                       const QString &date = QStringLiteral("2024/05/17"));

    /// Loads the list of `choice` of `comp` between the dates and runs the
    /// transfer over it.
    quelt::TransferOutcome transfer(const QString &choice, const QString &from = QString(),
                                    const QString &to = QString(), const QString &comp = QString());
    /// The same through `family` (of kComp), over every date.
    quelt::TransferOutcome transferThrough(quelt::TransferFamily &family, const QString &choice);
    /// Empties the voucher number of the listed row whose `column` is
    /// `value` through `family`.
    void clearThrough(quelt::TransferFamily &family, const char *column, const QString &value);
    /// The first company's chart and transfer rules, for kComp.
    void copyFirstCompanySetup();
    /// The voucher lines of `number`: account|side amounts|local|find_num|
    /// obj1|obj|orgn, in line order.
    QStringList voucherLines(const QString &number, const QString &comp = QString());
    /// The header of `number`: date|kind|cur|num|for|pre|deb|dcou|cre|ccou|save|savetime.
    QString voucherHeader(const QString &number, const QString &comp = QString());
    /// The voucher number written on a document.
    QString documentVoucher(const QString &kind, const QString &number, const QString &comp = QString());
    /// The voucher number of the rows of `table` that `where` picks, in the
    /// order of `order`.
    QStringList voucherNumbersOf(const QString &table, const QString &where, const QString &order);

    qdb::Dataset list{nullptr};
    /// Fails the record whose voucher number is this (inside its transaction).
    QString failOn;
};
