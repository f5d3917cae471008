/*
 * Prints one stock document as a sheet with one row per product and colour, and the quantities of
 * up to seven sizes side by side. The constructor takes the kind and number from `main_stock_type`
 * and `main_stock_no`, opens the document and company datasets, and fills the size headings from
 * the document's own sizes. Preview and print both go through prepareReport. It sets the
 * letterhead flag, has buildRows rewrite this login's `ptemp1` in one transaction, loads the
 * layout for the kind and paper, reads `ptemp1` back as fields P00–P16, and registers the three
 * sources and the variable handler. buildRows reads the heading edits when it runs, so headings
 * typed over before printing decide which field each size lands in.
 */
#include "printing/sizesheetdialog.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMap>
#include <QMessageBox>
#include <QVBoxLayout>

#include <cmath>

#include "common/globals.h"
#include "common/numfmt.h"
#include "common/loginowner.h"
#include "common/printoutput.h"
#include "shell/titleclick.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(SizeSheetDialog, "stocksrep");

namespace {

// Every query in this file goes through the main connection returned here.
qdb::Connection &db()
{
    return Connections::instance()->main;
}

// Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
qint64 roundedQuantity(double q)
{
    return qint64(std::nearbyint(q));
}

// Fifteen significant digits in 'g' form drop trailing zeros: 12.50 gives "12.5" and 1e20 gives
// "1e+20".
QString plainNumber(const QVariant &v)
{
    return QString::number(v.toDouble(), 'g', 15);
}

} // namespace

