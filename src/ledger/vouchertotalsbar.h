#pragma once

// The footer under a voucher's lines: "借方總額" and "貸方總額" with their
// line counts, as the voucher entry and the adjusting entries show them.

#include <QWidget>

class QLabel;

namespace qdb {
class Dataset;
}

class VoucherTotalsBar : public QWidget {
public:
    explicit VoucherTotalsBar(QWidget *parent = nullptr);

    /// The header's totals by `mask`; empty when the header holds no voucher.
    void showTotals(const qdb::Dataset &header, const QString &mask);

    QLabel *debitLabel() const { return m_debit; }
    QLabel *creditLabel() const { return m_credit; }

private:
    QLabel *m_debit;
    QLabel *m_credit;
};
