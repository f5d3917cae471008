#include "master/linedescriptiondialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "master/namedbutton.h"
#include "master/rownumbers.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(LineDescriptionDialog, "itemspec");

LineDescriptionDialog::LineDescriptionDialog(QWidget *owner)
    : SearchDialog(owner),
      m_lines(&Connections::instance()->main),
      m_stockType(main_stock_type),
      m_stockNo(main_stock_no),
      m_itemNo(main_item_no)
{
    setObjectName(QStringLiteral("itemspec"));
    setWindowTitle(QStringLiteral("產品描述"));
    keywordEdit()->hide();
    searchButton()->hide();
    m_lines.setName(QStringLiteral("lines"));
    m_lines.setCachedUpdates(true);

    m_addButton = quelt::namedButton(client(), QStringLiteral("新增"), QStringLiteral("addButton"),
                                     QStringLiteral("ALT+A "));
    m_deleteButton = quelt::namedButton(client(), QStringLiteral("刪除"), QStringLiteral("deleteButton"),
                                        QStringLiteral("ALT+D"));
    m_saveButton = quelt::namedButton(client(), QStringLiteral("存檔"), QStringLiteral("saveButton"),
                                      QStringLiteral("ALT+S"));
    m_loadButton = quelt::namedButton(client(), QStringLiteral("載入產品描述"), QStringLiteral("loadButton"));
    m_frame = new StripedGrid(client());
    m_frame->setObjectName(QStringLiteral("lineFrame"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_addButton, m_deleteButton, m_saveButton, m_loadButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addLayout(buttons);
    layout->addWidget(m_frame, 1);
    connect(m_addButton, &QPushButton::clicked, this, [this] { addLine(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_loadButton, &QPushButton::clicked, this, [this] { loadProductDescriptions(); });

    m_lines.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("stock_type")).setAsString(m_stockType);
        ds.fieldByName(QStringLiteral("stock_no")).setAsString(m_stockNo);
        ds.fieldByName(QStringLiteral("item_no")).setAsString(m_itemNo);
    };
    m_lines.setSql(QStringLiteral("select * from stock_itemspec where stock_no = ? and stock_type = ? and comp = ?"
                                  " and item_no = ? order by sn"));
    m_lines.setParams({m_stockNo, m_stockType, main_comp, m_itemNo});
    if (!m_lines.open())
        qui::showDataError(m_lines.lastError());

    qui::DBGrid *grid = m_frame->grid();
    grid->setReadOnly(false);
    grid->setColumns({{QStringLiteral("item_type"), QStringLiteral("類別"), 120},
                      {QStringLiteral("item_spec"), QStringLiteral("內容"), 420}});
    grid->setDataset(&m_lines);
}

void LineDescriptionDialog::addLine()
{
    if (!m_lines.isActive())
        return;
    if (m_lines.isEditing() && !m_lines.post())
        return;
    m_lines.append();
}

void LineDescriptionDialog::deleteLine()
{
    if (m_lines.isActive() && !m_lines.isEmpty())
        m_lines.remove();
}

void LineDescriptionDialog::loadProductDescriptions()
{
    if (!m_lines.isActive())
        return;
    if (m_lines.isEditing() && !m_lines.post())
        return;
    bool ok = false;
    const auto rows = Connections::instance()->main.rows(
        QStringLiteral("select spec_type, spec_memo from item_spec where comp = ? and item_no = ? order by sn"),
        {main_comp, m_itemNo}, &ok);
    if (!ok) {
        qui::showDataError(Connections::instance()->main.lastError());
        return;
    }
    for (const QVariantList &row : rows) {
        m_lines.append();
        m_lines.fieldByName(QStringLiteral("item_type")).setValue(row.value(0).toString());
        m_lines.fieldByName(QStringLiteral("item_spec")).setValue(row.value(1).toString());
        m_lines.post();
    }
}

void LineDescriptionDialog::save()
{
    if (!m_lines.isActive())
        return;
    if (m_lines.isEditing() && !m_lines.post())
        return;
    quelt::dropEmptyRows(m_lines, QStringLiteral("item_spec"));
    quelt::numberRowsAsText(m_lines, QStringLiteral("sn"));
    if (!m_lines.updateBatch())
        qui::showDataError(m_lines.lastError());   // the rows stay as typed
}

void LineDescriptionDialog::leave()
{
    if (m_lines.isActive() && m_lines.isEditing()
        && qui::messageBox(QStringLiteral("尚未存檔確定要離開嗎?"), QStringLiteral("離開確認"), QMessageBox::Warning,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    QDialog::reject();
}

void LineDescriptionDialog::reject()
{
    leave();
}

void LineDescriptionDialog::editDescriptions(QWidget *owner, const QString &stockType, const QString &stockNo,
                                             const QString &itemNo)
{
    main_stock_type = stockType;
    main_stock_no = stockNo;
    main_item_no = itemNo;
    {
        LineDescriptionDialog dialog(owner);
        qui::execModal(dialog);
    }
    main_stock_no.clear();
}