SizeSheetDialog::SizeSheetDialog(QWidget *owner) : QDialog(owner), m_kind(main_stock_type), m_number(main_stock_no)
{
    setWindowTitle(QStringLiteral("單據列印"));
    m_title = m_kind + QStringLiteral("單");
    m_titleLabel = new QLabel(m_title, this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    quelt::runOnTitleClick(m_titleLabel, [this] { openDesigner(); });

    auto *sizes = new QGridLayout;
    sizes->addWidget(new QLabel(QStringLiteral("指定尺寸"), this), 0, 0);
    for (int i = 0; i < SizeColumns; ++i) {
        auto *edit = new QLineEdit(this);
        m_sizeEdits << edit;
        sizes->addWidget(edit, 0, i + 1);
    }
    m_paperLabel = new QLabel(QStringLiteral("紙張格式"), this);
    m_paperBox = new QComboBox(this);
    m_paperBox->setEditable(true);
    m_paperBox->addItems({QStringLiteral("半張"), QStringLiteral("全頁")});
    sizes->addWidget(m_paperLabel, 1, 0);
    sizes->addWidget(m_paperBox, 1, 1, 1, 3);
    m_previewButton = new QPushButton(QStringLiteral("預覽"), this);
    m_printButton = new QPushButton(QStringLiteral("列印"), this);
    m_closeButton = new QPushButton(QStringLiteral("關閉"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_previewButton, m_printButton, m_closeButton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addLayout(sizes);
    layout->addLayout(buttons);
    connect(m_previewButton, &QPushButton::clicked, this, [this] { preview(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { reject(); });

    // The paper choice is hidden for the order kinds because chooseLayout returns the order layout
    // for them without reading the paper box.
    m_paperLabel->setVisible(!isOrderKind());
    m_paperBox->setVisible(!isOrderKind());

    m_document.setConnection(&db());
    m_document.setName(QStringLiteral("frDBDataSet1"));
    m_document.setSql(QStringLiteral("select * from stock_m where stock_type = ? and comp = ? and stock_no = ? "
                                     "order by stock_no desc"));
    m_document.setParams({m_kind, main_comp, m_number});
    m_company.setConnection(&db());
    m_company.setName(QStringLiteral("frDBDataSet3"));
    m_company.setSql(QStringLiteral("select * from company where comp_name = ?"));
    m_company.setParams({main_comp});
    // The document's error is shown in preference to the company's. The dialog is still built when
    // either dataset fails to open.
    if (!m_document.open() || !m_company.open())
        qui::showDataError(m_document.lastError().isEmpty() ? m_company.lastError() : m_document.lastError());

    // The document's sizes in text order; the no-size group (null or empty)
    // has the empty name and comes first on both engines.
    bool ok = false;
    // Both a null and an empty `item_sp1` become the empty string through toString, so the
    // contains check merges them into one name even though the SQL returned two distinct rows.
    QStringList names;
    for (const auto &row : db().rows(QStringLiteral("select distinct item_sp1 from stock_item where comp = ? and "
                                                    "stock_type = ? and stock_no = ?"),
                                     {main_comp, m_kind, m_number}, &ok)) {
        const QString name = row.value(0).toString();
        if (!names.contains(name))
            names << name;
    }
    // QString ordering compares code units, so the empty name sorts first. Only the first seven
    // names get an edit. Lines with later sizes still add to the totals in buildRows, but to no
    // size field.
    std::sort(names.begin(), names.end());
    for (int i = 0; i < SizeColumns && i < names.size(); ++i) {
        m_sizeEdits.at(i)->setText(names.at(i));
        // Because the empty name sorts first, this index is 0 whenever the document has lines
        // without a size. It stays -1 otherwise.
        if (names.at(i).isEmpty())
            m_noSizeField = i;
    }
    // The number was already copied into m_number and used by every query above, so clearing the
    // shared value here leaves this dialog unaffected. done() clears it again on close.
    main_stock_no.clear();
}

SizeSheetDialog::~SizeSheetDialog() = default;

bool SizeSheetDialog::isOrderKind() const
{
    return m_kind == QStringLiteral("報價") || m_kind == QStringLiteral("訂購") || m_kind == QStringLiteral("採購")
           || m_kind == QStringLiteral("詢價");
}

QString SizeSheetDialog::chooseLayout() const
{
    if (isOrderKind())
        return QStringLiteral("rep/order-D1.frf");
    if (m_paperBox->currentText() == QStringLiteral("半張"))
        return QStringLiteral("rep/stock-D1.frf");
    if (m_paperBox->currentText() == QStringLiteral("全頁"))
        return QStringLiteral("rep/stock-D2.frf");
    return {};
}

// The SQL orders by product, then colour, then `qrowid`. Consecutive lines with the same pair
// therefore merge into one Row. Text fields take the last merged line's values, while sizes, total
// and amount add up.
bool SizeSheetDialog::buildRows()
{
    bool ok = false;
    // Lines by product and colour; a null colour is the empty colour.
    const auto lines = db().rows(
        QStringLiteral("select item_no, coalesce(item_sp, ''), coalesce(item_sp1, ''), item_q, item_p, item_s, "
                       "item_name, item_p0, item_ps, item_ms from stock_item where comp = ? and stock_type = ? and "
                       "stock_no = ? order by item_no, coalesce(item_sp, ''), qrowid"),
        {main_comp, m_kind, m_number}, &ok);
    if (!ok) {
        qui::showDataError(db().lastError());
        return false;
    }
    struct Row {
        QString number, colour, price, name, listPrice, unit, allowance;
        qint64 sizes[SizeColumns] = {};
        qint64 total = 0;
        double amount = 0; // double: single precision lost cents on large sums
    };
    QList<Row> rows;
    // Reset so that a second preview or print does not add onto the previous total.
    m_total = 0;
    // The headings are read now rather than at construction, so headings edited in the dialog take
    // effect here.
    QStringList headings;
    for (QLineEdit *edit : m_sizeEdits)
        headings << edit->text();
    for (const QVariantList &line : lines) {
        const QString number = line.value(0).toString(), colour = line.value(1).toString();
        // Grouping only compares with the previous row, which is why the SQL order is needed. A
        // product whose colours interleave would otherwise split into several rows.
        if (rows.isEmpty() || rows.last().number != number || rows.last().colour != colour) {
            rows.append(Row());
            rows.last().number = number;
            rows.last().colour = colour;
        }
        Row &row = rows.last();
        const QString size = line.value(2).toString();
        // Each line is rounded before summing, so two lines of 0.5 give 0 + 0 = 0 rather than 1.
        const qint64 q = roundedQuantity(line.value(3).toDouble());
        // A sized line is added to every field whose heading equals its size, so typing the same
        // size into two edits counts it twice. When the no-size field's heading has been typed
        // over, or there was no such group, no-size quantities reach only the totals.
        for (int k = 0; k < SizeColumns; ++k) {
            // A line without a size counts only in the field of the no-size group.
            if (size.isEmpty() ? (k == m_noSizeField && headings.at(k).isEmpty()) : headings.at(k) == size)
                row.sizes[k] += q;
        }
        m_total += q;
        row.total += q;
        row.price = plainNumber(line.value(4));
        row.name = line.value(6).toString();
        row.listPrice = plainNumber(line.value(7));
        row.unit = line.value(8).toString();
        row.allowance = plainNumber(line.value(9));
        row.amount += line.value(5).toDouble();
    }
    qdb::Connection &conn = db();
    // A single transaction covers the delete and all inserts. `ok` carries the first failure,
    // which stops further inserts and skips the commit.
    qdb::Transaction transaction(conn);
    ok = conn.exec(QStringLiteral("delete from ptemp1 where comp = ? and account = ? and login_host = ?"),
                   quelt::loginOwnerValues());
    for (const Row &row : rows) {
        if (!ok)
            break;
        // After the three login values, the order is: P00 number, P01–P07 sizes, P08 price, P09
        // amount formatted with `main_amt_fmt`, P10 name, P11 total, P12 list price, P13 colour,
        // P14 unit, P15 allowance, and P16 empty. That makes 17 values for the 17 P columns.
        QVariantList values = quelt::loginOwnerValues();
        values << row.number;
        for (qint64 s : row.sizes)
            values << QString::number(s);
        values << row.price << quelt::fmtText(main_amt_fmt, row.amount) << row.name << QString::number(row.total)
               << row.listPrice << row.colour << row.unit << row.allowance << QString();
        ok = conn.exec(QStringLiteral("insert into ptemp1 (comp, account, login_host, P00, P01, P02, P03, P04, P05, "
                                      "P06, P07, P08, P09, P10, P11, P12, P13, P14, P15, P16) values (?, ?, ?, ?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values);
    }
    if (!ok || !transaction.commit()) {
        qui::showDataError(conn.lastError());
        return false;
    }
    return true;
}

// Names are lowercased first, so "Title" and "TITLE" both match. Names that are not handled return
// an invalid QVariant.
QVariant SizeSheetDialog::reportValue(const QString &name) const
{
    const QString n = name.toLower();
    if (n == QLatin1String("pichead"))
        return m_letterhead;
    if (n == QLatin1String("title"))
        return m_title;
    if (const QVariant mask = quelt::numberMaskValue(n); mask.isValid())
        return mask;
    if (n == QLatin1String("q_sum"))
        return m_total;
    // Only p01 to p07 match. They map 1-based onto the heading edits, so "P03" returns the third
    // edit's text. p00 and p08 fall through.
    if (n.size() == 3 && n.startsWith(QLatin1String("p0")) && n.at(2) >= u'1' && n.at(2) <= u'7')
        return m_sizeEdits.at(n.at(2).digitValue() - 1)->text();
    return {};
}

bool SizeSheetDialog::prepareReport()
{
    // Checked on every preview or print, so the flag is "1" as soon as `<comp>.1.jpg` exists in
    // the application folder.
    m_letterhead = QFile::exists(QDir(main_app_path).filePath(main_comp + QStringLiteral(".1.jpg")))
                       ? QStringLiteral("1")
                       : QStringLiteral("0");
    if (!buildRows())
        return false;
    const QString layout = chooseLayout();
    // When the paper text is typed in and matches neither choice, the layout is empty. No layout
    // is loaded and the report keeps whatever layout it already had.
    if (!layout.isEmpty() && !m_report.loadLayout(QDir(main_app_path).filePath(layout))) {
        qui::messageBox(m_report.lastError(), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return false;
    }
    QStringList fields;
    // Builds "P00" to "P16", zero-padded to two digits to match the `ptemp1` column names.
    for (int i = 0; i <= 16; ++i)
        fields << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    auto rows = std::make_shared<qrep::TableSource>(fields);
    for (const auto &row : db().rows(QStringLiteral("select P00, P01, P02, P03, P04, P05, P06, P07, P08, P09, P10, "
                                                    "P11, P12, P13, P14, P15, P16 from ptemp1 where comp = ? and "
                                                    "account = ? and login_host = ? order by qrowid"),
                                     quelt::loginOwnerValues()))
        rows->addRow(row);
    // Sources are cleared and re-added on every call, with a table source freshly read from
    // `ptemp1` in insert order.
    m_report.clearSources();
    m_report.addDataset(QStringLiteral("frDBDataSet1"), &m_document);
    m_report.addSource(QStringLiteral("frDBDataSet2"), rows);
    m_report.addDataset(QStringLiteral("frDBDataSet3"), &m_company);
    m_report.setVariableHandler([this](const QString &name) { return reportValue(name); });
    return true;
}

void SizeSheetDialog::preview()
{
    if (prepareReport())
        m_report.showPreview(this);
}

void SizeSheetDialog::print()
{
    if (!prepareReport())
        return;
    // A false return whose error text is empty shows no message.
    if (!m_report.print(this) && !m_report.lastError().isEmpty())
        qui::messageBox(m_report.lastError(), QStringLiteral("資料錯誤"), QMessageBox::Critical);
}

void SizeSheetDialog::openDesigner()
{
    m_report.design(this);
}

// Every way of closing, accept or reject, passes through here. The shared number is cleared before
// the window bar is refreshed.
void SizeSheetDialog::done(int result)
{
    main_stock_no.clear();
    QDialog::done(result);
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}
