#pragma once

// Opens the settlement behind a settled row of a document's page "結帳明細"
// ("調閱沖帳單"): the payables settlement ("acctlist2_1", F03, "應付") for
// supplier kinds, the receivables settlement ("acctlist2", F02, "應收") for
// customer kinds, with the settlement's number handed over in
// `main_stock_no` (the settlement window shows it and clears it).
//
// The window opened belongs to the document window that holds this object:
// it closes when that window closes (the object goes with it). When a
// settlement window is open already, the opening rule brings that one
// forward and no second one opens.
//
//     quelt::SettlementOpener m_settlement;    // member of the editor
//     m_settlement.open(kindWord, settledRowNumber);

#include <QPointer>
#include <QString>
#include <QWidget>

#include "master/ownedwindows.h"
#include "shell/mainwindow.h"

namespace quelt {

class SettlementOpener {
public:
    SettlementOpener() = default;
    SettlementOpener(const SettlementOpener &) = delete;
    SettlementOpener &operator=(const SettlementOpener &) = delete;

    /// The opening request for the settlement behind a settled row of a
    /// document of kind `kindWord`; `settlementNo` is the row's `acct_no`.
    static WindowRequest request(const QString &kindWord, const QString &settlementNo);

    /// Opens that window through MainWindow::openWindow (window limit, one
    /// instance, the rights of F02 or F03, the window bar) and keeps it
    /// owned. The window made, or nullptr (no main window, a refusal, or an
    /// open one brought forward).
    QWidget *open(const QString &kindWord, const QString &settlementNo);

    /// The settlement window opened last while it is still open.
    QWidget *window() const { return m_last; }
    /// Closes every settlement window opened through this object.
    void closeAll() { m_owned.closeAll(); }

private:
    OwnedWindows m_owned; // closes them when the owner goes
    QPointer<QWidget> m_last;
};

} // namespace quelt
