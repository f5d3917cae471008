/*
 * Builds the same settlement request as SettlementOpener and opens it through
 * MainWindow::openWindow. When the window returned is a PlaceholderWindow with a layout, it adds a
 * centred label showing the settlement number. The window is then kept owned and remembered as the
 * last one, as SettlementOpener does.
 */
#include "documents/settlementplaceholder.h"

#include <QLabel>
#include <QLayout>

#include "common/dockind.h"
#include "shell/placeholder.h"

namespace quelt {

WindowRequest SettlementPlaceholder::request(const QString &kindWord, const QString &settlementNo)
{
    const DocKind *k = findDocKind(kindWord);
    // An unknown kind, or any party type but "S", gives the receivables request.
    const bool payable = k && k->partyType == QLatin1String("S");
    WindowRequest r;
    r.name = payable ? QStringLiteral("acctlist2_1") : QStringLiteral("acctlist2");
    r.programCode = payable ? QStringLiteral("F03") : QStringLiteral("F02");
    r.stockType = payable ? QStringLiteral("應付") : QStringLiteral("應收");
    r.stockNo = settlementNo;
    return r;
}

QWidget *SettlementPlaceholder::open(const QString &kindWord, const QString &settlementNo)
{
    MainWindow *main = MainWindow::instance();
    if (!main)
        return nullptr;
    QWidget *window = main->openWindow(request(kindWord, settlementNo));
    if (!window)
        return nullptr;
    // The stand-in names the settlement asked for; a real window reads the
    // hand-over itself.
    if (dynamic_cast<PlaceholderWindow *>(window) && window->layout()) {
        auto *number = new QLabel(QStringLiteral("沖帳單號: %1").arg(settlementNo), window);
        number->setObjectName(QStringLiteral("settlementNumber"));
        number->setAlignment(Qt::AlignCenter);
        // The label goes right after the one named "notice" when the layout is a box layout
        // holding it; any other layout gets it at the end.
        auto *box = qobject_cast<QBoxLayout *>(window->layout());
        QWidget *notice = window->findChild<QLabel *>(QStringLiteral("notice"));
        if (box && notice)
            box->insertWidget(box->indexOf(notice) + 1, number);
        else
            window->layout()->addWidget(number);
    }
    m_owned.add(window);
    m_last = window;
    return window;
}

} // namespace quelt
