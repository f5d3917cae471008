/*
 * Builds the label dialog on LabelListDialog: a party-kind box, a sheet-format box and a
 * five-column list whose fields P01 to P05 hold number, name, contact, address and phone. Parties
 * picked in the browser are appended as rows, and every post or delete on the list is followed by
 * storeList. Printing and the designer take the same path. Both load the layout of the chosen
 * format, then copy the list into a table source named frDBDataSet1 before opening the report.
 */
#include "printing/customerlabeldialog.h"

#include <QGridLayout>

#include "common/globals.h"
#include "master/partybrowser.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(CustomerLabelDialog, "Tclabel");

namespace {

// Format name and layout file, in the order the format box lists them; layoutOf returns an empty
// string for a name not found here.
const LabelListDialog::Format kFormats[] = {
    {"A4(2X8)", "rep/clabel_1.frf"}, {"A4(2X6)", "rep/clabel_2.frf"}, {"A4(2X13)", "rep/clabel_3.frf"}};

} // namespace

QStringList CustomerLabelDialog::formats()
{
    return formatNames(kFormats);
}

QString CustomerLabelDialog::layoutOf(const QString &format)
{
    return layoutIn(kFormats, format);
}

CustomerLabelDialog::CustomerLabelDialog(QWidget *owner) : LabelListDialog(owner, QStringLiteral("客戶/廠商標籤列印"))
{
    m_kindBox = new QComboBox(this);
    m_kindBox->addItems({QStringLiteral("客戶"), QStringLiteral("廠商")});
    m_formatBox = newFormatBox(formats());
    m_pickButton = new QPushButton(QStringLiteral("選取對象"), this);
    m_deleteButton = new QPushButton(QStringLiteral("刪除對象"), this);
    m_printButton = new QPushButton(QStringLiteral("列印標籤"), this);
    m_closeButton = new QPushButton(QStringLiteral("關閉"), this);

    showList({qui::GridColumn(QStringLiteral("P01"), QStringLiteral("編號"), 80),
              qui::GridColumn(QStringLiteral("P02"), QStringLiteral("名稱"), 180),
              qui::GridColumn(QStringLiteral("P03"), QStringLiteral("聯絡人"), 80),
              qui::GridColumn(QStringLiteral("P04"), QStringLiteral("地址"), 240),
              qui::GridColumn(QStringLiteral("P05"), QStringLiteral("電話"), 100)});

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("對象"), this), 0, 0);
    top->addWidget(m_kindBox, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("格式"), this), 0, 2);
    top->addWidget(m_formatBox, 0, 3);
    arrange(top, {m_pickButton, m_deleteButton, m_printButton, m_closeButton});

    connect(m_pickButton, &QPushButton::clicked, this, [this] { pickParties(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { printLabels(); });

    storeList(); // empties this login's list
    m_list.afterPost = [this](qdb::Dataset &) { storeList(); };
    m_list.afterDelete = [this](qdb::Dataset &) { storeList(); };
}

CustomerLabelDialog::~CustomerLabelDialog() = default;

void CustomerLabelDialog::addParties(const QList<PickedParty> &parties)
{
    appendRows([&] {
        for (const PickedParty &p : parties) {
            m_list.append();
            m_list.fieldByName(QStringLiteral("P01")).setValue(p.number);
            m_list.fieldByName(QStringLiteral("P02")).setValue(p.fullName);
            m_list.fieldByName(QStringLiteral("P03")).setValue(p.contact);
            m_list.fieldByName(QStringLiteral("P04")).setValue(p.address);
            m_list.fieldByName(QStringLiteral("P05")).setValue(p.phone1);
            m_list.post();
        }
    });
    storeList();
}

void CustomerLabelDialog::pickParties()
{
    // Index 1 gives "S" and any other index gives "C". The choice is stored in the global
    // main_cus_type, which DocumentOutputDialog::pickParty also falls back to.
    main_cus_type = m_kindBox->currentIndex() == 1 ? QStringLiteral("S") : QStringLiteral("C");
    const QList<PickedParty> picked = PartyBrowser::pickMany(this, main_cus_type);
    if (!picked.isEmpty())
        addParties(picked);
}

void CustomerLabelDialog::loadLayout()
{
    const QString layout = layoutOf(m_formatBox->currentText());
    // An unknown format leaves whatever layout the report had loaded before.
    if (!layout.isEmpty())
        m_report.loadLayout(layoutPath(layout));
}

void CustomerLabelDialog::attachList()
{
    // A row still being edited is posted first so that it reaches the labels.
    if (m_list.isEditing())
        m_list.post();
    auto source = std::make_shared<qrep::TableSource>(listFields());
    // Records are numbered from 1; every value goes in as a string, in the order of listFields().
    for (int r = 1; r <= m_list.recordCount(); ++r) {
        QVariantList row;
        for (const QString &f : listFields())
            row << m_list.valueAt(r, f).toString();
        source->addRow(row);
    }
    // Clearing first leaves the report with only this copy of the list.
    m_report.clearSources();
    m_report.addSource(QStringLiteral("frDBDataSet1"), source);
}

void CustomerLabelDialog::printLabels()
{
    loadLayout();
    attachList();
    m_report.showPreview(this);
}

void CustomerLabelDialog::openDesigner()
{
    loadLayout();
    attachList();
    m_report.design(this);
}
