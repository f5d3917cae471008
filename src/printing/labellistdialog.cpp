/*
 * Base for the label dialogs: an in-memory dataset of fields P00 to P08 shown in a grid, a title
 * label coloured from `main_label_color`, and a report. A subclass creates its format box and
 * buttons, calls `showList`, then `arrange`, which needs `m_grid`, `m_deleteButton` and
 * `m_closeButton` to exist already. `storeList` replaces this login's `ptemp` rows in one
 * transaction. Printing runs `writeLabels`, `attachLabels`, then `previewLabels`.
 */
#include "printing/labellistdialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/loginowner.h"
#include "shell/titleclick.h"
#include "platform/report/datasource.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

// Red is the low byte and blue the high one: 0x0000FF gives (255, 0, 0).
QColor colourOf(unsigned bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

// The order matches the P00 to P08 columns of the insert in `storeList`.
const QStringList &LabelListDialog::listFields()
{
    static const QStringList fields{QStringLiteral("P00"), QStringLiteral("P01"), QStringLiteral("P02"),
                                    QStringLiteral("P03"), QStringLiteral("P04"), QStringLiteral("P05"),
                                    QStringLiteral("P06"), QStringLiteral("P07"), QStringLiteral("P08")};
    return fields;
}

LabelListDialog::LabelListDialog(QWidget *owner, const QString &title) : QDialog(owner)
{
    setWindowTitle(title);
    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setAutoFillBackground(true);
    QPalette pal = m_titleLabel->palette();
    pal.setColor(QPalette::Window, colourOf(main_label_color));
    m_titleLabel->setPalette(pal);
    quelt::runOnTitleClick(m_titleLabel, [this] { openDesigner(); });

    // Every field is a 50-character string; the dataset is created only after all of them are
    // defined.
    for (const QString &f : listFields())
        m_list.defineField(f, qdb::FieldType::String, 50);
    m_list.createDataset();
    m_list.setName(QStringLiteral("ptemp"));
}

LabelListDialog::~LabelListDialog() = default;

QStringList LabelListDialog::formatNames(std::span<const Format> formats)
{
    QStringList out;
    for (const Format &f : formats)
        out << QString::fromUtf8(f.name);
    return out;
}

// Exact name match. An unknown format gives an empty string, which `attachLabels` and
// `designLayout` treat as no layout.
QString LabelListDialog::layoutIn(std::span<const Format> formats, const QString &format)
{
    for (const Format &f : formats)
        if (format == QString::fromUtf8(f.name))
            return QString::fromUtf8(f.layout);
    return {};
}

QString LabelListDialog::layoutPath(const QString &layout)
{
    return QDir(main_app_path).filePath(layout);
}

QComboBox *LabelListDialog::newFormatBox(const QStringList &names)
{
    auto *box = new QComboBox(this);
    box->setEditable(true);
    box->addItems(names);
    return box;
}

// `arrange` adds `m_grid` to the layout, so this must run before it.
void LabelListDialog::showList(std::vector<qui::GridColumn> columns)
{
    m_grid = new qui::DBGrid(this);
    m_grid->setDataset(&m_list);
    m_grid->setColumns(std::move(columns));
}

// The layout is installed on the dialog itself. The delete and close buttons must be created
// before this call, since it connects them.
void LabelListDialog::arrange(QLayout *top, const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *b : buttons)
        row->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(row);
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteRow(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { reject(); });
}

// Does nothing on an empty list.
void LabelListDialog::deleteRow()
{
    if (!m_list.isEmpty())
        m_list.remove();
}

// An edit in progress is posted before closing, so it is not left pending.
void LabelListDialog::done(int result)
{
    if (m_list.isEditing())
        m_list.post();
    QDialog::done(result);
}

// The hook is moved out and cleared, so rows appended by `append` do not trigger it, then
// restored.
void LabelListDialog::appendRows(const std::function<void()> &append)
{
    const auto post = std::move(m_list.afterPost);
    m_list.afterPost = nullptr;
    append();
    m_list.afterPost = post;
}

// The list is written whole on every change: it is short, and the table
// then always holds exactly what the grid shows, for this login only.
bool LabelListDialog::storeList()
{
    qdb::Connection &conn = Connections::instance()->main;
    qdb::Transaction transaction(conn);
    bool ok = conn.exec(QStringLiteral("delete from ptemp where comp = ? and account = ? and login_host = ?"),
                        quelt::loginOwnerValues());
    // Rows are 1-based. The loop stops at the first failed statement, and the commit is then
    // skipped.
    for (int r = 1; ok && r <= m_list.recordCount(); ++r) {
        QVariantList values = quelt::loginOwnerValues();
        for (const QString &f : listFields())
            values << m_list.valueAt(r, f).toString();
        ok = conn.exec(QStringLiteral("insert into ptemp (comp, account, login_host, P00, P01, P02, P03, P04, P05, "
                                      "P06, P07, P08) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values);
    }
    if (!ok || !transaction.commit()) {
        qui::showDataError(conn.lastError());
        return false;
    }
    return true;
}

// A pending edit is posted first so the row being edited is included. P01 is each row's count and
// P02 to P06 its texts; P00, P07 and P08 are not passed on.
bool LabelListDialog::writeLabels(const QString &blanks, quelt::labels::BelowZero belowZero)
{
    if (m_list.isEditing())
        m_list.post();
    QList<quelt::labels::ListedRow> rows;
    for (int r = 1; r <= m_list.recordCount(); ++r) {
        quelt::labels::ListedRow row{m_list.valueAt(r, QStringLiteral("P01")).toString(), {}};
        for (const char *f : {"P02", "P03", "P04", "P05", "P06"})
            row.texts << m_list.valueAt(r, QLatin1String(f)).toString();
        rows << row;
    }
    const quelt::Result written = quelt::labels::writeLabels(Connections::instance()->main, blanks, rows, belowZero);
    if (!written)
        qui::showDataError(written.message());
    return written.ok();
}

void LabelListDialog::attachLabels(const QString &layout)
{
    if (!layout.isEmpty())
        m_report.loadLayout(layoutPath(layout));
    // Sources are cleared first, so repeated prints leave only `frDBDataSet1`.
    m_report.clearSources();
    m_report.addSource(QStringLiteral("frDBDataSet1"), quelt::labels::labelSource(Connections::instance()->main));
}

// If `prepare` fails, the barcode check is skipped and the preview still opens.
void LabelListDialog::previewLabels(const QString &numberWord)
{
    // Codes the format's symbology cannot take print as text: say which
    // before the sheet is printed.
    if (m_report.prepare()) {
        const QStringList unencoded = m_report.document().unencodedBarcodes();
        if (!unencoded.isEmpty()
            && qui::messageBox(QStringLiteral("下列%1無法以「%2」的條碼列印，將印成文字：\n%3\n\n是否繼續列印?")
                                   .arg(numberWord, m_formatBox->currentText(), unencoded.join(QStringLiteral("、"))),
                               QStringLiteral("列印確認"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes)
                   != QMessageBox::Yes)
            return;
    }
    m_report.showPreview(this);
}

void LabelListDialog::designLayout(const QString &layout)
{
    if (!layout.isEmpty())
        qrep::openDesigner(layoutPath(layout), this);
}
