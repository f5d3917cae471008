#include "service/expenselookup.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/searchlist.h"
#include "platform/ui/messages.h"
#include "service/entertainmentexpenses.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ExpenseLookup, "socrec");

ExpenseLookup::ExpenseLookup(QWidget *owner) : SearchDialog(owner), m_expenses(&mainDb())
{
    setObjectName(QStringLiteral("socrec"));
    setWindowTitle(QStringLiteral("應酬支出瀏覽"));
    resize(640, 420);
    m_expenses.setName(QStringLiteral("social"));
    auto *hint = new QLabel(QStringLiteral("請輸入鍵字查詢,然後在單據上按滑鼠兩下便可選取"), client());
    hint->setStyleSheet(QStringLiteral("color: red"));
    m_list = new StripedGrid(client());
    qui::DBGrid *g = grid();
    g->setColumns({qui::GridColumn(QStringLiteral("soc_date"), QStringLiteral("日期"), 80),
                   qui::GridColumn(QStringLiteral("soc_no"), QStringLiteral("單號"), 100),
                   qui::GridColumn(QStringLiteral("soc_name"), QStringLiteral("名稱"), 180),
                   qui::GridColumn(QStringLiteral("soc_att"), QStringLiteral("聯絡人"), 90),
                   qui::GridColumn(QStringLiteral("soc_total"), QStringLiteral("總金額"), 90)});
    g->setDataset(&m_expenses);
    quelt::pickFrom(g, [this] { pickCurrent(); });
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(hint);
    layout->addWidget(m_list, 1);
}

void ExpenseLookup::search(const QString &keyword)
{
    if (const quelt::Result found = quelt::expense::search(m_expenses, main_comp, keyword); !found)
        qui::showDataError(found.message());
}

void ExpenseLookup::pickCurrent()
{
    if (m_expenses.isActive() && !m_expenses.isEmpty())
        m_choice = m_expenses.fieldByName(QStringLiteral("soc_no")).asString();
    QDialog::accept();
}

void ExpenseLookup::leave()
{
    QDialog::reject();
}

void ExpenseLookup::reject()
{
    leave();
}

std::optional<QString> ExpenseLookup::pick(QWidget *owner)
{
    ExpenseLookup dialog(owner);
    qui::execModal(dialog);
    return dialog.choice();
}
