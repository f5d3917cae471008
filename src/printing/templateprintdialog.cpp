/*
 * Fills a chosen .xlsx template with one stock document of the chosen kind. The constructor builds
 * a row edit and a column edit for each caption of kHeader and kLine, keyed by caption in two
 * maps. fillTemplate reads the positions back by the same captions. It picks the first matching
 * document, takes its lines with a positive quantity, and checks every position and the lines per
 * page. It then copies the 50-row page block for each extra page, writes header fields and totals
 * on every page and spreads the lines across pages. Finally it saves under the document number and
 * opens the file. browseNumber and the number edit together set the number range used for the
 * search.
 */
#include "printing/templateprintdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/linenumberorder.h"
#include "lookups/documentsearchdialog.h"
#include "shell/outputfile.h"
#include "platform/office/xlsxtemplate.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(TemplatePrintDialog, "excelrep");

namespace {

// Rows and columns are 1-based cell coordinates: fillTemplate rejects values below 1.
struct Position {
    const char *caption;
    const char *column; // stock_m or stock_item column written there
    int row, col;
};

const Position kHeader[] = {{"訂單編號", "stock_no", 3, 3},   {"訂單日期", "stock_date", 3, 7},
                            {"客戶名稱", "stock_name", 4, 3}, {"連絡地址", "stock_add", 5, 3},
                            {"電話", "stock_tel1", 6, 3},     {"傳真", "stock_fax", 6, 7},
                            {"聯絡人", "stock_att", 7, 3},    {"電子郵件", "stock_mail", 10, 3}};
// The defaults put the first line on row 12, with the price in column 7. The amount is written to
// column 8, the column right of the price.
const Position kLine[] = {{"產品編號", "item_no", 12, 2},
                          {"產品名稱", "item_name", 12, 3},
                          {"產品數量", "item_q", 12, 6},
                          {"產品單價", "item_p0", 12, 7}};

// Page p (0-based) starts at row 50·p + 1, so page 1 begins at row 51.
constexpr int kPageRows = 50; // the template block A1:G50
constexpr int kPageColumns = 7;

// Doubles get 15 significant digits, so a stored 0.1 is written as "0.1". Other types use
// toString.
QString fieldText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

TemplatePrintDialog::TemplatePrintDialog(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("EXCEL 套印"));
    auto *grid = new QGridLayout;
    int r = 0;
    // Captions are the map keys and must be unique across both tables, since fillTemplate finds
    // each edit by the same caption text.
    auto addPosition = [&](const Position &p) {
        const QString caption = QString::fromUtf8(p.caption);
        auto *row = new QLineEdit(QString::number(p.row), this);
        auto *col = new QLineEdit(QString::number(p.col), this);
        m_rowEdits.insert(caption, row);
        m_columnEdits.insert(caption, col);
        grid->addWidget(new QLabel(caption, this), r, 0);
        grid->addWidget(row, r, 1);
        grid->addWidget(col, r, 2);
        ++r;
    };
    for (const Position &p : kHeader)
        addPosition(p);
    for (const Position &p : kLine)
        addPosition(p);
    // The default is 17 product lines per page.
    m_linesEdit = new QLineEdit(QStringLiteral("17"), this);
    grid->addWidget(new QLabel(QStringLiteral("產品行數"), this), r, 0);
    grid->addWidget(m_linesEdit, r++, 1);

    m_kindBox = new QComboBox(this);
    m_kindBox->addItems({QString(), QStringLiteral("報價"), QStringLiteral("訂購"), QStringLiteral("採購")});
    m_numberEdit = new QLineEdit(this);
    m_templateEdit = new QLineEdit(this);
    auto *numberBrowse = new QPushButton(QStringLiteral("瀏覽"), this);
    auto *templateBrowse = new QPushButton(QStringLiteral("瀏覽"), this);
    m_fillButton = new QPushButton(QStringLiteral("列印至EXCEL"), this);
    grid->addWidget(new QLabel(QStringLiteral("單別"), this), r, 0);
    grid->addWidget(m_kindBox, r++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("單號"), this), r, 0);
    grid->addWidget(m_numberEdit, r, 1);
    grid->addWidget(numberBrowse, r++, 2);
    grid->addWidget(new QLabel(QStringLiteral("選取檔案"), this), r, 0);
    grid->addWidget(m_templateEdit, r, 1);
    grid->addWidget(templateBrowse, r++, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_fillButton);
    connect(numberBrowse, &QPushButton::clicked, this, [this] { browseNumber(); });
    connect(templateBrowse, &QPushButton::clicked, this, [this] { browseTemplate(); });
    connect(m_fillButton, &QPushButton::clicked, this, [this] { fillTemplate(); });
    // Typing a number drops the search's upper bound, so the query becomes "this number or later".
    connect(m_numberEdit, &QLineEdit::textEdited, this, [this] { m_numberTo.clear(); });
}

TemplatePrintDialog::~TemplatePrintDialog() = default;

void TemplatePrintDialog::browseTemplate()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), QDir(main_app_path).filePath(QStringLiteral("doc")), QStringLiteral("xlsx (*.xlsx)"));
    if (!path.isEmpty())
        m_templateEdit->setText(path);
}

// Writes the shared `main_stock_type` before searching. A pick sets both the lower bound in the
// edit and the upper bound to the same number, which selects exactly that document.
void TemplatePrintDialog::browseNumber()
{
    main_stock_type = m_kindBox->currentText();
    const DocumentSearch found = DocumentSearchDialog::run(this, main_stock_type);
    if (found.picked) {
        m_numberEdit->setText(found.number);
        m_numberTo = found.number;
    }
}

