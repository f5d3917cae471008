#include "platform/report/report.h"

#include "platform/db/dataset.h"

namespace qrep {

namespace {

/// A dataset read by the report. Rows are reached by moving the dataset, so
/// calculated and lookup fields and a window's own scroll handlers (which
/// re-read detail rows) work as they do on screen.
class DatasetSource final : public DataSource {
public:
    explicit DatasetSource(qdb::Dataset *ds) : m_ds(ds) {}

    int rowCount() const override { return m_ds->isActive() ? m_ds->recordCount() : 0; }
    int fieldIndex(const QString &name) const override
    {
        const qdb::Field *f = m_ds->findField(name);
        return f ? f->index() : -1;
    }
    QStringList fieldNames() const override { return m_ds->fieldNames(); }
    QVariant value(int row, int field) const override
    {
        if (field < 0 || field >= m_ds->fieldCount() || row < 0 || row >= rowCount())
            return {};
        if (m_ds->recNo() != row + 1)
            m_ds->setRecNo(row + 1);
        return m_ds->field(field).value();
    }
    QString displayFormat(int field) const override
    {
        return field >= 0 && field < m_ds->fieldCount() ? m_ds->field(field).displayFormat() : QString();
    }
    int currentRow() const override { return std::max(0, m_ds->recNo() - 1); }
    void moveTo(int row) override
    {
        if (m_ds->recNo() != row + 1)
            m_ds->setRecNo(row + 1);
    }
    void beginRun() override
    {
        m_mark = m_ds->isActive() && !m_ds->isEmpty() ? m_ds->bookmark() : qdb::InvalidBookmark;
    }
    void endRun() override
    {
        if (m_mark != qdb::InvalidBookmark && m_ds->bookmarkValid(m_mark))
            m_ds->gotoBookmark(m_mark);
    }

private:
    qdb::Dataset *m_ds;
    qdb::Bookmark m_mark = qdb::InvalidBookmark;
};

} // namespace

void Report::addDataset(const QString &name, qdb::Dataset *dataset)
{
    if (!dataset) {
        removeSource(name);
        return;
    }
    addSource(name, std::make_shared<DatasetSource>(dataset));
}

} // namespace qrep
