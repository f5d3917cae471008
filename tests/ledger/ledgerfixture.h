#pragma once

// A fresh database on each engine with the company "測試公司" logged in with
// every right and the clock on 2024/05/17; helpers that store classes,
// accounts and voucher lines.

#include <QTreeWidget>

#include <gtest/gtest.h>

#include "reports/reportwindow.h"
#include "support/sessiontest.h"

class MainWindow;
class VoucherWindow;

class LedgerTest : public qtest::SessionTest {
protected:
    void SetUp() override;

    void storeClass(const QString &code, const QString &name, const QString &comp = QString());
    void storeAccount(const QString &code, const QString &name, const QString &comp = QString());
    /// A voucher header numbered `number` of `comp`, without lines.
    void storeVoucherNumber(const QString &number, const QString &comp = QString());
    /// The classes 1 and 11 and the accounts 1101 and 1101001.
    void storeSmallChart(const QString &comp = QString());
    /// One voucher line of kComp with local amounts; an invalid QVariant as
    /// `department` stores NULL.
    void storeLine(const QString &number, int sn, const QString &date, const QString &account, const QString &name,
                   double debit, double credit, const QVariant &department = QString());
    /// The receivable 1142 (side "借") and the payable 2144 (side "貸").
    void storeReceivableAndPayable();
    /// A `finpos` row of kComp: the account's class and parent from its code,
    /// its name the code.
    void storePosting(const char *account, const char *month, const char *kind, const char *department, double debit,
                      double credit);
    /// Posts `month` of kComp; fails the test on a refusal.
    void post(const QString &month);
    /// The posted "過帳" rows of kComp in `month`, each the given columns
    /// joined by "|", sorted.
    QStringList posted(const QString &month, const QString &columns);
    /// The rows of a select, each its columns joined by "|" (numbers as
    /// postedNumberText writes them, NULL as "~"), in the order read.
    QStringList rowsText(const QString &sql, const QVariantList &values);
    /// The `fields` of every row of `rows` the same way ("F.." fields as numbers).
    static QStringList rowsText(qdb::Dataset &rows, const QStringList &fields);
    /// A scratch program folder holding rep/<layout>.frf of the sources.
    void installLayout(const QString &layout);
    /// Runs `report`'s query answering "是否要列印?" with Yes; the number of
    /// previewed pages, the text of the first in `firstPage`.
    int queryAndPreview(ReportWindow &report, QString *firstPage);
    /// Runs `report`'s query answering "是否要列印?" with Yes and printing
    /// from the preview into `pdf` (qtest::printLayoutToPdf); the text of
    /// the one page printed.
    QString queryAndPrint(ReportWindow &report, const QString &pdf);
};

/// Filter values with "cda" and "cdb" as the panel gives them (a blank one
/// sets no bound).
quelt::ReportInput periodFilters(const char *from, const char *to);

/// The company every test works in.
inline const QString kComp = QStringLiteral("測試公司");

/// The voucher entry windows open in `form`.
QList<VoucherWindow *> voucherEditors(const MainWindow &form);

/// The first item of `tree` showing `text`; nullptr when there is none.
QTreeWidgetItem *nodeWithText(QTreeWidget *tree, const QString &text);
