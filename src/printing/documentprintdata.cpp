#include "printing/documentprintdata.h"

#include "common/dockind.h"
#include "common/globals.h"
#include "common/linenumberorder.h"
#include "lookups/documentsearchdialog.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace quelt {
namespace {

/// Holds in `rows` the rows of `sql` with `values`, typed as a dataset
/// types them.
Result readTyped(qdb::Connection &connection, qrep::KeyedRows &rows, const QString &sql, const QVariantList &values)
{
    qdb::Dataset read(&connection);
    read.setSql(sql);
    read.setParams(values);
    if (!read.open())
        return Result::refused(read.lastError());
    rows.copy(read);
    return Result();
}

} // namespace

DocumentPrintData::DocumentPrintData()
    : m_documents(std::make_shared<qrep::KeyedRows>()), m_lines(std::make_shared<qrep::KeyedRows>()),
      m_company(std::make_shared<qrep::KeyedRows>()), m_components(std::make_shared<qrep::KeyedRows>()),
      m_store(std::make_shared<qrep::KeyedRows>()), m_descriptions(std::make_shared<qrep::KeyedRows>()),
      m_boms(std::make_shared<qrep::KeyedRows>()), m_products(std::make_shared<qrep::KeyedRows>())
{}

Result DocumentPrintData::load(qdb::Connection &connection, const QString &kind, const qdb::Dataset &documents)
{
    m_documents->copy(documents);
    // The listed numbers span one range; rows of documents removed from the
    // list inside it are read but never shown.
    QString first, last;
    for (int r = 0; r < m_documents->rowCount(); ++r) {
        const QString no = m_documents->valueOf(r, QStringLiteral("stock_no")).toString();
        if (r == 0 || no < first)
            first = no;
        if (r == 0 || no > last)
            last = no;
    }
    const QVariantList span{main_comp, kind, first, last};
    // Manufacturing orders keep their lines in their own table; the stock
    // lines made under an order's product never carry the order's kind.
    const bool orderLines = DocumentSearchDialog::tableOf(kind) == QStringLiteral("indus_m");
    const QString lineTable = orderLines ? QStringLiteral("indus_item") : QStringLiteral("stock_item");
    const QString inSpan = QStringLiteral(" where comp = ? and stock_type = ? and stock_no >= ? and stock_no <= ?");
    // A transfer prints the lines it shows, those of its header's warehouse:
    // its mirrors in the from-warehouse stay out.
    const quelt::DocKind *docKind = findDocKind(kind);
    const QString shownLines = docKind && docKind->stockLines == StockLines::Transfer ? QStringLiteral(
                                   " and stock_store = (select h.stock_store from stock_m h "
                                   "where h.comp = stock_item.comp and h.stock_type = stock_item.stock_type "
                                   "and h.stock_no = stock_item.stock_no)")
                                                                                      : QString();
    const struct {
        qrep::KeyedRows *rows;
        QString sql;
        QVariantList values;
    } reads[] = {
        {m_lines.get(),
         QStringLiteral("select * from ") + lineTable + inSpan + shownLines + QStringLiteral(" order by stock_no, ")
             + lineNumberOrder(),
         span},
        {m_company.get(), QStringLiteral("select * from company where comp_name = ?"), {main_comp}},
        {m_store.get(), QStringLiteral("select * from store where comp = ?"), {main_comp}},
        {m_descriptions.get(),
         QStringLiteral("select * from stock_itemspec") + inSpan + QStringLiteral(" order by stock_no, item_no, sn"),
         span},
        {m_boms.get(),
         QStringLiteral("select * from stock_itembom") + inSpan + QStringLiteral(" order by stock_no, item_no, sn"),
         span},
        {m_products.get(),
         QStringLiteral("select * from item where comp = ? and item_no in (select item_no from ") + lineTable + inSpan
             + QStringLiteral(")"),
         QVariantList{main_comp} + span},
    };
    for (const auto &read : reads)
        if (Result done = readTyped(connection, *read.rows, read.sql, read.values); !done)
            return done;
    if (orderLines) {
        if (Result done = readTyped(connection, *m_components,
                                    QStringLiteral("select * from stock_item") + inSpan
                                        + QStringLiteral(" order by stock_no, ") + lineNumberOrder(),
                                    span);
            !done)
            return done;
    } else {
        m_components->copyRows(*m_lines); // the same rows, keyed by their assembled product
    }

    const QString stockNo = QStringLiteral("stock_no"), itemNo = QStringLiteral("item_no");
    const struct {
        qrep::KeyedRows *rows;
        QStringList keys;
    } keyed[] = {
        {m_lines.get(), {stockNo}},
        {m_components.get(), {stockNo, QStringLiteral("indus_no")}},
        {m_store.get(), {QStringLiteral("store_no")}},
        {m_descriptions.get(), {stockNo, itemNo}},
        {m_boms.get(), {stockNo, itemNo}},
        {m_products.get(), {itemNo}},
    };
    for (const auto &key : keyed)
        if (!key.rows->keyBy(key.keys))
            return Result::refused(key.rows->lastError());
    // A document shows its lines and warehouse, and nothing under a line
    // until its band moves to one; a line its components, descriptions,
    // saved components and product.
    m_documents->addDetail(m_lines, {stockNo});
    m_documents->addDetail(m_store, {QStringLiteral("stock_store")});
    m_lines->addDetail(m_components, {stockNo, itemNo});
    for (const std::shared_ptr<qrep::KeyedRows> &underLine : {m_descriptions, m_boms, m_products})
        m_lines->addDetail(underLine);
    if (m_documents->rowCount() > 0)
        m_documents->moveTo(0);
    return Result();
}

void DocumentPrintData::attachTo(qrep::Report &report) const
{
    report.addSource(QStringLiteral("frDBDataSet1"), m_documents);
    report.addSource(QStringLiteral("frDBDataSet2"), m_lines);
    report.addSource(QStringLiteral("frDBDataSet3"), m_company);
    report.addSource(QStringLiteral("frDBDataSet4"), m_components);
    report.addSource(QStringLiteral("frDBDataSet5"), m_store);
    report.addSource(QStringLiteral("frDBDataSet6"), m_descriptions);
    report.addSource(QStringLiteral("frDBDataSet7"), m_boms);
    report.addSource(QStringLiteral("frDBDataSet8"), m_products);
}

} // namespace quelt
