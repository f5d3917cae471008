#pragma once

// A fresh database on each engine with the data module connected to it, the
// company "測試公司" logged in with every right, the clock fixed on
// 2024/05/17, a zip-code file made from the shipped rows, and the message
// service scripted.

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/db/dataset.h"
#include "support/sessiontest.h"

class MasterTest : public qtest::SessionTest {
protected:
    void SetUp() override;

    qdb::Connection &zipDb() { return m_dm->zipcodeFile; }
    void zipExec(const QString &sql, const QVariantList &values = {});
    /// Another clerk's save on a connection of its own: the rows `sql`
    /// selects (the company bound to its one `?`) read, changed by `change`
    /// and written row by row, as a window writes its list.
    void anotherClerkSaves(const QString &sql, const std::function<void(qdb::Dataset &)> &change);
};

/// The company every test works in.
inline const QString kComp = QStringLiteral("測試公司");
