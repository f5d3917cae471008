#include "printing/documentprintdata.h"

#include "common/dockind.h"
#include "common/globals.h"
#include "common/linenumberorder.h"
#include "lookups/documentsearchdialog.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace quelt {

DocumentPrintData::DocumentPrintData()
    : m_documents(std::make_shared<PrintRows>()), m_lines(std::make_shared<PrintRows>()),
      m_company(std::make_shared<PrintRows>()), m_components(std::make_shared<PrintRows>()),
      m_store(std::make_shared<PrintRows>()), m_descriptions(std::make_shared<PrintRows>()),
      m_boms(std::make_shared<PrintRows>()), m_products(std::make_shared<PrintRows>())
{}

Result DocumentPrintData::load(qdb::Connection &connection, const QString &kind, const qdb::Dataset &documents)
{
    m_documents->copy(documents);
    // The listed numbers span one range; rows of documents removed from the
    // list inside it are read but never shown.
    QString first, last;
    for (int r = 0; r < m_documents->rowCount(); ++r) {
        const QString no = m_documents->valueOf(r, QStringLiteral("stock_no"));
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
        PrintRows *rows;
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
        if (Result done = read.rows->read(connection, read.sql, read.values); !done)
            return done;
    if (orderLines) {
        if (Result done = m_components->read(connection,
                                             QStringLiteral("select * from stock_item") + inSpan
                                                 + QStringLiteral(" order by stock_no, ") + lineNumberOrder(),
                                             span);
            !done)
            return done;
    } else {
        *m_components = *m_lines; // the same rows, grouped under their assembled product
    }

    m_lines->groupBy({QStringLiteral("stock_no")});
    m_components->groupBy({QStringLiteral("stock_no"), QStringLiteral("indus_no")});
    m_store->groupBy({QStringLiteral("store_no")});
    m_descriptions->groupBy({QStringLiteral("stock_no"), QStringLiteral("item_no")});
    m_boms->groupBy({QStringLiteral("stock_no"), QStringLiteral("item_no")});
    m_products->groupBy({QStringLiteral("item_no")});

    m_documents->onMove = [this](int row) {
        m_lines->showGroup({m_documents->valueOf(row, QStringLiteral("stock_no"))});
        m_store->showGroup({m_documents->valueOf(row, QStringLiteral("stock_store"))});
        for (PrintRows *underLine : {m_components.get(), m_descriptions.get(), m_boms.get(), m_products.get()})
            underLine->showNothing();
    };
    m_lines->onMove = [this](int row) {
        const QString no = m_lines->valueOf(row, QStringLiteral("stock_no"));
        const QString item = m_lines->valueOf(row, QStringLiteral("item_no"));
        m_components->showGroup({no, item});
        m_descriptions->showGroup({no, item});
        m_boms->showGroup({no, item});
        m_products->showGroup({item});
    };
    // The copy took the lines' hook of an earlier load along.
    m_components->onMove = nullptr;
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
