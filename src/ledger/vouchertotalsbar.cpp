/*
 * Shows the two total labels after their captions on one row without margins, each filled from a
 * voucher header by voucherTotalText, which pairs a total column with its count column.
 */
#include "ledger/vouchertotalsbar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ledger/voucherlines.h"
#include "platform/db/dataset.h"

VoucherTotalsBar::VoucherTotalsBar(QWidget *parent)
    : QWidget(parent), m_debit(new QLabel(this)), m_credit(new QLabel(this))
{
    m_debit->setObjectName(QStringLiteral("debitTotal"));
    m_credit->setObjectName(QStringLiteral("creditTotal"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("借方總額"), this));
    layout->addWidget(m_debit);
    layout->addWidget(new QLabel(QStringLiteral("貸方總額"), this));
    layout->addWidget(m_credit);
    layout->addStretch(1);
}

void VoucherTotalsBar::showTotals(const qdb::Dataset &header, const QString &mask)
{
    // A closed or empty header blanks both labels instead of reading a missing row.
    const bool shown = header.isActive() && !header.isEmpty();
    m_debit->setText(shown ? quelt::voucherTotalText(header, mask, "finm_deb", "finm_dcou") : QString());
    m_credit->setText(shown ? quelt::voucherTotalText(header, mask, "finm_cre", "finm_ccou") : QString());
}
