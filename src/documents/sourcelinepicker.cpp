/*
 * Implements the dialog the line pickers share. The constructor builds the filter panel and a
 * multi-select grid over m_lines. query() rebuilds the statement from the filters with bound
 * values and reads it, and ticked() turns the grid's selected rows into SourceLine values.
 * Subclasses hook in through addLineConditions, linesStatement and linesRead. The source kind box
 * decides the tables: the indus_ tables for manufacturing kinds and the stock_ tables otherwise,
 * for the lines and the header sub-select alike.
 */
#include "documents/sourcelinepicker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/linenumberorder.h"
#include "common/numfmt.h"
#include "master/partypicker.h"
#include "master/pickedrows.h"
#include "master/productpicker.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/titleclick.h"

// Reads whatever row the dataset's cursor is on, so the caller positions it first, as ticked()
// does.
SourceLine SourceLine::fromCurrentRow(const qdb::Dataset &lines)
{
    auto text = [&lines](const char *name) { return lines.fieldByName(QLatin1String(name)).asString(); };
    auto number = [&lines](const char *name) { return lines.fieldByName(QLatin1String(name)).asDouble(); };
    SourceLine l;
    l.stockType = text("stock_type");
    l.stockNo = text("stock_no");
    l.stockSn = text("stock_sn");
    l.itemNo = text("item_no");
    l.itemName = text("item_name");
    l.colour = text("item_sp");
    l.size = text("item_sp1");
    l.rateText = text("item_cash1");
    l.quantity = number("item_q");
    l.price = number("item_p");
    l.allowance = number("item_ms");
    l.width = number("item_K");
    l.length = number("item_H");
    l.remaining = number("item_q2");
    return l;
}

double SourceLine::rate() const
{
    bool ok = false;
    const double r = rateText.trimmed().toDouble(&ok);
    // For example " 1.5 " gives 1.5, while "abc", "0" and "-2" all give 1.
    return ok && r > 0 ? r : 1;
}

bool SourceLinePicker::isManufacturingKind(const QString &kind)
{
    return kind == QStringLiteral("代工") || kind == QStringLiteral("託工") || kind == QStringLiteral("製令");
}

SourceLinePicker::SourceLinePicker(const QString &formName, const QString &caption, const QString &heading,
                                   QWidget *owner)
    : QDialog(owner), m_lines(&Connections::instance()->main)
{
    setObjectName(formName);
    setWindowTitle(caption);
    setModal(true);
    resize(980, 600);
    qui::setBackground(this, 0xF0CAA6); // sky blue
    m_lines.setName(QStringLiteral("itemQuery"));
    // Values a picker puts into the lines stay in memory.
    m_lines.setCachedUpdates(true);

    auto *layout = new QVBoxLayout(this);
    m_title = quelt::titleBand(heading, this);
    layout->addWidget(m_title);
    auto *panel = new QWidget(this);
    m_filters = new QGridLayout(panel);
    layout->addWidget(panel);
    // buildPanel finds its parent through m_filters->parentWidget(), so it must run after
    // m_filters is made on the panel.
    buildPanel();
    m_grid = new StripedGrid(this);
    m_grid->setObjectName(QStringLiteral("lineGrid"));
    layout->addWidget(m_grid, 1);

    qui::DBGrid *grid = m_grid->grid();
    grid->setMultiSelect(true);
    grid->setWheelMovesRecord(true);
    // The selection colour marks ticked rows only.
    grid->onDrawColumnCell = [](qui::CellPaint &c) {
        if (c.currentRow && !c.selected) {
            c.background = Qt::white;
            c.foreground = Qt::black;
        }
    };
    grid->setDataset(&m_lines);
}

