/*
 * Lists one party's references that still have advance money in one currency and returns the rows
 * the user selected. The party, type and currency come from the constructor's arguments. The
 * default constructor reads them from the shover_ variables, which pick sets just before building
 * its dialog, so a window opened by Name and a call to pick read the same values. search fills
 * m_list from advanceMoneyQuery and the date range, and selection reads the grid's selected rows
 * back from m_list.
 */
#include "receivables/advancemoneypicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "master/listpicker.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AdvanceMoneyPicker, "shover");

QString shover_acct_ip;
QString shover_acct_iptype;
QString shover_acct_cuery;

AdvanceMoneyPicker::AdvanceMoneyPicker(QWidget *owner)
    : AdvanceMoneyPicker(owner, shover_acct_ip, shover_acct_iptype, shover_acct_cuery)
{}

AdvanceMoneyPicker::AdvanceMoneyPicker(QWidget *owner, const QString &party, const QString &partyType,
                                       const QString &currency)
    : SearchDialog(owner), m_party(party), m_partyType(partyType), m_currency(currency),
      m_list(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("shover"));
    setWindowTitle(QStringLiteral("溢收款查詢"));
    // The keyword box is hidden: search ignores its keyword and filters by the date range only.
    keywordEdit()->hide();
    m_list.setName(QStringLiteral("advanceMoney"));
    // The range refuses a to-date before the from-date.
    m_dates = new DateRangeField(DateRangeField::Rule::EndNotBeforeStart, client());
    m_selectAllButton = new QPushButton(QStringLiteral("全選"), client());
    m_selectAllButton->setObjectName(QStringLiteral("selectAllButton"));
    // Neither button becomes the default, so Enter in the dialog does not press 全選 or 選取.
    m_selectAllButton->setAutoDefault(false);
    m_chooseButton = new QPushButton(QStringLiteral("選取"), client());
    m_chooseButton->setObjectName(QStringLiteral("chooseButton"));
    m_chooseButton->setAutoDefault(false);
    connect(m_selectAllButton, &QPushButton::clicked, this, [this] { selectAll(); });
    connect(m_chooseButton, &QPushButton::clicked, this, [this] { accept(); });
    m_grid = toggleSelectGrid(client());
    m_grid->setObjectName(QStringLiteral("listGrid"));
    m_grid->setColumns({{QStringLiteral("rec_no"), QStringLiteral("單號"), 103},
                        {QStringLiteral("acct_over"), QStringLiteral("溢收金額"), 111},
                        {QStringLiteral("acct_over1"), QStringLiteral("剩餘金額"), 135}});
    m_grid->setDataset(&m_list);

    auto *top = new QHBoxLayout;
    m_dates->addTo(top, QStringLiteral("期間從"), client());
    top->addStretch(1);
    top->addWidget(m_selectAllButton);
    top->addWidget(m_chooseButton);
    auto *layout = new QVBoxLayout(client());
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(520, 420);
}

std::vector<quelt::AdvanceMoney> AdvanceMoneyPicker::pick(QWidget *owner, const QString &party,
                                                          const QString &partyType, const QString &currency)
{
    shover_acct_ip = party;
    shover_acct_iptype = partyType;
    shover_acct_cuery = currency;
    // The default constructor reads the variables set just above.
    AdvanceMoneyPicker dialog(owner);
    qui::execModal(dialog);
    // The selection is taken however the dialog closed, through 選取 or 離開 alike.
    return dialog.selection();
}

void AdvanceMoneyPicker::search(const QString &)
{
    // Typed dates are committed first, so the range read next holds what the boxes show.
    m_dates->from()->commit();
    m_dates->to()->commit();
    const quelt::AdvanceMoneyQuery q =
        quelt::advanceMoneyQuery(main_comp, m_party, m_partyType, m_currency, m_dates->dateFrom(), m_dates->dateTo());
    m_list.close();
    // The row selection is cleared along with the list, since selected row numbers would otherwise
    // point into the new rows.
    m_grid->clearRowSelection();
    m_list.setSql(q.sql);
    m_list.setParams(q.values);
    if (!m_list.open()) {
        qui::showDataError(m_list.lastError());
        return;
    }
    // The display formats are set after opening, on the fields of this open.
    for (const char *name : {"acct_over", "acct_over1"})
        m_list.fieldByName(QLatin1String(name)).setDisplayFormat(main_amt_mask);
}

void AdvanceMoneyPicker::selectAll()
{
    m_grid->selectAllRows();
}

std::vector<quelt::AdvanceMoney> AdvanceMoneyPicker::selection() const
{
    std::vector<quelt::AdvanceMoney> picked;
    // Before any search the list is inactive, so nothing is picked.
    if (!m_list.isActive())
        return picked;
    // Rows are numbered from 1 here, as in the grid's selection. For example, with rows 1 and 3 of
    // 3 selected, the result holds those two in that order.
    for (int row = 1; row <= m_list.recordCount(); ++row)
        if (m_grid->isRowSelected(row))
            picked.push_back({m_list.valueAt(row, QStringLiteral("rec_no")).toString(),
                              quelt::storedNumber(m_list.valueAt(row, QStringLiteral("acct_over"))),
                              quelt::storedNumber(m_list.valueAt(row, QStringLiteral("acct_over1")))});
    return picked;
}
