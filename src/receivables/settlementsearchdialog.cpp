/*
 * A modal picker of settlements of one side ("應收" or "應付"). The constructor builds the date range,
 * keyword and grid, sets the range to this month and loads at once. search() reloads the company's
 * `acct_m` rows of that side within the dates and keyword, highest number first. Picking from the
 * grid stores the current `acct_no` and accepts, while leaving or rejecting clears the choice.
 * pick() runs the dialog modally and returns that choice.
 */
#include "receivables/settlementsearchdialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/searchlist.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(SettlementSearchDialog, "shacct");

// Takes its side from the global `main_stock_type`, which pick() sets before each modal run.
SettlementSearchDialog::SettlementSearchDialog(QWidget *owner) : SettlementSearchDialog(main_stock_type, owner) {}

SettlementSearchDialog::SettlementSearchDialog(const QString &side, QWidget *owner)
    : SearchDialog(owner), m_side(side), m_settlements(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("shacct"));
    setWindowTitle(QStringLiteral("查詢帳款單"));
    resize(778, 534);
    m_settlements.setName(QStringLiteral("RECQuery1"));
    // Only the headers of the over-payment columns depend on the side: "溢付" for payables, "溢收"
    // otherwise.
    const bool payable = side == QStringLiteral("應付");

    m_dates = new DateRangeField(DateRangeField::Rule::Independent, client());
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("settlementList"));
    keywordEdit()->setPlaceholderText(QStringLiteral("關鍵字"));
    auto *filters = new QHBoxLayout;
    m_dates->addTo(filters, QStringLiteral("期間從"), client());
    filters->addStretch(1);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addLayout(filters);
    layout->addWidget(m_list, 1);
    layout->addWidget(new QLabel(QStringLiteral("選取單據請於單號用滑鼠點兩下即可選取離開"), client()));

    qui::DBGrid *g = grid();
    g->setColumns(
        {{QStringLiteral("acct_date"), QStringLiteral("日期"), 93},
         {QStringLiteral("acct_type"), QStringLiteral("帳款類別"), 69},
         {QStringLiteral("acct_no"), QStringLiteral("單號"), 104},
         {QStringLiteral("acct_ip"), QStringLiteral("對象編號"), 73},
         {QStringLiteral("acct_name"), QStringLiteral("對象名稱"), 169},
         {QStringLiteral("acct_money"), QStringLiteral("結帳金額"), 78},
         {QStringLiteral("acct_cash"), QStringLiteral("現金"), 90},
         {QStringLiteral("acct_checknum"), QStringLiteral("支票"), 90},
         {QStringLiteral("acct_other"), QStringLiteral("折抵"), 80},
         {QStringLiteral("acct_bank"), QStringLiteral("匯款"), 80},
         {QStringLiteral("acct_over"), payable ? QStringLiteral("溢付金額") : QStringLiteral("溢收金額"), 80},
         {QStringLiteral("acct_tover"), payable ? QStringLiteral("取用溢付") : QStringLiteral("取用溢收"), 80}});
    // Stored on the dataset rather than applied once, so each reopen by search() gets the amount
    // pattern on the seven money fields again.
    m_settlements.afterOpen = [](qdb::Dataset &ds) {
        for (const char *amount :
             {"acct_money", "acct_cash", "acct_checknum", "acct_other", "acct_bank", "acct_over", "acct_tover"})
            ds.fieldByName(QLatin1String(amount)).setDisplayFormat(main_amt_mask);
    };
    g->setDataset(&m_settlements);
    quelt::pickFrom(g, [this] { pickCurrent(); });

    // The range is set before the first search, so the first load shows only this month's
    // settlements.
    m_dates->setThisMonth();
    search(QString());
}

void SettlementSearchDialog::search(const QString &keyword)
{
    showKeyword(keyword);
    QString sql = QStringLiteral("select * from acct_m where comp = ?");
    QVariantList values{main_comp};
    quelt::addDateConditions(sql, values, *m_dates, QStringLiteral("acct_date"));
    sql += QStringLiteral(" and acct_type = ?");
    values << m_side;
    quelt::addKeywordConditions(sql, values, keyword, {"acct_ip", "acct_name", "acct_no"});
    sql += QStringLiteral(" order by acct_no desc");
    m_settlements.close();
    m_settlements.setSql(sql);
    m_settlements.setParams(values);
    qui::openOrReport(m_settlements);
}

void SettlementSearchDialog::pickCurrent()
{
    // With nothing loaded the dialog still accepts, but the choice is emptied, so the caller gets
    // no number.
    if (m_settlements.isActive() && !m_settlements.isEmpty())
        m_choice = m_settlements.fieldByName(QStringLiteral("acct_no")).asString();
    else
        m_choice.reset();
    QDialog::accept();
}

void SettlementSearchDialog::leave()
{
    m_choice.reset();
    QDialog::reject();
}

// Closing the window goes through leave(), so an earlier pick does not survive a cancel.
void SettlementSearchDialog::reject()
{
    leave();
}

std::optional<QString> SettlementSearchDialog::pick(QWidget *owner, const QString &side)
{
    // Writes the global side, so later dialogs built without a side open on the same one.
    main_stock_type = side;
    SettlementSearchDialog dialog(side, owner);
    qui::execModal(dialog);
    return dialog.choice();
}
