/*
 * Shows a searchable list of the stored entries of one kind, with the lines of the current entry
 * beneath, and hands back the entry the user double-clicks or loads. The constructor builds both
 * grids over two datasets on the main connection. It ties the entries' scroll to showLines so the
 * lower grid follows the current entry, then runs an empty search. pick and pickWithAmount run the
 * dialog modally and return m_choice. choose sets m_choice only when the list has a current row,
 * so any other close returns nothing. In amount mode choose checks the typed amount before
 * accepting.
 */
#include "ledger/standardentrypicker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

StandardEntryPicker::StandardEntryPicker(QWidget *owner, const QString &kind, bool withAmount)
    : SearchDialog(owner), m_kind(kind), m_withAmount(withAmount), m_entries(&Connections::instance()->main),
      m_lines(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("rec_samF"));
    setWindowTitle(QStringLiteral("常用分錄"));

    m_entryList = new StripedGrid(client());
    m_entryList->grid()->setObjectName(QStringLiteral("entryGrid"));
    m_entryList->grid()->setColumns({{QStringLiteral("sam_no"), QStringLiteral("分錄編號"), 120},
                                     {QStringLiteral("sam_memo"), QStringLiteral("分錄說明"), 300}});
    m_entryList->grid()->setReadOnly(true);
    m_entryList->grid()->setDataset(&m_entries);
    m_lineList = new StripedGrid(client());
    m_lineList->grid()->setObjectName(QStringLiteral("lineGrid"));
    m_lineList->grid()->setColumns({{QStringLiteral("sam_acc"), QStringLiteral("會計科目"), 90},
                                    {QStringLiteral("sam_name"), QStringLiteral("科目名稱"), 150},
                                    {QStringLiteral("sam_cd"), QStringLiteral("借/貸"), 50},
                                    {QStringLiteral("sam_num"), QStringLiteral("百分比"), 60},
                                    {QStringLiteral("sam_dep"), QStringLiteral("部門"), 100}});
    m_lineList->grid()->setReadOnly(true);
    m_lineList->grid()->setDataset(&m_lines);

    auto *amountLabel = new QLabel(QStringLiteral("請輸入金額"), client());
    m_amountEdit = new QLineEdit(QStringLiteral("0"), client());
    m_amountEdit->setObjectName(QStringLiteral("amountEdit"));
    m_loadButton = new QPushButton(QStringLiteral("載入"), client());
    m_loadButton->setObjectName(QStringLiteral("loadButton"));
    // The amount label, box and load button exist in both modes but show only with an amount, so
    // without one a double click is the only way to choose.
    for (QWidget *w : std::initializer_list<QWidget *>{amountLabel, m_amountEdit, m_loadButton})
        w->setVisible(withAmount);

    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(amountLabel);
    amountRow->addWidget(m_amountEdit);
    amountRow->addWidget(m_loadButton);
    amountRow->addStretch(1);
    auto *layout = new QVBoxLayout(client());
    layout->addLayout(amountRow);
    layout->addWidget(m_entryList, 1);
    layout->addWidget(new QLabel(QStringLiteral("在上面分錄編號按滑鼠兩下便可選取帶入"), client()));
    layout->addWidget(new QLabel(QStringLiteral("分錄明細"), client()));
    layout->addWidget(m_lineList, 1);

    // Each move of the current entry reruns showLines, so the lower grid always holds the lines of
    // the entry under the cursor.
    m_entries.afterScroll = [this](qdb::Dataset &) { showLines(); };
    m_entryList->grid()->onDoubleClicked = [this] { choose(); };
    connect(m_loadButton, &QPushButton::clicked, this, [this] { choose(); });
    // An empty keyword adds no condition, so the list opens with every entry of the kind.
    search(QString());
}

std::optional<ChosenStandardEntry> StandardEntryPicker::pick(QWidget *owner, const QString &kind)
{
    // The dialog lives on the stack; its choice is returned by value before it is destroyed.
    StandardEntryPicker dialog(owner, kind, false);
    qui::execModal(dialog);
    return dialog.choice();
}

std::optional<ChosenStandardEntry> StandardEntryPicker::pickWithAmount(QWidget *owner, const QString &kind)
{
    StandardEntryPicker dialog(owner, kind, true);
    qui::execModal(dialog);
    return dialog.choice();
}

void StandardEntryPicker::search(const QString &keyword)
{
    // Always limited to the logged-in company and the kind given at construction.
    QString sql = QStringLiteral("select * from finsam_m where comp = ? and sam_type = ?");
    QVariantList values{main_comp, m_kind};
    if (!keyword.isEmpty()) {
        // The keyword is a pattern as typed: no wildcard is added.
        sql += QStringLiteral(" and (sam_no like ? or sam_memo like ?)");
        values << keyword << keyword;
    }
    // Closed before the new SQL and parameters are set, then reopened; a failed open is reported
    // and the line list is refreshed all the same.
    m_entries.close();
    m_entries.setSql(sql + QStringLiteral(" order by sam_no"));
    m_entries.setParams(values);
    if (!m_entries.open())
        quelt::dataError(m_entries.lastError());
    showLines();
}

void StandardEntryPicker::showLines()
{
    m_lines.close();
    m_lines.setSql(
        QStringLiteral("select * from finsam_d where comp = ? and sam_type = ? and sam_no = ? order by sam_sn"));
    // With no open or non-empty entry list the number is empty, and the lines query still runs
    // with the full three-part key.
    const QString number = m_entries.isActive() && !m_entries.isEmpty()
                               ? m_entries.fieldByName(QStringLiteral("sam_no")).asString()
                               : QString();
    m_lines.setParams({main_comp, m_kind, number});
    if (!m_lines.open())
        quelt::dataError(m_lines.lastError());
}

void StandardEntryPicker::choose()
{
    QString amount;
    if (m_withAmount) {
        amount = m_amountEdit->text().trimmed();
        // Only the exact text "0" counts as no amount; an empty box passes both checks and is
        // handed back empty.
        if (amount == QStringLiteral("0")) {
            quelt::dataError(QStringLiteral("請輸入金額！"));
            m_amountEdit->setFocus();
            return;
        }
        bool number = true;
        if (!amount.isEmpty())
            amount.toDouble(&number);
        if (!number) {
            quelt::dataError(QStringLiteral("「%1」不是正確的數字，請重新輸入!").arg(amount));
            m_amountEdit->setFocus();
            return;
        }
    }
    // Without a current entry nothing is stored and the dialog just closes, so the caller receives
    // no choice.
    if (m_entries.isActive() && !m_entries.isEmpty())
        m_choice = ChosenStandardEntry{m_entries.fieldByName(QStringLiteral("sam_no")).asString(), amount};
    close();
}
