#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qrep {

/// Rows a report reads. A data band walks the rows in order; bands that do
/// not walk a source read it at its current row.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    /// Case-insensitive; -1 when the source has no such field.
    virtual int fieldIndex(const QString &name) const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual QVariant value(int row, int field) const = 0;
    /// The display format the source gives a field ("#,##0.00"), if any.
    virtual QString displayFormat(int field) const { return {}; }
    /// The row read by bands that do not walk the source (0-based).
    virtual int currentRow() const { return 0; }
    /// Called when a data band moves to a row, before its details run, so a
    /// window that re-reads detail rows on scrolling can do so.
    virtual void moveTo(int row) {}
    /// Around a run: a dataset remembers and restores its position.
    virtual void beginRun() {}
    virtual void endRun() {}
};

/// Rows held in memory (tests, charts, rows a window builds itself).
class TableSource : public DataSource {
public:
    explicit TableSource(const QStringList &fields = {});
    void setFields(const QStringList &fields);
    void addRow(const QVariantList &values);
    void clearRows();
    void setDisplayFormat(const QString &field, const QString &format);
    void setCurrentRow(int row) { m_current = row; }

    int rowCount() const override { return int(m_rows.size()); }
    int fieldIndex(const QString &name) const override;
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, int field) const override;
    QString displayFormat(int field) const override;
    int currentRow() const override { return m_current; }

private:
    QStringList m_fields;
    QStringList m_formats;
    QList<QVariantList> m_rows;
    int m_current = 0;
};

} // namespace qrep
