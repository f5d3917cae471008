/*
 * Runs a modal search over the company's cheque processing batches in che_dep. search builds a
 * query filtered by the chosen kind and by a keyword matched inside five columns, and fills a
 * read-only grid; a double click stores the current batch number and closes. pick creates the
 * dialog, runs it modally and returns whatever choice was stored, so closing without a choice
 * gives nothing.
 */
#include "receivables/chequebatchlookup.h"
#include "common/likepattern.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "receivables/chequerules.h"
#include "receivables/cashierfields.h"
#include "shell/connections.h"

ChequeBatchLookup::ChequeBatchLookup(QWidget *owner) : SearchDialog(owner), m_batches(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("dep_recF"));
    setWindowTitle(QStringLiteral("票據處理查詢"));
    m_batches.setName(QStringLiteral("batches"));
    QLabel *hint =
        quelt::cashier::redHint(QStringLiteral("請輸入鍵字查詢,然後在銀行名稱上按滑鼠兩下便可選取"), client());
    m_kindBox = new QComboBox(client());
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    // The kind chosen here limits each search to batches of that kind.
    m_kindBox->addItems({quelt::cheque::kReceivable, quelt::cheque::kPayable});
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->grid()->setColumns({{QStringLiteral("dep_type"), QStringLiteral("票據類別"), 70},
                                {QStringLiteral("dep_no"), QStringLiteral("處理單號"), 90},
                                {QStringLiteral("dep_dat"), QStringLiteral("處理日期"), 80},
                                {QStringLiteral("dep_cur"), QStringLiteral("幣別"), 45},
                                {QStringLiteral("dep_tol"), QStringLiteral("處理總額"), 90},
                                {QStringLiteral("dep_stat2"), QStringLiteral("作業類別"), 70},
                                {QStringLiteral("dep_stat1"), QStringLiteral("原始狀態"), 70},
                                {QStringLiteral("dep_bank"), QStringLiteral("銀行編號"), 70},
                                {QStringLiteral("dep_bname"), QStringLiteral("銀行名稱"), 120},
                                {QStringLiteral("dep_acc"), QStringLiteral("銀行帳號"), 110},
                                {QStringLiteral("dep_datn"), QStringLiteral("登錄日"), 80},
                                {QStringLiteral("dep_user"), QStringLiteral("登錄人"), 70}});
    m_list->grid()->setDataset(&m_batches);
    m_list->grid()->setReadOnly(true);
    // Double clicking a row chooses it, as the red hint tells the user.
    m_list->grid()->onDoubleClicked = [this] { chooseCurrent(); };
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(hint);
    layout->addWidget(m_kindBox);
    layout->addWidget(m_list, 1);
    resize(900, 420);
}

std::optional<QString> ChequeBatchLookup::pick(QWidget *owner)
{
    ChequeBatchLookup dialog(owner);
    // choice() is read after the modal run returns and stays empty unless chooseCurrent found a
    // row.
    qui::execModal(dialog);
    return dialog.choice();
}

void ChequeBatchLookup::search(const QString &keyword)
{
    QString sql = QStringLiteral("select * from che_dep where comp = ?");
    QVariantList params{main_comp};
    // An empty kind text adds no kind condition.
    if (!m_kindBox->currentText().isEmpty()) {
        sql += QStringLiteral(" and dep_type = ?");
        params << m_kindBox->currentText();
    }
    if (!keyword.isEmpty()) {
        sql += QStringLiteral(" and (dep_no like ? escape '!' or dep_stat2 like ? escape '!' or dep_cur like ? escape "
                              "'!' or dep_bank like ? escape '!' "
                              "or dep_bname like ? escape '!')");
        // The keyword becomes a contains pattern for literal matching, with '!' as the escape
        // character the SQL declares, and the same pattern binds all five placeholders, e.g. a
        // keyword of 12 finds 12 inside a batch number or a bank name.
        const QString pattern = quelt::literalContainsPattern(keyword);
        for (int i = 0; i < 5; ++i)
            params << pattern;
    }
    // The dataset is closed before its SQL and parameters change; rows come ordered by batch
    // number and an open failure is reported.
    m_batches.close();
    m_batches.setSql(sql + QStringLiteral(" order by dep_no"));
    m_batches.setParams(params);
    if (!m_batches.open())
        quelt::dataError(m_batches.lastError());
}

void ChequeBatchLookup::chooseCurrent()
{
    // Without an open, non-empty list the dialog closes with no choice.
    if (m_batches.isActive() && !m_batches.isEmpty())
        m_choice = m_batches.fieldByName(QStringLiteral("dep_no")).asString();
    close();
}
