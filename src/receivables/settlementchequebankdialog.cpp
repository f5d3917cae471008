/*
 * Edits the drawee bank of a settlement's cheques. It loads that settlement's `acct_check` rows
 * into a cached dataset keyed by `qrowid`, and blocks new rows. Only the bank number column can be
 * edited. It offers the company's bank numbers, and a typed number that matches an account fills
 * in the bank name and account. "存檔" posts pending typing and applies the cached batch. run()
 * shows the dialog modally and discards it afterwards.
 */
#include "receivables/settlementchequebankdialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "receivables/bankrules.h"
#include "receivables/cashierfields.h"
#include "shell/connections.h"

SettlementChequeBankDialog::SettlementChequeBankDialog(QWidget *owner, const QString &settlement, const QString &side)
    : QDialog(owner), m_cheques(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("rec_bankcheF"));
    setWindowTitle(QStringLiteral("票面銀行"));
    m_cheques.setName(QStringLiteral("cheques"));
    m_cheques.setCachedUpdates(true);
    // updateBatch() finds each changed row in the table by `qrowid`.
    m_cheques.setKeyFields({QStringLiteral("qrowid")});
    m_cheques.setSql(
        QStringLiteral("select * from acct_check where acct_no = ? and comp = ? and acct_type = ? order by sn"));
    // The parameters follow the placeholders: the settlement number, then the company, then the
    // side.
    m_cheques.setParams({settlement, main_comp, side});
    // The list holds the settlement's cheques only: no stray new rows.
    m_cheques.beforeInsert = [](qdb::Dataset &) { return false; };
    // The handler is attached only when the open succeeds, since the field exists only then.
    if (qui::openOrReport(m_cheques)) {
        // A typed number takes the company's bank; any other is ignored.
        m_cheques.fieldByName(QStringLiteral("ch_nbid")).onSetText = [this](qdb::Field &, const QString &typed) {
            // The typed text is trimmed and looked up among the company's accounts. When nothing
            // is found, the handler returns true and the field keeps its previous values.
            const auto bank = quelt::bank::findAccount(quelt::cashier::db(), main_comp, typed.trimmed());
            if (!bank)
                return true;
            // A match overwrites all three cells, so the name and account always belong to the
            // chosen number.
            m_cheques.fieldByName(QStringLiteral("ch_nbid")).setValue(bank->number);
            m_cheques.fieldByName(QStringLiteral("ch_nbname")).setValue(bank->name);
            m_cheques.fieldByName(QStringLiteral("ch_nbacc")).setValue(bank->account);
            return true;
        };
    }
    // The pick list holds the company's bank numbers in order; it is read even when the cheques
    // fail to open.
    QStringList banks;
    for (const QVariantList &r : quelt::cashier::db().rows(
             QStringLiteral("select bank_no from bank where comp = ? order by bank_no"), {main_comp}))
        banks << r.value(0).toString();
    m_list = new StripedGrid(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->grid()->setReadOnly(false); // the bank number is picked or typed on each cheque
    auto fixed = [](const char *field, const char *title, int width) {
        qui::GridColumn c(QString::fromLatin1(field), QString::fromUtf8(title), width);
        c.readOnly = true;
        return c;
    };
    m_list->grid()->setColumns(
        {fixed("acct_checkdate", "到期日", 90), fixed("acct_checkno", "支票號碼", 100),
         fixed("acct_checknum", "金額", 90),
         qui::GridColumn::picked(QStringLiteral("ch_nbid"), QStringLiteral("銀行編號"), 80, banks),
         fixed("ch_nbname", "票面銀行", 150), fixed("ch_nbacc", "帳號", 120)});
    m_list->grid()->setDataset(&m_cheques);
    m_saveButton = new QPushButton(QStringLiteral("存檔"), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setShortcut(QKeySequence(QStringLiteral("Alt+S")));
    m_leaveButton = new QPushButton(QStringLiteral("離開"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_leaveButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_list, 1);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_leaveButton, &QPushButton::clicked, this, [this] { close(); });
    resize(680, 360);
}

void SettlementChequeBankDialog::run(QWidget *owner, const QString &settlement, const QString &side)
{
    // The dialog lives on the stack and is destroyed when the modal loop ends, so edits not saved
    // are lost.
    SettlementChequeBankDialog dialog(owner, settlement, side);
    qui::execModal(dialog);
}

void SettlementChequeBankDialog::save()
{
    // A pending edit is posted first so the batch includes it; a failed post stops the save.
    if (m_cheques.isEditing() && !m_cheques.post())
        return;
    // On failure the cached changes stay in place and the connection's error is shown; the user
    // can retry.
    if (!m_cheques.updateBatch())
        quelt::dataError(m_cheques.lastError());
}
