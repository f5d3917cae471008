/*
 * Searches the stored documents of one kind for the current company and hands back the number
 * picked. The kind decides the table (indus_m, stock_m2 or stock_m) and which columns are visible.
 * currentFilter gathers the date range, the approval choice and a keyword on the chosen column,
 * and runSearch rebuilds and reopens the query from it. A pick stores the current number in
 * m_outcome and accepts; every other way out clears it.
 */
#include "lookups/documentsearchdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/likepattern.h"
#include "master/searchlist.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

namespace {

// The list's columns; the chooser and the keyword reach the first fifteen.
constexpr int SearchableColumns = 15;

// currentFilter matches the approval box's text against these two words; the box's empty first
// entry sets no approval.
const QString ApprovedWord = QStringLiteral("已覆核");
const QString NotApprovedWord = QStringLiteral("未覆核");

} // namespace

QUELT_REGISTER_WINDOW(DocumentSearchDialog, "shrec");

// Both count kinds are stored in stock_m2 and have no money columns.
bool DocumentSearchDialog::isCountSheet(const QString &kind)
{
    return kind == QStringLiteral("寄賣盤點") || kind == QStringLiteral("託售盤點");
}

QString DocumentSearchDialog::tableOf(const QString &kind)
{
    // The kinds 代工, 託工 and 製令 read indus_m, count sheets read stock_m2, and every other kind reads
    // stock_m.
    if (kind == QStringLiteral("代工") || kind == QStringLiteral("託工") || kind == QStringLiteral("製令"))
        return QStringLiteral("indus_m");
    if (isCountSheet(kind))
        return QStringLiteral("stock_m2");
    return QStringLiteral("stock_m");
}

DocumentSearchDialog::DocumentSearchDialog(QWidget *owner) : DocumentSearchDialog(main_stock_type, owner) {}

DocumentSearchDialog::DocumentSearchDialog(const QString &kind, QWidget *owner)
    : SearchDialog(owner), m_kind(kind), m_documents(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("shrec"));
    setWindowTitle(QStringLiteral("單據"));
    m_documents.setName(QStringLiteral("RECQuery1"));

    m_dates = new DateRangeField(DateRangeField::Rule::EndNotBeforeStart, client());
    m_approvalBox = new QComboBox(client());
    m_approvalBox->setObjectName(QStringLiteral("approvalBox"));
    m_approvalBox->addItems({QString(), ApprovedWord, NotApprovedWord});
    m_columnBox = new QComboBox(client());
    m_columnBox->setObjectName(QStringLiteral("columnBox"));
    m_countEdit = new QLineEdit(client());
    m_countEdit->setObjectName(QStringLiteral("countEdit"));
    m_countEdit->setReadOnly(true);
    m_countEdit->setMaximumWidth(80);
    m_hint = new QLabel(QStringLiteral("選取單據請於單號用滑鼠點兩下即可選取離開"), client());
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("documentList"));

    auto *filters = new QHBoxLayout;
    m_dates->addTo(filters, QStringLiteral("期間從"), client());
    filters->addWidget(new QLabel(QStringLiteral("覆核否"), client()));
    filters->addWidget(m_approvalBox);
    filters->addWidget(m_columnBox);
    filters->addWidget(m_countEdit);
    filters->addStretch(1);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addLayout(filters);
    layout->addWidget(m_hint);
    layout->addWidget(m_list, 1);

    qui::DBGrid *g = grid();
    g->setDataset(&m_documents);
    quelt::pickFrom(g, [this] { pickCurrent(); });
    g->onTitleClick = [this](int column) { sortByTitle(column); };
    setColumnsForKind();

    // A changed approval searches again with the keyword box's text, but not while the constructor
    // is still running (m_opening).
    connect(m_approvalBox, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_opening)
            search(keywordEdit()->text());
    });

    // The month up to today, read at once; the column box is still empty,
    // so the first list has no keyword condition.
    m_dates->setThisMonth();
    runSearch(currentFilter());
    // Only visible columns among the first fifteen can be chosen, named by their base titles, so a
    // sort mark never enters the box.
    for (int i = 0; i < SearchableColumns && i < grid()->gridColumnCount(); ++i) {
        if (grid()->gridColumn(i).visible)
            m_columnBox->addItem(m_baseTitles.value(i));
    }
    m_columnBox->setCurrentIndex(0);
    m_opening = false;
}

