/*
 * Builds the hidden source-company panel and fills its list on demand. The constructor lays out
 * the label, the list, "開始" and the closing button. showForOtherCompanies() then refills the list
 * each time before showing the panel.
 */
#include "ledger/companycopypanel.h"

#include <QHBoxLayout>
#include <QLabel>

#include "common/globals.h"
#include "ledger/chartrules.h"
#include "shell/connections.h"

CompanyCopyPanel::CompanyCopyPanel(const QString &closeCaption, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("copyPanel"));
    setFrameShape(QFrame::StyledPanel);
    m_companyBox = new QComboBox(this);
    m_companyBox->setObjectName(QStringLiteral("companyBox"));
    m_startButton = new QPushButton(QStringLiteral("開始"), this);
    m_startButton->setObjectName(QStringLiteral("startCopyButton"));
    m_closeButton = new QPushButton(closeCaption, this);
    m_closeButton->setObjectName(QStringLiteral("closeCopyButton"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("選擇來源公司"), this));
    layout->addWidget(m_companyBox, 1);
    layout->addWidget(m_startButton);
    layout->addWidget(m_closeButton);
    // The closing button only hides the panel; its list stays as it was until the next
    // showForOtherCompanies() clears it.
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

void CompanyCopyPanel::showForOtherCompanies()
{
    // Cleared first so repeated opens do not pile up the same companies twice.
    m_companyBox->clear();
    m_companyBox->addItems(quelt::otherCompanies(Connections::instance()->main, main_comp));
    show();
}
