#pragma once

// What a document layout prints, under the source names the layouts use:
//
//   frDBDataSet1  the listed documents (stock_m), in list order
//   frDBDataSet2  the lines of the document being printed, by line number
//   frDBDataSet3  the company row
//   frDBDataSet4  lines of that document whose indus_no is the current line's product
//   frDBDataSet5  the document's warehouse row
//   frDBDataSet6  the descriptions of the current line's product in that document
//   frDBDataSet7  the components saved with the current line's product in that document
//   frDBDataSet8  the product row of the current line
//
// Every source is read with a few bounded statements for all listed
// documents at once and shown per document and line as the report moves.

#include <QString>

#include <memory>

#include "common/result.h"
#include "platform/report/keyedrows.h"

namespace qrep {
class Report;
}

namespace quelt {

class DocumentPrintData {
public:
    DocumentPrintData();

    /// Reads the rows for the documents of `kind` listed in `documents`
    /// (rows of stock_m in the order they print).
    Result load(qdb::Connection &connection, const QString &kind, const qdb::Dataset &documents);
    /// Hands the eight sources to a report.
    void attachTo(qrep::Report &report) const;

    /// Number of listed documents and the number of the n-th (0-based).
    int documentCount() const { return m_documents->rowCount(); }
    QString documentValue(int row, const QString &field) const { return m_documents->valueOf(row, field).toString(); }

    static constexpr const char *DocumentSource = "frDBDataSet1";

private:
    std::shared_ptr<qrep::KeyedRows> m_documents, m_lines, m_company, m_components, m_store, m_descriptions, m_boms,
        m_products;
};

} // namespace quelt