void DocumentSearchDialog::setColumnsForKind()
{
    auto column = [](const char *field, const char *title, int width) {
        return qui::GridColumn(QLatin1String(field), QString::fromUtf8(title), width);
    };
    std::vector<qui::GridColumn> columns{
        column("stock_type", "類別", 60),     column("stock_date", "日期", 80),   column("stock_no", "單號", 100),
        column("stock_store", "倉庫", 70),    column("stock_save", "登錄人", 70), column("stock_ip", "對象編號", 80),
        column("stock_name", "名稱", 160),    column("stock_cash", "幣別", 50),   column("stock_cash1", "匯率", 50),
        column("stock_ms", "折讓", 70),       column("stock_sum", "小計", 80),    column("stock_text", "營業稅", 70),
        column("stock_option", "加扣款", 70), column("stock_total", "總計", 80),  column("stock_ivno", "發票號碼", 90),
        column("stock_part", "部門", 70)};
    // Makes exactly the named fields visible and hides every other column.
    auto show = [&columns](std::initializer_list<const char *> fields) {
        for (qui::GridColumn &c : columns) {
            c.visible = false;
            for (const char *f : fields)
                c.visible = c.visible || c.fieldName == QLatin1String(f);
        }
    };
    const QString &k = m_kind;
    auto is = [&k](std::initializer_list<const char *> kinds) {
        for (const char *word : kinds)
            if (k == QString::fromUtf8(word))
                return true;
        return false;
    };
    // Count sheets keep seven columns; the stock kinds show five or six; 製令 drops the warehouse;
    // every other kind shows all columns but the department, and the four order kinds also hide
    // the warehouse.
    if (isCountSheet(k)) {
        // Count sheets have no money columns: only the columns of stock_m2.
        std::erase_if(columns, [](const qui::GridColumn &c) {
            return !QStringList{QStringLiteral("stock_type"),  QStringLiteral("stock_date"), QStringLiteral("stock_no"),
                                QStringLiteral("stock_store"), QStringLiteral("stock_save"), QStringLiteral("stock_ip"),
                                QStringLiteral("stock_name")}
                        .contains(c.fieldName);
        });
    } else if (is({"庫存盤點", "庫存調整", "轉貨調撥"})) {
        show({"stock_type", "stock_date", "stock_no", "stock_store", "stock_save"});
    } else if (is({"領料", "入庫"})) {
        show({"stock_type", "stock_date", "stock_no", "stock_store", "stock_save", "stock_part"});
    } else if (is({"製令"})) {
        show({"stock_type", "stock_date", "stock_no", "stock_save", "stock_part"});
    } else {
        const bool order = is({"訂購", "採購", "報價", "詢價"});
        for (qui::GridColumn &c : columns)
            c.visible =
                c.fieldName != QLatin1String("stock_part") && !(order && c.fieldName == QLatin1String("stock_store"));
    }
    grid()->setColumns(std::move(columns));
    // The titles are kept as set, because sorting adds a mark to a title; these are restored after
    // each search and matched by currentFilter.
    m_baseTitles.clear();
    for (int i = 0; i < grid()->gridColumnCount(); ++i)
        m_baseTitles << grid()->gridColumn(i).title;
}

