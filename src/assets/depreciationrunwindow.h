#pragma once

// Depreciation runs ("折舊作業", program code FT03): one slip at a time, its
// lines below. A new slip takes the month after the latest slip and a
// style; "攤提" runs it and saves slip and lines in one transaction (the
// register's figures follow). A saved slip's lines may be corrected until it
// is reviewed; only the latest slip is deleted; a reviewed slip is posted
// as one transfer voucher, opened by "調閱傳票". The rules are
// quelt::assets (assets/depreciationrules.h).

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "master/datefield.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class DepreciationRunWindow final : public RecordWindow {
public:
    explicit DepreciationRunWindow(QWidget *owner = nullptr);

    qdb::Dataset &slips() { return m_slips; }
    qdb::Dataset &lines() { return m_lines; }
    qui::DBGrid *linesGrid() const { return m_linesGrid->grid(); }
    DateField *dateField() const { return m_dateField; }
    qui::DBComboBox *styleBox() const { return m_styleBox; }
    QPushButton *runButton() const { return m_runButton; }
    QPushButton *postButton() const { return m_postButton; }
    QPushButton *voucherButton() const { return m_voucherButton; }
    QPushButton *browseButton() const { return m_browseButton; }
    QLabel *monthsLabel() const { return m_monthsLabel; }
    QLabel *totalsLabel() const { return m_totalsLabel; }
    /// The slip as last printed ("列印", rep/forbrlist.frf).
    qrep::Report &report() { return m_report; }

    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    void cancelEdits() override;
    void print() override;
    void approve() override;
    void withdrawApproval() override;
    void updateActions() override;

    /// "攤提": runs the new slip and saves it with its lines.
    void run();
    /// "拋轉傳票": the reviewed slip's voucher.
    void postVoucher();
    /// "調閱傳票": the slip's voucher in the voucher window.
    void openVoucher();
    /// "瀏覽": a slip from the slip lookup becomes the current one.
    void browseSlips();
    /// Shows the current slip: its lines, totals and the fields it allows.
    void showSlip();

private:
    /// Reads the slips again and goes to `number` (the last slip when empty
    /// or gone).
    void reopen(const QString &number);
    void prepareFields();
    QString text(const char *field) const;
    bool isNewSlip() const;
    bool isReviewed() const;
    void writeApproval(const QString &by, const QString &on);

    qdb::Dataset m_slips;
    qdb::Dataset m_lines;
    qdb::Dataset m_company;
    qrep::Report m_report;
    DateField *m_dateField;
    qui::DBComboBox *m_styleBox;
    QLabel *m_monthsLabel;
    QLabel *m_numberLabel;
    QLabel *m_stampsLabel;
    QLabel *m_voucherLabel;
    QLabel *m_totalsLabel;
    QPushButton *m_runButton;
    QPushButton *m_postButton;
    QPushButton *m_voucherButton;
    QPushButton *m_browseButton;
    StripedGrid *m_linesGrid;
};
