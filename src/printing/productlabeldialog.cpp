/*
 * Builds the product label dialog on the label list dialog. The user picks products into an
 * editable list kept in this login's ptemp rows, sets blank and per-product counts, then prints,
 * exports a spreadsheet or writes a text file. The constructor deletes this login's ptemp rows not
 * marked "O" and loads the rest into m_list. It then hooks the list so each post or delete stores
 * the list and each scroll refreshes the colour and size pick lists. Printing hands the blank
 * count to writeLabels with below-zero counts refused, then attaches the layout of the chosen
 * format.
 */
#include "printing/productlabeldialog.h"

#include <QFile>
#include <QGridLayout>
#include <QMessageBox>

#include "common/globals.h"
#include "common/numfmt.h"
#include "master/productbrowser.h"
#include "common/loginowner.h"
#include "shell/outputfile.h"
#include "platform/office/textcodec.h"
#include "platform/office/xlsxwriter.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/connections.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ProductLabelDialog, "Tplabel");

namespace {

qdb::Connection &db()
{
    // Every ptemp and item statement in this dialog runs on the main connection.
    return Connections::instance()->main;
}

// Format name to layout path; formats() and layoutOf() both read this one table.
const LabelListDialog::Format kFormats[] = {
    {"A4(4X8)-EAN13", "rep/plabel_1.frf"},        {"A4(4X16)-EAN13", "rep/plabel_6.frf"},
    {"A4(5X11)-EAN13", "rep/plabel_2.frf"},       {"A4(4X8)-code39", "rep/plabel_3.frf"},
    {"A4(4X8)-code39(規格)", "rep/plabel_5.frf"}, {"A4(5X11)-code39", "rep/plabel_4.frf"},
    {"A4(4X9)-code93", "rep/plabel_7.frf"},
};

} // namespace

QStringList ProductLabelDialog::formats()
{
    return formatNames(kFormats);
}

QString ProductLabelDialog::layoutOf(const QString &format)
{
    return layoutIn(kFormats, format);
}

