/*
 * Lists the cheques a processing batch may take and returns those the user selects as batch lines.
 * The constructor builds a read-only, multi-select grid over the dataset and runs a search at
 * once. Each search rebuilds the SQL from the stored header filter and the keyword, reopens the
 * dataset and drops earlier selections. pick shows the dialog modally, then reads the selection by
 * walking the rows in list order and restoring the current record.
 */
#include "receivables/chequepicker.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "receivables/cashierfields.h"
#include "shell/connections.h"

namespace ch = quelt::cheque;

ChequePicker::ChequePicker(QWidget *owner, const ch::BatchHeader &filter)
    : SearchDialog(owner), m_filter(filter), m_cheques(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("rec_cheF"));
    setWindowTitle(QStringLiteral("票據選取"));
    m_cheques.setName(QStringLiteral("cheques"));
    QLabel *hint = quelt::cashier::redHint(QStringLiteral("請輸入鍵字查詢,然後在名稱上按滑鼠一下便可選取"), client());
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    qui::DBGrid *grid = m_list->grid();
    grid->setColumns({{QStringLiteral("ch_type"), QStringLiteral("票據類別"), 70},
                      {QStringLiteral("ch_no"), QStringLiteral("票據號碼"), 90},
                      {QStringLiteral("ch_no2"), QStringLiteral("管理編號"), 90},
                      {QStringLiteral("ch_qu"), QStringLiteral("票據性質"), 60},
                      {QStringLiteral("ch_dat1"), QStringLiteral("收票日期"), 80},
                      {QStringLiteral("ch_ip"), QStringLiteral("開票人(ID)"), 70},
                      {QStringLiteral("ch_att"), QStringLiteral("開票人(NAME)"), 100},
                      {QStringLiteral("ch_cur"), QStringLiteral("幣別"), 45},
                      {QStringLiteral("ch_amou"), QStringLiteral("票面金額"), 80},
                      {QStringLiteral("ch_dat2"), QStringLiteral("到期日"), 80},
                      {QStringLiteral("ch_stat"), QStringLiteral("目前狀況"), 60},
                      {QStringLiteral("ch_dat3"), QStringLiteral("狀況處理日"), 80}});
    grid->setDataset(&m_cheques);
    grid->setReadOnly(true);
    grid->setMultiSelect(true);
    m_selectAll = new QPushButton(QStringLiteral("全部選取"), client());
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_choose = new QPushButton(QStringLiteral("選取後離開"), client());
    m_choose->setObjectName(QStringLiteral("chooseButton"));
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(hint);
    layout->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_choose);
    layout->addLayout(buttons);
    connect(m_selectAll, &QPushButton::clicked, this, [this] { m_list->grid()->selectAllRows(); });
    connect(m_choose, &QPushButton::clicked, this, [this] { chooseAndLeave(); });
    resize(900, 480);
    // An empty-keyword search runs here, so the list is already filled when the dialog opens.
    search(QString());
}

std::vector<ch::BatchLine> ChequePicker::pick(QWidget *owner, const ch::BatchHeader &filter)
{
    ChequePicker dialog(owner, filter);
    // The selection is read after the modal loop ends, however the dialog was left, so leaving by
    // "離開" still returns the rows selected so far.
    qui::execModal(dialog);
    return dialog.selection();
}

void ChequePicker::search(const QString &keyword)
{
    QString sql;
    QVariantList params;
    ch::offeredChequesSql(m_filter, keyword, sql, params);
    // Row selection is kept by record number, so it is cleared before the reopen; otherwise the
    // old marks would land on different cheques in the new result.
    m_list->grid()->clearRowSelection();
    m_cheques.close();
    m_cheques.setSql(sql);
    m_cheques.setParams(params);
    if (!m_cheques.open())
        quelt::dataError(m_cheques.lastError());
    // "全部選取" is offered only while the query is open; if the open fails it stays disabled.
    m_selectAll->setEnabled(m_cheques.isActive());
}

void ChequePicker::chooseAndLeave()
{
    // With nothing selected the dialog stays open and shows no message.
    if (m_list->grid()->selectedCount() == 0)
        return;
    close();
}

std::vector<ch::BatchLine> ChequePicker::selection() const
{
    std::vector<ch::BatchLine> lines;
    if (!m_cheques.isActive())
        return lines;
    // Walking the rows moves the dataset's cursor, so the current record is saved here and put
    // back at the end; that is why m_cheques is mutable in a const method.
    const int current = m_cheques.recNo();
    // Record numbers start at 1. With three rows where rows 1 and 3 are selected, two lines come
    // out, row 1's first.
    for (int recNo = 1; recNo <= m_cheques.recordCount(); ++recNo) {
        if (!m_list->grid()->isRowSelected(recNo))
            continue;
        m_cheques.setRecNo(recNo);
        // Each line takes the cheque number, the second number and the face amount as the list
        // shows them at pick time.
        lines.push_back({m_cheques.fieldByName(QStringLiteral("ch_no")).asString(),
                         m_cheques.fieldByName(QStringLiteral("ch_no2")).asString(),
                         m_cheques.fieldByName(QStringLiteral("ch_amou")).asDouble()});
    }
    m_cheques.setRecNo(current);
    return lines;
}
