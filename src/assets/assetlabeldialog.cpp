/*
 * Runs the asset-label dialog on LabelListDialog: a grid of picked assets, each with its label
 * count, plus a blank-position count and a sheet-format box. Picking opens the asset browser for
 * several assets and appends one row for each. The list is stored again after each post, each
 * delete and each batch of additions. Printing first writes the labels from the list and the blank
 * count, then attaches the chosen format's layout and shows the preview. A failed write stops
 * before the layout step.
 */
#include "assets/assetlabeldialog.h"

#include <QGridLayout>

#include "assets/assetbrowser.h"
#include "shell/mainwindow.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AssetLabelDialog, "Tplabel_item");

namespace {

// formats() returns the names in this order and layoutOf looks a name up here, so printing and the
// designer take a format's layout from the same table.
const LabelListDialog::Format kFormats[] = {
    {"A4-(3X7)-Code39(有條碼)", "rep/flabel4.frf"},
    {"A4-(3X7)-Code39(無條碼)", "rep/flabel5.frf"},
    {"A4-(3X7)-Code39(含部門)", "rep/flabel6.frf"},
};

} // namespace

QStringList AssetLabelDialog::formats()
{
    return formatNames(kFormats);
}

QString AssetLabelDialog::layoutOf(const QString &format)
{
    return layoutIn(kFormats, format);
}

AssetLabelDialog::AssetLabelDialog(QWidget *owner) : LabelListDialog(owner, QStringLiteral("財產標籤列印"))
{
    setObjectName(QStringLiteral("Tplabel_item"));
    m_blankEdit = new QLineEdit(QStringLiteral("0"), this);
    m_formatBox = newFormatBox(formats());
    m_pickButton = new QPushButton(QStringLiteral("選取財產"), this);
    m_deleteButton = new QPushButton(QStringLiteral("刪除財產"), this);
    m_printButton = new QPushButton(QStringLiteral("列印標籤"), this);
    m_closeButton = new QPushButton(QStringLiteral("關閉"), this);

    // Only P01 to P06 are shown as columns; addAssets also sets P00 to "0" on every row it adds.
    showList({qui::GridColumn(QStringLiteral("P01"), QStringLiteral("數量"), 50),
              qui::GridColumn(QStringLiteral("P02"), QStringLiteral("財產編號"), 100),
              qui::GridColumn(QStringLiteral("P03"), QStringLiteral("財產名稱"), 180),
              qui::GridColumn(QStringLiteral("P04"), QStringLiteral("保管人"), 80),
              qui::GridColumn(QStringLiteral("P05"), QStringLiteral("保管部門"), 100),
              qui::GridColumn(QStringLiteral("P06"), QStringLiteral("存放地點"), 100)});

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("前面留空白"), this), 0, 0);
    top->addWidget(m_blankEdit, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("張"), this), 0, 2);
    top->addWidget(new QLabel(QStringLiteral("格式"), this), 1, 0);
    top->addWidget(m_formatBox, 1, 1, 1, 2);
    arrange(top, {m_pickButton, m_deleteButton, m_printButton, m_closeButton});

    connect(m_pickButton, &QPushButton::clicked, this, [this] { pickAssets(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { printLabels(); });

    storeList(); // empties this login's list
    m_list.afterPost = [this](qdb::Dataset &) { storeList(); };
    // After a delete the buttons are refreshed too, since removing the last row must disable
    // printing and deleting.
    m_list.afterDelete = [this](qdb::Dataset &) {
        storeList();
        updateButtons();
    };
    updateButtons();
}

AssetLabelDialog::~AssetLabelDialog() = default;

void AssetLabelDialog::updateButtons()
{
    const bool rows = !m_list.isEmpty();
    m_printButton->setEnabled(rows);
    m_deleteButton->setEnabled(rows);
}

void AssetLabelDialog::addAssets(const QList<PickedAsset> &assets)
{
    // Each asset becomes one posted row: P00 is "0", P01 is the quantity as text (3.0 becomes "3",
    // 2.5 stays "2.5"), and P02 to P06 are the register values.
    appendRows([&] {
        for (const PickedAsset &a : assets) {
            m_list.append();
            const std::pair<const char *, QString> values[] = {{"P00", QStringLiteral("0")},
                                                               {"P01", QString::number(a.quantity)},
                                                               {"P02", a.number},
                                                               {"P03", a.name},
                                                               {"P04", a.custodian},
                                                               {"P05", a.department},
                                                               {"P06", a.place}};
            for (const auto &[field, value] : values)
                m_list.fieldByName(QLatin1String(field)).setValue(value);
            m_list.post();
        }
    });
    storeList();
    m_list.first();
    updateButtons();
}

void AssetLabelDialog::pickAssets()
{
    const QList<PickedAsset> picked = AssetBrowser::pickMany(this);
    if (!picked.isEmpty())
        addAssets(picked);
}

bool AssetLabelDialog::buildLabels()
{
    // A count below zero prints no label, as a blank count below zero leaves
    // no position empty.
    return writeLabels(m_blankEdit->text(), quelt::labels::BelowZero::NoLabel);
}

bool AssetLabelDialog::prepareReport()
{
    // A failed build has already shown its message, so the method returns here before any layout
    // is attached.
    if (!buildLabels())
        return false;
    attachLabels(layoutOf(m_formatBox->currentText()));
    return true;
}

void AssetLabelDialog::printLabels()
{
    if (!prepareReport())
        return;
    previewLabels(QStringLiteral("財產編號"));
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}

// Opens the designer on the same layout that printing would use for the format chosen now.
void AssetLabelDialog::openDesigner()
{
    designLayout(layoutOf(m_formatBox->currentText()));
}
