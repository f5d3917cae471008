/*
 * Builds the opening request for the settlement behind a settled row and opens it through
 * MainWindow::openWindow, keeping every window it gets back in m_owned and the latest one in
 * m_last.
 */
#include "documents/settlementopener.h"

#include "common/dockind.h"

namespace quelt {

WindowRequest SettlementOpener::request(const QString &kindWord, const QString &settlementNo)
{
    const DocKind *k = findDocKind(kindWord);
    // A kind that is not found, or has any party type but "S", gets the receivables settlement.
    const bool payable = k && k->partyType == QLatin1String("S");
    WindowRequest r;
    r.name = payable ? QStringLiteral("acctlist2_1") : QStringLiteral("acctlist2");
    r.programCode = payable ? QStringLiteral("F03") : QStringLiteral("F02");
    r.stockType = payable ? QStringLiteral("應付") : QStringLiteral("應收");
    r.stockNo = settlementNo;
    return r;
}

QWidget *SettlementOpener::open(const QString &kindWord, const QString &settlementNo)
{
    MainWindow *main = MainWindow::instance();
    if (!main)
        return nullptr;
    QWidget *window = main->openWindow(request(kindWord, settlementNo));
    if (!window)
        return nullptr;
    m_owned.add(window);
    m_last = window;
    return window;
}

} // namespace quelt
