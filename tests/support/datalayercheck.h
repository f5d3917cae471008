#pragma once

#include <QStringList>

namespace qtest {

/// Installed by the test main: a critical message of the data layer (an
/// unknown field name or number, a sort by an unknown field) fails the
/// running test, so a misspelt name cannot pass unnoticed.
void installDataLayerCheck();

/// While one lives, the data layer's programming errors are collected here
/// instead of failing the test (for tests of those errors themselves).
class DataLayerErrorCollector {
public:
    DataLayerErrorCollector();
    ~DataLayerErrorCollector();
    DataLayerErrorCollector(const DataLayerErrorCollector &) = delete;
    DataLayerErrorCollector &operator=(const DataLayerErrorCollector &) = delete;
    QStringList messages() const { return m_messages; }

private:
    friend struct DataLayerCheckAccess;
    DataLayerErrorCollector *m_outer = nullptr;
    QStringList m_messages;
};

} // namespace qtest
