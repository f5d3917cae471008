/*
 * Rows held in memory, with one display format per field kept parallel to the field list by index.
 */
#include "platform/report/datasource.h"

namespace qrep {

TableSource::TableSource(const QStringList &fields)
{
    setFields(fields);
}

void TableSource::setFields(const QStringList &fields)
{
    // Every format is reset to empty, so setDisplayFormat must follow the last setFields.
    m_fields = fields;
    m_formats = QStringList();
    for (int i = 0; i < fields.size(); ++i)
        m_formats.append(QString());
}

void TableSource::addRow(const QVariantList &values)
{
    m_rows.append(values);
}

void TableSource::clearRows()
{
    m_rows.clear();
}

void TableSource::setDisplayFormat(const QString &field, const QString &format)
{
    const int i = fieldIndex(field);
    if (i >= 0)
        m_formats[i] = format;
}

int TableSource::fieldIndex(const QString &name) const
{
    // A linear, case-insensitive search; with duplicate names the first one wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TableSource::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0)
        return {};
    const QVariantList &r = m_rows[row];
    // A row may be shorter than the field list: a row of two values asked for field 3 yields an
    // invalid QVariant.
    return field < r.size() ? r[field] : QVariant();
}

QString TableSource::displayFormat(int field) const
{
    return field >= 0 && field < m_formats.size() ? m_formats[field] : QString();
}

} // namespace qrep