DocumentFilter DocumentSearchDialog::currentFilter() const
{
    DocumentFilter f;
    f.dateFrom = m_dates->dateFrom();
    f.dateTo = m_dates->dateTo();
    // Any other text, the empty first entry included, leaves approval at the filter's default.
    if (m_approvalBox->currentText() == NotApprovedWord)
        f.approval = DocumentFilter::Approval::NotApproved;
    else if (m_approvalBox->currentText() == ApprovedWord)
        f.approval = DocumentFilter::Approval::Approved;
    // The column is found by its own title, also while it carries a sort
    // mark; "部門" lies beyond the searchable columns.
    const QString title = m_columnBox->currentText();
    for (int i = 0; i < SearchableColumns && i < grid()->gridColumnCount(); ++i) {
        if (!title.isEmpty() && m_baseTitles.value(i) == title) {
            // The search covers only the first fifteen columns, like the entries of the column
            // box.
            f.field = grid()->gridColumn(i).fieldName;
            break;
        }
    }
    // Without a matched column no keyword is applied, whatever the keyword box holds.
    if (!f.field.isEmpty())
        f.keyword = keywordEdit()->text();
    return f;
}

void DocumentSearchDialog::search(const QString &keyword)
{
    showKeyword(keyword);
    const DocumentFilter filter = currentFilter();
    // The filter is kept in the outcome, so the caller can read the filter the last search used.
    m_outcome.filter = filter;
    runSearch(filter);
}

void DocumentSearchDialog::runSearch(const DocumentFilter &filter)
{
    // Kind and company are bound first; the filter then appends its conditions and their values in
    // the same order.
    QString sql = QStringLiteral("select * from %1 where stock_type = ? and comp = ?").arg(tableOf(m_kind));
    QVariantList values{m_kind, main_comp};
    filter.addConditions(sql, values);
    sql += QStringLiteral(" order by stock_no asc");
    m_documents.close();
    m_documents.setSql(sql);
    m_documents.setParams(values);
    // On a failed open the count shows 0 and the column formats are left alone.
    if (!qui::openOrReport(m_documents)) {
        m_countEdit->setText(QStringLiteral("0"));
        return;
    }
    // Count sheets have no money columns, so only other kinds get the amount and rate formats.
    if (!isCountSheet(m_kind)) {
        for (const char *amount : {"stock_ms", "stock_sum", "stock_text", "stock_option", "stock_total"})
            m_documents.fieldByName(QLatin1String(amount)).setDisplayFormat(main_amt_mask);
        m_documents.fieldByName(QStringLiteral("stock_cash1")).setDisplayFormat(QStringLiteral("0.00"));
    }
    // A new list is in number order again: the titles lose their marks.
    for (int i = 0; i < grid()->gridColumnCount(); ++i)
        grid()->setColumnTitle(i, m_baseTitles.value(i));
    m_countEdit->setText(QString::number(m_documents.recordCount()));
}

void DocumentSearchDialog::pickCurrent()
{
    // The dialog is accepted even on an empty or closed list, with picked false and an empty
    // number.
    m_outcome.picked = m_documents.isActive() && !m_documents.isEmpty();
    m_outcome.number = m_outcome.picked ? m_documents.fieldByName(QStringLiteral("stock_no")).asString() : QString();
    QDialog::accept();
}

void DocumentSearchDialog::leave()
{
    m_outcome.picked = false;
    m_outcome.number.clear();
    QDialog::reject();
}

// Escape and the close box go through leave, so every way out that is not a pick clears the
// outcome.
void DocumentSearchDialog::reject()
{
    leave();
}

void DocumentSearchDialog::sortByTitle(int column)
{
    // Sorting is skipped while no list is open.
    if (m_documents.isActive())
        quelt::sortByTitle(*grid(), column);
}

void DocumentSearchDialog::showCalendar(bool forDateFrom)
{
    (forDateFrom ? m_dates->from() : m_dates->to())->showCalendar();
}

// Runs the dialog modally and returns its outcome once it closes.
DocumentSearch DocumentSearchDialog::run(QWidget *owner, const QString &kind)
{
    DocumentSearchDialog dialog(kind, owner);
    qui::execModal(dialog);
    return dialog.outcome();
}
