/*
 * Shows the shipping-number import: a file box, a read-only grid of this login's scratch rows and
 * an import button. The import reads the chosen sheet and replaces the scratch rows with it. Only
 * if that load succeeds does it write the shipping numbers onto documents of the dialog's kind. It
 * then reopens the grid and reports either the refusal or the count written and the numbers that
 * found no document.
 */
#include "imports/shippingimportdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/office/sheetreader.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ShippingImportDialog, "excel_exp");

ShippingImportDialog::ShippingImportDialog(QWidget *owner) : SpreadsheetImportDialog(owner)
{
    setObjectName(QStringLiteral("excel_exp"));
    m_importButton = newButton(QStringLiteral("匯入"), QStringLiteral("importButton"));

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("選取檔案"), this), 0, 0);
    form->addWidget(m_fileEdit, 0, 1);
    form->addWidget(m_browseFileButton, 0, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_importButton);
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(720, 480);

    m_grid->setReadOnly(true);
    m_grid->setColumns({{QStringLiteral("P01"), QStringLiteral("訂單號碼"), 100},
                        {QStringLiteral("P11"), QStringLiteral("貨運單號"), 110},
                        {QStringLiteral("P12"), QStringLiteral("出貨方式"), 90},
                        {QStringLiteral("P03"), QStringLiteral("姓名"), 80},
                        {QStringLiteral("P04"), QStringLiteral("地址"), 220}});
    connect(m_importButton, &QPushButton::clicked, this, [this] { importSheet(); });
    // Shows the rows a previous import left for this login before any new file is chosen.
    reloadRows();
}

void ShippingImportDialog::run(QWidget *owner, const QString &kind)
{
    // Set before the dialog is built, because the base constructor copies main_stock_type into
    // m_kind, which importSheet passes to applyShippingNumbers.
    main_stock_type = kind;
    ShippingImportDialog dialog(owner);
    qui::execModal(dialog);
}

void ShippingImportDialog::importSheet()
{
    qoffice::Sheet sheet;
    // readChosenSheet has already shown its refusal when it returns false.
    if (!readChosenSheet(&sheet))
        return;
    quelt::Result done;
    int updated = 0;
    QStringList missing;
    {
        qui::WaitCursor wait;
        // Numbers are applied only after a successful load, so a failed load, which keeps the old
        // rows, never writes those old rows' numbers again.
        done = quelt::loadShippingSheet(Connections::instance()->main, m_owner, sheet);
        if (done)
            done = quelt::applyShippingNumbers(Connections::instance()->main, m_owner, m_kind, &updated, &missing);
    }
    // Reloaded before any message, so the grid shows what is stored even after a refusal.
    reloadRows();
    if (!done)
        return refuse(done.message());
    QStringList lines{updated > 0 ? QStringLiteral("拋轉完畢!\n寫入 %1 筆貨運單號").arg(updated)
                                  : QStringLiteral("沒有寫入任何貨運單號!")};
    if (!missing.isEmpty())
        lines << QStringLiteral("找不到單據 %1 張：%2").arg(missing.size()).arg(quelt::listedNumbers(missing));
    reportDone(lines.join(u'\n'));
}