void SourceLinePicker::buildPanel()
{
    QWidget *panel = m_filters->parentWidget();
    auto button = [panel](const char *caption, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(caption), panel);
        b->setObjectName(QLatin1String(name));
        // With autoDefault off, Enter in the filter edits does not press one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    m_sourceKindBox = new QComboBox(panel);
    m_sourceKindBox->setObjectName(QStringLiteral("sourceKindBox"));
    // Editable, so a kind can be typed; its trimmed text chooses the tables and is bound as
    // stock_type.
    m_sourceKindBox->setEditable(true);
    m_dates = new DateRangeField(DateRangeField::Rule::StartSetsEnd, panel);
    m_partyKindBox = new QComboBox(panel);
    m_partyKindBox->setObjectName(QStringLiteral("partyKindBox"));
    m_partyKindBox->addItems({QStringLiteral("客戶"), QStringLiteral("廠商")});
    m_partyEdit = new QLineEdit(panel);
    m_partyEdit->setObjectName(QStringLiteral("partyEdit"));
    m_partyBrowseButton = button("瀏覽", "partyBrowseButton");
    m_productEdit = new QLineEdit(panel);
    m_productEdit->setObjectName(QStringLiteral("productEdit"));
    m_productBrowseButton = button("瀏覽", "productBrowseButton");
    m_queryButton = button("查詢", "queryButton");
    m_selectAllButton = button("全選", "selectAllButton");
    m_takeOverButton = button("轉入", "takeOverButton");
    m_leaveButton = button("離開", "leaveButton");

    auto label = [panel](const char *text) { return new QLabel(QString::fromUtf8(text), panel); };
    m_filters->addWidget(label("來源單別"), 0, 0);
    m_filters->addWidget(m_sourceKindBox, 0, 1);
    m_filters->addWidget(label("日期範圍"), 0, 2);
    m_filters->addWidget(m_dates->from(), 0, 3, 1, 2);
    m_filters->addWidget(label("至"), 0, 5);
    m_filters->addWidget(m_dates->to(), 0, 6, 1, 2);
    m_filters->addWidget(m_partyKindBox, 1, 0);
    m_filters->addWidget(m_partyEdit, 1, 1);
    m_filters->addWidget(m_partyBrowseButton, 1, 2);
    m_filters->addWidget(label("產品"), 1, 3);
    m_filters->addWidget(m_productEdit, 1, 4, 1, 2);
    m_filters->addWidget(m_productBrowseButton, 1, 6);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_queryButton);
    buttons->addWidget(m_selectAllButton);
    buttons->addWidget(m_takeOverButton);
    buttons->addWidget(m_leaveButton);
    buttons->addStretch(1);
    // Row 2 is left empty here; the buttons take row 3 across all eight columns.
    m_filters->addLayout(buttons, 3, 0, 1, 8);

    QObject::connect(m_partyBrowseButton, &QPushButton::clicked, [this] { browseParty(); });
    QObject::connect(m_productBrowseButton, &QPushButton::clicked, [this] { browseProduct(); });
    QObject::connect(m_queryButton, &QPushButton::clicked, [this] { query(); });
    QObject::connect(m_selectAllButton, &QPushButton::clicked, [this] { selectAll(); });
    QObject::connect(m_takeOverButton, &QPushButton::clicked, [this] { takeOver(); });
    QObject::connect(m_leaveButton, &QPushButton::clicked, [this] { leave(); });
}