QString TemplatePrintDialog::fillTemplate()
{
    // Every failure path returns through here with the same message and an empty path.
    auto fail = [] {
        qui::showMessage(QStringLiteral("檔案開啟失敗"));
        return QString();
    };
    qdb::Connection &db = Connections::instance()->main;
    const QString kind = m_kindBox->currentText();
    QString sql = QStringLiteral("select * from stock_m where stock_type = ? and comp = ?");
    QVariantList params{kind, main_comp};
    // With both bounds equal, only that document matches. With just a lower bound, the first
    // number at or above it is used; with neither, the first document of the kind. Only the first
    // row of the result is printed.
    if (!m_numberEdit->text().isEmpty()) {
        sql += QStringLiteral(" and stock_no >= ?");
        params << m_numberEdit->text();
    }
    if (!m_numberTo.isEmpty()) {
        sql += QStringLiteral(" and stock_no <= ?");
        params << m_numberTo;
    }
    sql += QStringLiteral(" order by stock_no");
    qdb::Dataset header(&db);
    header.setSql(sql);
    header.setParams(params);
    if (!header.open() || header.isEmpty())
        return fail();
    const QString number = header.fieldByName(QStringLiteral("stock_no")).asString();
    const auto lines =
        db.rows(QStringLiteral("select item_no, item_name, item_q, item_p0, item_s from stock_item where "
                               "stock_no = ? and stock_type = ? and comp = ? and item_q > 0 "
                               "order by ")
                    + quelt::lineNumberOrder(),
                {number, kind, main_comp});

    // Both texts are trimmed and must be whole numbers above zero: " 3 " passes, while "0" and "a"
    // fail.
    auto position = [this](const QString &caption, int *row, int *col) {
        bool rowOk = false, colOk = false;
        *row = m_rowEdits.value(caption)->text().trimmed().toInt(&rowOk);
        *col = m_columnEdits.value(caption)->text().trimmed().toInt(&colOk);
        return rowOk && colOk && *row > 0 && *col > 0;
    };
    bool ok = false;
    const int perPage = m_linesEdit->text().trimmed().toInt(&ok);
    if (!ok || perPage <= 0)
        return fail();
    // The sizes 8 and 4 match the entry counts of kHeader and kLine.
    int headerRows[8], headerCols[8], lineRows[4], lineCols[4];
    for (int i = 0; i < 8; ++i)
        if (!position(QString::fromUtf8(kHeader[i].caption), &headerRows[i], &headerCols[i]))
            return fail();
    for (int i = 0; i < 4; ++i)
        if (!position(QString::fromUtf8(kLine[i].caption), &lineRows[i], &lineCols[i]))
            return fail();

    qoffice::XlsxTemplate sheet;
    if (!sheet.open(m_templateEdit->text(), QStringLiteral("sheet1")).ok)
        return fail();
    // Integer division plus one: 16 lines at 17 per page give 1 page, 17 lines give 2 pages with
    // an empty line area on the second, and no lines give 1 page.
    const int pages = int(lines.size()) / perPage + 1;
    // Copies rows 1–50, columns 1–7, to start at rows 51, 101 and so on. The header cells of each
    // copy are filled below.
    for (int p = 1; p < pages; ++p)
        sheet.copyRows(1, kPageRows, kPageRows * p + 1, kPageColumns);
    // Totals sit below the lines, in the column right of the price.
    const int totalRow = perPage + lineRows[2];
    const int totalCol = lineCols[3] + 1;
    for (int p = 0; p < pages; ++p) {
        const int shift = kPageRows * p;
        for (int i = 0; i < 8; ++i)
            sheet.setValue(headerRows[i] + shift, headerCols[i],
                           fieldText(header.fieldByName(QString::fromUtf8(kHeader[i].column)).value()));
        sheet.setValue(totalRow + shift, totalCol, fieldText(header.fieldByName(QStringLiteral("stock_sum")).value()));
        sheet.setValue(totalRow + 1 + shift, totalCol,
                       fieldText(header.fieldByName(QStringLiteral("stock_text")).value()));
        sheet.setValue(totalRow + 2 + shift, totalCol,
                       fieldText(header.fieldByName(QStringLiteral("stock_total")).value()));
    }
    for (int n = 0; n < int(lines.size()); ++n) {
        const QVariantList &line = lines.at(size_t(n));
        // Line n goes to page n / perPage at offset n % perPage. At 17 per page, n = 20 gives 50 +
        // 3, so the default product row 12 becomes row 65.
        const int shift = kPageRows * (n / perPage) + n % perPage;
        sheet.setText(lineRows[0] + shift, lineCols[0], line.value(0).toString()); // keeps leading zeros
        sheet.setValue(lineRows[1] + shift, lineCols[1], line.value(1).toString());
        sheet.setValue(lineRows[2] + shift, lineCols[2], fieldText(line.value(2)));
        sheet.setValue(lineRows[3] + shift, lineCols[3], fieldText(line.value(3)));
        // The column right of the price takes the line amount.
        sheet.setValue(lineRows[3] + shift, lineCols[3] + 1, fieldText(line.value(4)));
    }
    // The file is named after the printed document's number. A refused save is turned into a
    // Result and ends in the same failure message.
    QString output = quelt::outputFilePath(number + QStringLiteral(".xlsx"));
    const quelt::Result saved = quelt::writeOutputFile(output, [&sheet](const QString &part) {
        const qoffice::Result written = sheet.save(part);
        return written.ok ? quelt::Result() : quelt::Result::refused(written.error);
    });
    if (!saved)
        return fail();
    // The file is opened only after a successful save, and its path is returned.
    quelt::sysToolHooks().openDocument(output);
    return output;
}