ProductLabelDialog::ProductLabelDialog(QWidget *owner) : LabelListDialog(owner, QStringLiteral("產品標籤列印"))
{
    m_blankEdit = new QLineEdit(QStringLiteral("0"), this);
    // The per-product count is copied into P01 as each product is added; changing it later leaves
    // rows already in the list alone.
    m_eachEdit = new QLineEdit(QStringLiteral("1"), this);
    m_formatBox = newFormatBox(formats());
    m_pickButton = new QPushButton(QStringLiteral("選取產品"), this);
    m_deleteButton = new QPushButton(QStringLiteral("刪除產品"), this);
    m_printButton = new QPushButton(QStringLiteral("列印標籤"), this);
    m_spreadsheetButton = new QPushButton(QStringLiteral("轉 EXCEL "), this);
    m_textButton = new QPushButton(QStringLiteral("轉 TXT"), this);
    m_closeButton = new QPushButton(QStringLiteral("關閉"), this);

    // P05 and P06 start with empty pick lists that reloadPickLists fills for the current row; P00
    // and P08 are loaded and stored but not shown.
    showList({qui::GridColumn(QStringLiteral("P01"), QStringLiteral("數量"), 50),
              qui::GridColumn(QStringLiteral("P02"), QStringLiteral("編號"), 110),
              qui::GridColumn(QStringLiteral("P03"), QStringLiteral("名稱"), 180),
              qui::GridColumn(QStringLiteral("P04"), QStringLiteral("定價"), 70),
              qui::GridColumn::picked(QStringLiteral("P05"), QStringLiteral("顏色"), 70, {}),
              qui::GridColumn::picked(QStringLiteral("P06"), QStringLiteral("尺寸"), 70, {}),
              qui::GridColumn(QStringLiteral("P07"), QStringLiteral("特價"), 70)});

    // Row 0 holds the blank and per-product counts; row 1 holds the format box spanning columns 1
    // to 5.
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("前面留空白"), this), 0, 0);
    top->addWidget(m_blankEdit, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("張"), this), 0, 2);
    top->addWidget(new QLabel(QStringLiteral("每種各"), this), 0, 3);
    top->addWidget(m_eachEdit, 0, 4);
    top->addWidget(new QLabel(QStringLiteral("張"), this), 0, 5);
    top->addWidget(new QLabel(QStringLiteral("格式"), this), 1, 0);
    top->addWidget(m_formatBox, 1, 1, 1, 5);
    arrange(top, {m_pickButton, m_deleteButton, m_printButton, m_spreadsheetButton, m_textButton, m_closeButton});

    connect(m_pickButton, &QPushButton::clicked, this, [this] { pickProducts(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { printLabels(); });
    connect(m_spreadsheetButton, &QPushButton::clicked, this, [this] { exportSpreadsheet(); });
    connect(m_textButton, &QPushButton::clicked, this, [this] { exportText(); });

    // Rows of this login that another window left (not handed for labels)
    // are dropped; handed rows ("O") are kept.
    if (!db().exec(QStringLiteral("delete from ptemp where comp = ? and account = ? and login_host = ? "
                                  "and (P00 is null or P00 <> 'O')"),
                   quelt::loginOwnerValues()))
        qui::showDataError(db().lastError());
    // The hooks are set after loadList, so the posts made while loading do not call storeList.
    loadList();
    m_list.afterPost = [this](qdb::Dataset &) { storeList(); };
    m_list.afterDelete = [this](qdb::Dataset &) { storeList(); };
    m_list.afterScroll = [this](qdb::Dataset &) { reloadPickLists(); };
    // loadList's first() runs before afterScroll is set, so the pick lists are filled here once
    // for the first row.
    reloadPickLists();
}

ProductLabelDialog::~ProductLabelDialog() = default;

bool ProductLabelDialog::loadList()
{
    bool ok = false;
    // The ok flag tells a failed query apart from a login that has no rows.
    const auto rows = db().rows(QStringLiteral("select P00, P01, P02, P03, P04, P05, P06, P07, P08 from ptemp "
                                               "where comp = ? and account = ? and login_host = ? order by qrowid"),
                                quelt::loginOwnerValues(), &ok);
    if (!ok) {
        qui::showDataError(db().lastError());
        return false;
    }
    appendRows([&] {
        for (const QVariantList &row : rows) {
            m_list.append();
            // listFields().at(i) must name the field for select column i, for i from 0 to 8; every
            // value is stored as a string.
            for (int i = 0; i < 9; ++i)
                m_list.fieldByName(listFields().at(i)).setValue(row.value(i).toString());
            m_list.post();
        }
    });
    m_list.first();
    return true;
}

void ProductLabelDialog::reloadPickLists()
{
    QStringList colours, sizes;
    // With an empty list both pick lists end up empty.
    if (!m_list.isEmpty()) {
        // Colours come from item_type1 and sizes from item_type2, for the current row's product
        // number in main_comp.
        const QString number = m_list.fieldByName(QStringLiteral("P02")).asString();
        for (const auto &row :
             db().rows(QStringLiteral("select item_type from item_type1 where comp = ? and item_no = ? "
                                      "order by qrowid"),
                       {main_comp, number}))
            colours << row.value(0).toString();
        for (const auto &row :
             db().rows(QStringLiteral("select item_type from item_type2 where comp = ? and item_no = ? "
                                      "order by qrowid"),
                       {main_comp, number}))
            sizes << row.value(0).toString();
    }
    // Columns 4 and 5 are P05 and P06 in the order given to showList.
    m_grid->column(4).pickList = colours;
    m_grid->column(5).pickList = sizes;
}

void ProductLabelDialog::addProducts(const QList<PickedProduct> &products)
{
    appendRows([&] {
        for (const PickedProduct &p : products) {
            m_list.append();
            auto set = [this](const char *field, const QString &value) {
                m_list.fieldByName(QLatin1String(field)).setValue(value);
            };
            set("P00", QStringLiteral("O"));
            set("P01", m_eachEdit->text());
            set("P02", p.number);
            set("P03", p.name);
            set("P04", quelt::fmtText(main_price_fmt, p.listPrice));
            set("P07", quelt::fmtText(main_price_fmt, p.specialPrice));
            set("P08", p.unit);
            m_list.post();
        }
    });
    // The list is stored once after the whole batch, and the cursor returns to the first row.
    storeList();
    m_list.first();
}

void ProductLabelDialog::pickProducts()
{
    const QList<PickedProduct> picked = ProductBrowser::pickMany(this);
    // Cancelling or picking nothing leaves the list unchanged.
    if (!picked.isEmpty())
        addProducts(picked);
}

bool ProductLabelDialog::buildLabels()
{
    // The blank count goes in as typed; a count below zero is refused rather than read as 0.
    return writeLabels(m_blankEdit->text(), quelt::labels::BelowZero::Refused);
}

void ProductLabelDialog::printLabels()
{
    // The preview opens only after the labels were written and the layout attached.
    if (prepareReport())
        previewLabels(QStringLiteral("產品編號"));
}

bool ProductLabelDialog::prepareReport()
{
    if (!buildLabels())
        return false;
    // The layout follows the format box's current text at the moment of printing.
    attachLabels(layoutOf(m_formatBox->currentText()));
    return true;
}

QList<QStringList> ProductLabelDialog::exportRows() const
{
    QList<QStringList> rows;
    // Records are numbered from 1. Each export row is count, number, name, list price, special
    // price, unit, colour, size, so colour and size move to the end.
    for (int r = 1; r <= m_list.recordCount(); ++r) {
        QStringList row;
        for (const char *f : {"P01", "P02", "P03", "P04", "P07", "P08", "P05", "P06"})
            row << m_list.valueAt(r, QLatin1String(f)).toString();
        rows << row;
    }
    return rows;
}

void ProductLabelDialog::exportSpreadsheet()
{
    // A pending edit is posted first, so the export sees what is on screen.
    if (m_list.isEditing())
        m_list.post();
    if (m_list.isEmpty()) {
        qui::messageBox(QStringLiteral("沒有資料!"), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return;
    }
    const QList<QStringList> rows = exportRows();
    quelt::exportOutputFile(quelt::exportFilePathFor(QStringLiteral("產品標籤列印"), QStringLiteral("xlsx")),
                            [&rows](const QString &part) {
                                qoffice::XlsxWriter writer(part);
                                bool ok = writer.open() && writer.addSheet(QStringLiteral("Sheet1"));
                                if (ok) {
                                    writer.setTextColumns(2, 3); // product numbers and names stay text
                                    for (int r = 0; r < rows.size(); ++r)
                                        for (int c = 0; c < rows.at(r).size(); ++c)
                                            writer.writeValue(r + 1, c + 1, rows.at(r).at(c));
                                    ok = writer.close();
                                }
                                return ok ? quelt::Result() : quelt::Result::refused(writer.error());
                            });
}

void ProductLabelDialog::exportText()
{
    if (m_list.isEditing())
        m_list.post();
    if (m_list.isEmpty()) {
        qui::messageBox(QStringLiteral("沒有資料!"), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return;
    }
    QString text;
    // Each field is followed by a comma, the last one too, and each row ends with CRLF. Example: a
    // row gives "2,A01,Cup,120,99,pcs,Red,M," and then CRLF.
    for (const QStringList &row : exportRows()) {
        for (const QString &field : row)
            text += field + u',';
        text += QStringLiteral("\r\n");
    }
    quelt::ExportNotice notice;
    notice.sayDone = false;
    quelt::exportOutputFile(
        quelt::outputFilePath(QStringLiteral("lable.txt")),
        [&text](const QString &part) {
            QFile file(part);
            const bool ok =
                file.open(QIODevice::WriteOnly) && file.write(qoffice::encodeText(text, qoffice::Encoding::Big5)) >= 0;
            return ok ? quelt::Result() : quelt::Result::refused(QStringLiteral("檔案無法寫入: ") + part);
        },
        notice);
}

void ProductLabelDialog::openDesigner()
{
    // The designer opens the layout of the format selected at that moment.
    designLayout(layoutOf(m_formatBox->currentText()));
}