int SourceLinePicker::columnOf(const QString &field) const
{
    qui::DBGrid *grid = lineGrid();
    for (int i = 0; i < grid->gridColumnCount(); ++i) {
        // Field names match without regard to case; the result is -1 when no column shows the
        // field.
        if (grid->gridColumn(i).fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString SourceLinePicker::headerTable() const
{
    // For example, a box reading " 代工 " trims to a manufacturing kind and gives indus_m; any other
    // kind gives stock_m.
    return isManufacturingKind(m_sourceKindBox->currentText().trimmed()) ? QStringLiteral("indus_m")
                                                                         : QStringLiteral("stock_m");
}

QString SourceLinePicker::lineTable() const
{
    return isManufacturingKind(m_sourceKindBox->currentText().trimmed()) ? QStringLiteral("indus_item")
                                                                         : QStringLiteral("stock_item");
}

QString SourceLinePicker::documentConditions(QVariantList &values) const
{
    // The kind condition is always added; dates and party are added only when their box is not
    // empty. Values are appended in placeholder order, e.g. a from date alone gives " and
    // stock_type = ? and stock_date >= ?" with the kind, then the date.
    QString sql = QStringLiteral(" and stock_type = ?");
    values << m_sourceKindBox->currentText().trimmed();
    if (const QString from = m_dates->dateFrom(); !from.isEmpty()) {
        sql += QStringLiteral(" and stock_date >= ?");
        values << from;
    }
    if (const QString to = m_dates->dateTo(); !to.isEmpty()) {
        sql += QStringLiteral(" and stock_date <= ?");
        values << to;
    }
    if (!m_partyEdit->text().isEmpty()) {
        sql += QStringLiteral(" and stock_ip = ?");
        values << m_partyEdit->text();
    }
    return sql;
}

void SourceLinePicker::query()
{
    // The old list is closed and its ticks cleared first, because ticks are kept by row number and
    // would otherwise mark unrelated rows of the new list.
    m_lines.setFiltered(false);
    m_lines.close();
    lineGrid()->clearRowSelection();
    QVariantList values;
    const QString sql = linesStatement(values);
    m_lines.setSql(sql);
    m_lines.setParams(values);
    // When the read fails, the formats, linesRead and the refresh are all skipped.
    if (!qui::openOrReport(m_lines))
        return;
    auto format = [this](const char *field, const QString &mask) {
        // Fields the statement did not return are passed over, since a subclass may read other
        // columns.
        if (qdb::Field *f = m_lines.findField(QLatin1String(field)))
            f->setDisplayFormat(mask);
    };
    format("item_q", main_qty_mask);
    format("item_q2", main_qty_mask);
    format("item_p", main_price_mask);
    format("item_p0", main_price_mask);
    format("item_s", main_amt_mask);
    linesRead();
    m_lines.first();
    lineGrid()->refresh();
}

// Values go in the order their placeholders appear. With only a kind filled, the statement is
// "select * from stock_item where comp = ? and stock_type = ? and stock_no in (select stock_no
// from stock_m where comp = ? and stock_type = ?) order by stock_no, …", with values comp, kind,
// comp, kind.
QString SourceLinePicker::linesStatement(QVariantList &values)
{
    values << main_comp;
    QString sql =
        QStringLiteral("select * from ") + lineTable() + QStringLiteral(" where comp = ?") + documentConditions(values);
    if (!m_productEdit->text().isEmpty()) {
        sql += QStringLiteral(" and item_no = ?");
        values << m_productEdit->text();
    }
    // Line conditions come after the product and before the sub-select, which keeps their values
    // in step with their placeholders.
    addLineConditions(sql, values);
    values << main_comp;
    sql += QStringLiteral(" and stock_no in (select stock_no from ") + headerTable() + QStringLiteral(" where comp = ?")
           + documentConditions(values) + QStringLiteral(")");
    // This order is the list order that ticked() returns.
    sql += QStringLiteral(" order by stock_no, ") + quelt::lineNumberOrder();
    return sql;
}

void SourceLinePicker::selectAll()
{
    if (m_lines.isActive())
        lineGrid()->selectAllRows();
}

void SourceLinePicker::takeOver()
{
    // accept() leaves the ticks in place, so ticked() can read them after the dialog returns.
    accept();
}

void SourceLinePicker::leave()
{
    if (m_lines.isActive())
        lineGrid()->clearRowSelection();
    QDialog::reject();
}

void SourceLinePicker::reject()
{
    // In QDialog, Escape and the window's close button land here, so they clear the ticks as "離開"
    // does.
    leave();
}

void SourceLinePicker::browseParty()
{
    // Sets the global main_cus_type before the search ("S" for 廠商, "C" otherwise) and leaves it
    // set afterwards.
    main_cus_type = m_partyKindBox->currentText() == QStringLiteral("廠商") ? QStringLiteral("S") : QStringLiteral("C");
    if (const std::optional<PickedParty> party = PartyPicker::pick(this, main_cus_type))
        m_partyEdit->setText(party->number);
}

void SourceLinePicker::browseProduct()
{
    // The edit changes only when a product was picked; a cancelled search leaves it as it was.
    if (const std::optional<PickedProduct> product = ProductPicker::pick(this))
        m_productEdit->setText(product->number);
}

void SourceLinePicker::showCalendar(bool dateFrom)
{
    (dateFrom ? m_dates->from() : m_dates->to())->showCalendar();
}

QList<SourceLine> SourceLinePicker::ticked()
{
    QList<SourceLine> result;
    // With nothing to walk, an empty list returns without moving the cursor.
    if (!m_lines.isActive() || lineGrid()->selectedCount() == 0)
        return result;
    // The walk moves the cursor, so the bookmark puts the grid back on the row it was on.
    const qdb::Bookmark here = m_lines.bookmark();
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        // recNo is the row number the grid keeps its ticks by.
        if (lineGrid()->isRowSelected(m_lines.recNo()))
            result << SourceLine::fromCurrentRow(m_lines);
    }
    m_lines.gotoBookmark(here);
    return result;
}
