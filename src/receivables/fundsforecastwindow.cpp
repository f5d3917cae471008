/*
 * Shows the funds forecast report with its bank list on one tab and the current bank's cheques on
 * a second tab, refilling the cheques each time the current bank row changes. The constructor
 * swaps a tab widget into the report's layout in place of the list and then puts the list on the
 * first tab. currentRowChanged detaches and closes the cheque dataset before it reopens it with
 * the current bank's value. The destructor detaches the grid before the dataset member is
 * destroyed.
 */
#include "receivables/fundsforecastwindow.h"

#include <QLayout>

#include "platform/ui/mask.h"
#include "reports/reportrunner.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(FundsForecastWindow, "clist6F");

FundsForecastWindow::FundsForecastWindow(QWidget *owner)
    : ReportWindow(quelt::fundsForecastDefinition(), owner), m_pages(new QTabWidget(client())),
      m_chequeList(new StripedGrid(m_pages)), m_cheques(&mainDb())
{
    // Changed only through its calendar.
    static_cast<qui::MaskEdit *>(filterControl(QStringLiteral("cda")))->setReadOnly(true);
    // The tab widget takes the list's slot in the client layout first; adding the list as a tab
    // afterwards moves it inside the pages.
    client()->layout()->replaceWidget(list(), m_pages);
    m_pages->addTab(list(), QStringLiteral("銀行"));
    m_pages->addTab(m_chequeList, QStringLiteral("票據"));
    m_chequeList->setObjectName(QStringLiteral("chequeList"));
    chequeGrid()->setColumns({{QStringLiteral("P01"), QStringLiteral("銀行代號"), 77},
                              {QStringLiteral("P02"), QStringLiteral("票據類別"), 81},
                              {QStringLiteral("P03"), QStringLiteral("票據號碼"), 100},
                              {QStringLiteral("P04"), QStringLiteral("到期日"), 100},
                              {QStringLiteral("P05"), QStringLiteral("預計入帳日"), 100},
                              {QStringLiteral("P06"), QStringLiteral("幣別"), 53},
                              {QStringLiteral("P07"), QStringLiteral("金額"), 112}});
}

FundsForecastWindow::~FundsForecastWindow()
{
    // The grid widget is deleted later with its Qt parent, after the m_cheques member is gone, so
    // it must stop pointing at that dataset first.
    chequeGrid()->setDataset(nullptr);
}

void FundsForecastWindow::currentRowChanged()
{
    // This login's cheques of the current bank.
    chequeGrid()->setDataset(nullptr);
    // Clearing happens before the bank check, so an empty or missing bank list leaves the cheque
    // tab blank instead of showing the previous bank's cheques.
    m_cheques.close();
    qdb::Dataset *banks = rows();
    if (!banks || banks->isEmpty())
        return;
    const quelt::ReportResult::PrintSource source =
        quelt::bankScratch(QStringLiteral("cheques"), QStringLiteral("ptemp"), QStringLiteral("bank_no"));
    // The current bank's value of the source's keptOn field is appended after the source's own
    // values; if reopen fails, the grid stays detached.
    if (quelt::reopen(m_cheques, source.sql, QVariantList(source.values) << banks->fieldByName(source.keptOn).value()))
        chequeGrid()->setDataset(&m_cheques);
}
