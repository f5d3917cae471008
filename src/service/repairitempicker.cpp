/*
 * A modal multi-select picker over the catalogue. It opens listing the rows for an empty keyword,
 * and both the keyword search and a chosen category reopen the list through openCatalogueList,
 * clearing the ticked rows first. pick() runs the dialog modally and returns the category and item
 * of every ticked row, but only when the dialog is accepted. "確定" accepts only when at least one
 * row is ticked, and leaving clears the ticks.
 */
#include "service/repairitempicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"
#include "service/repaircatalogue.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(RepairItemPicker, "shsitem2");

RepairItemPicker::RepairItemPicker(QWidget *owner) : SearchDialog(owner), m_list(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("shsitem2"));
    setWindowTitle(QStringLiteral("維修項目瀏覽"));
    m_list.setName(QStringLiteral("repairItems"));

    m_categoryBox = new QComboBox(client());
    m_categoryBox->setObjectName(QStringLiteral("categoryBox"));
    m_selectAllButton = new QPushButton(QStringLiteral("全選"), client());
    m_selectAllButton->setObjectName(QStringLiteral("selectAllButton"));
    // "全選" stays disabled until the first keyword search.
    m_selectAllButton->setEnabled(false);
    m_acceptButton = new QPushButton(QStringLiteral("確定"), client());
    m_acceptButton->setObjectName(QStringLiteral("acceptButton"));
    m_grid = new qui::DBGrid(client());
    m_grid->setObjectName(QStringLiteral("itemGrid"));
    m_grid->setReadOnly(true);
    m_grid->setMultiSelect(true);
    m_grid->setWheelMovesRecord(true);
    m_grid->setColumns({{QStringLiteral("item_cat"), QStringLiteral("服務類別"), 140},
                        {QStringLiteral("item_name"), QStringLiteral("服務內容"), 220}});
    // Only ticked rows look chosen: the current row alone is drawn as any other.
    m_grid->onDrawColumnCell = [](qui::CellPaint &cell) {
        if (cell.currentRow && !cell.selected) {
            cell.background = Qt::white;
            cell.foreground = Qt::black;
        }
    };
    m_grid->setDataset(&m_list);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("請輸入鍵鍵字查詢"), client()));
    filters->addWidget(new QLabel(QStringLiteral("服務類別"), client()));
    filters->addWidget(m_categoryBox);
    filters->addWidget(m_selectAllButton);
    filters->addWidget(m_acceptButton);
    filters->addStretch(1);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);

    const quelt::Expected<QStringList> categories =
        quelt::repair::catalogueCategories(Connections::instance()->main, main_comp);
    // If the categories cannot be read, the box stays empty and no message is shown.
    if (categories)
        m_categoryBox->addItems(*categories);
    // With no category chosen, the first list is not narrowed by category.
    m_categoryBox->setCurrentIndex(-1);
    // textActivated is emitted only when the user chooses, so the setCurrentIndex call above does
    // not trigger a reopen.
    connect(m_categoryBox, &QComboBox::textActivated, this,
            [this](const QString &category) { showCategory(category); });
    connect(m_selectAllButton, &QPushButton::clicked, this, [this] { m_grid->selectAllRows(); });
    connect(m_acceptButton, &QPushButton::clicked, this, [this] { acceptPicked(); });

    // The list opens with an empty keyword and no category; openCatalogueList decides which rows
    // that yields.
    if (const quelt::Result opened = quelt::repair::openCatalogueList(m_list, QString()); !opened)
        qui::showDataError(opened.message());
}

void RepairItemPicker::search(const QString &keyword)
{
    showKeyword(keyword);
    // Ticks are kept by row position, so they are cleared before the list is replaced by rows they
    // no longer describe.
    m_grid->clearRowSelection();
    if (const quelt::Result opened = quelt::repair::openCatalogueList(m_list, keyword); !opened)
        qui::showDataError(opened.message());
    // The button is enabled even when the open failed.
    m_selectAllButton->setEnabled(true);
}

void RepairItemPicker::showCategory(const QString &category)
{
    m_grid->clearRowSelection();
    // Choosing a category leaves "全選" as it was; only a keyword search enables it.
    if (const quelt::Result opened = quelt::repair::openCatalogueList(m_list, QString(), category); !opened)
        qui::showDataError(opened.message());
}

QList<RepairItem> RepairItemPicker::picked() const
{
    QList<RepairItem> items;
    // The 1-based row numbers of the dataset match the grid's selection positions, so each ticked
    // row yields its own category and item.
    for (int row = 1; row <= m_list.recordCount(); ++row) {
        if (m_grid->isRowSelected(row))
            items.push_back({m_list.valueAt(row, QStringLiteral("item_cat")).toString(),
                             m_list.valueAt(row, QStringLiteral("item_name")).toString()});
    }
    return items;
}

void RepairItemPicker::acceptPicked()
{
    // With nothing ticked, the click is ignored and the dialog stays open.
    if (m_grid->selectedCount() == 0)
        return;
    QDialog::accept();
}

void RepairItemPicker::leave()
{
    // Ticks are cleared so that picked() would return nothing after leaving.
    m_grid->clearRowSelection();
    QDialog::reject();
}

QList<RepairItem> RepairItemPicker::pick(QWidget *owner)
{
    RepairItemPicker picker(owner);
    // Any result other than Accepted, Escape included, gives an empty list.
    if (qui::execModal(picker) != QDialog::Accepted)
        return {};
    return picker.picked();
}
