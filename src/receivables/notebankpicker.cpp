/*
 * Lists the shared drawee-bank directory and returns the bank the user chooses. The constructor
 * builds the hint, the type box, a read-only grid bound to m_banks and the choose button, then
 * runs an empty search so the whole directory shows. search rebuilds the statement from the
 * keyword and type on each call. chooseCurrent copies the current row into m_choice and closes the
 * dialog. pick runs the dialog modally and reads that choice once it has closed.
 */
#include "receivables/notebankpicker.h"
#include "common/likepattern.h"

#include <QLabel>
#include <QVBoxLayout>

#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "receivables/cashierfields.h"
#include "shell/connections.h"

NoteBankPicker::NoteBankPicker(QWidget *owner) : SearchDialog(owner), m_banks(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("nb_recF"));
    setWindowTitle(QStringLiteral("票面銀行"));
    m_banks.setName(QStringLiteral("banks"));
    QLabel *hint =
        quelt::cashier::redHint(QStringLiteral("請輸入鍵字查詢,然後在銀行名稱上按滑鼠兩下便可選取"), client());
    m_typeBox = new QComboBox(client());
    m_typeBox->setObjectName(QStringLiteral("typeBox"));
    // The leading empty item is the default and means no type filter, because search adds the type
    // condition only for non-empty text.
    m_typeBox->addItems({QString(), QStringLiteral("本國銀行"), QStringLiteral("外商銀行"), QStringLiteral("信託公司"),
                         QStringLiteral("信用合作社"), QStringLiteral("農會合作社"), QStringLiteral("郵局")});
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->grid()->setColumns({{QStringLiteral("not_type"), QStringLiteral("銀行類別"), 80},
                                {QStringLiteral("not_no"), QStringLiteral("銀行編號"), 70},
                                {QStringLiteral("not_name"), QStringLiteral("銀行名稱"), 160},
                                {QStringLiteral("not_tel"), QStringLiteral("電話"), 90},
                                {QStringLiteral("not_add"), QStringLiteral("地址"), 200}});
    m_list->grid()->setDataset(&m_banks);
    m_list->grid()->setReadOnly(true);
    // The button calls chooseCurrent, the same path every way of choosing takes.
    m_chooseButton = quelt::cashier::chooseButton(m_list->grid(), client(), [this] { chooseCurrent(); });
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(hint);
    layout->addWidget(m_typeBox);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_chooseButton, 0, Qt::AlignLeft);
    resize(680, 420);
    // The directory opens whole; the keyword and the type narrow it.
    search(QString());
}

std::optional<quelt::cheque::DraweeBank> NoteBankPicker::pick(QWidget *owner)
{
    NoteBankPicker dialog(owner);
    qui::execModal(dialog);
    // choice stays empty unless chooseCurrent found a row before the dialog closed.
    return dialog.choice();
}

void NoteBankPicker::search(const QString &keyword)
{
    // The directory belongs to no company.
    QString sql =
        QStringLiteral("select * from not_bank where (not_no like ? escape '!' or not_name like ? escape '!')");
    // The one pattern fills both placeholders, number and name, and the statement declares '!' as
    // its escape character.
    const QString pattern = quelt::literalContainsPattern(keyword);
    QVariantList params{pattern, pattern};
    // With a type chosen, a third parameter is appended to match the added placeholder, so the
    // order of params follows the order of the "?" marks.
    if (!m_typeBox->currentText().isEmpty()) {
        sql += QStringLiteral(" and not_type = ?");
        params << m_typeBox->currentText();
    }
    // The dataset is closed before its statement and parameters are replaced, so that open runs
    // the new query; if open fails, the error is reported and the grid has no rows.
    m_banks.close();
    m_banks.setSql(sql + QStringLiteral(" order by not_no"));
    m_banks.setParams(params);
    if (!m_banks.open())
        quelt::dataError(m_banks.lastError());
}

void NoteBankPicker::chooseCurrent()
{
    // Only the number and the name are filled; the last two members of DraweeBank stay default.
    if (m_banks.isActive() && !m_banks.isEmpty())
        m_choice = quelt::cheque::DraweeBank{m_banks.fieldByName(QStringLiteral("not_no")).asString(),
                                             m_banks.fieldByName(QStringLiteral("not_name")).asString(),
                                             {},
                                             {}};
    // The dialog closes even when nothing was taken, so pick then returns nothing.
    close();
}
