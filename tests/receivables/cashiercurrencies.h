#pragma once

// The company's currencies the cashier tests work in: NT$ whole, USD at 30
// with two decimals; any other currency is removed first.

#include <gtest/gtest.h>

#include <QString>

#include "platform/db/connection.h"

namespace qtest {

inline void storeCashierCurrencies(qdb::Connection &db, const QString &comp)
{
    EXPECT_TRUE(db.exec(QStringLiteral("delete from cuery")));
    for (const auto &[number, rate, decimals, pattern, mask] :
         {std::tuple{"NT$", 1, 0, "%.0f", "#,##0"}, {"USD", 30, 2, "%.2f", "#,##0.00"}})
        EXPECT_TRUE(
            db.exec(QStringLiteral("insert into cuery (comp, cuery_no, cuery_num, cuery_dec, cuery_for, cuery_for2) "
                                   "values (?, ?, ?, ?, ?, ?)"),
                    {comp, QString::fromLatin1(number), rate, decimals, QString::fromLatin1(pattern),
                     QString::fromLatin1(mask)}))
            << db.lastError().toStdString();
}

} // namespace qtest
