/*
 * Carries out the shared window-fixture setup and its small query helpers. SetUp resets the
 * globals, fixes the clock, makes a fresh test database, connects a data module to it through its
 * connection string and creates the message script; TearDown undoes these in reverse order. Every
 * query helper goes through db(), the data module's main connection, so it sees what windows using
 * that module write. The free helpers read or edit a qdb::Dataset by 1-based row numbers.
 */
#include "support/sessiontest.h"

#include "support/login.h"

#include "common/globals.h"
#include "platform/db/dataset.h"
#include "platform/sys/clock.h"

namespace qtest {

void SessionTest::SetUp()
{
    // Globals are reset before anything else, so the login and settings of an earlier test cannot
    // carry into this one.
    quelt::resetGlobals();
    qsys::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    m_db = std::make_unique<TestDatabase>(GetParam());
    m_dm = std::make_unique<Connections>();
    // ASSERT_TRUE returns from SetUp on failure, so the message script is made only once the
    // connection works.
    ASSERT_TRUE(m_dm->connectMain(m_db->connectionString())) << m_dm->main.lastError().toStdString();
    script = std::make_unique<qui::MessageScript>();
}

void SessionTest::TearDown()
{
    // Released in reverse order of SetUp: the script and data module go before the database they
    // point at is dropped.
    script.reset();
    m_dm.reset();
    m_db.reset();
    qsys::clearFixedNow();
    quelt::resetGlobals();
}

void SessionTest::exec(const QString &sql, const QVariantList &values)
{
    ASSERT_TRUE(db().exec(sql, values)) << sql.toStdString() << ": " << db().lastError().toStdString();
}

QVariant SessionTest::scalar(const QString &sql, const QVariantList &values)
{
    return db().scalar(sql, values);
}

int SessionTest::count(const QString &sql, const QVariantList &values)
{
    // A null or non-numeric result reads as 0.
    return db().scalar(sql, values).toInt();
}

QStringList SessionTest::column(const QString &sql, const QVariantList &values)
{
    QStringList list;
    for (const QVariantList &r : db().rows(sql, values))
        list << r.value(0).toString();
    return list;
}

void SessionTest::logIn(const QString &comp, const QString &store)
{
    logInGlobals(comp, store);
}

void SessionTest::logInToTrade(const QString &comp, const QString &store)
{
    logInToTradeGlobals(comp, store);
}

void SessionTest::storeCompany(const QString &comp)
{
    Company(comp).store(db());
}

QStringList valuesOf(qdb::Dataset &dataset, const char *field)
{
    QStringList values;
    // Rows count from 1 up to recordCount; an empty dataset gives an empty list.
    for (int i = 1; i <= dataset.recordCount(); ++i)
        values << dataset.valueAt(i, QLatin1String(field)).toString();
    return values;
}

QStringList rowsOf(const qdb::Dataset &dataset, const QStringList &fields)
{
    QStringList rows;
    if (!dataset.isActive())
        return rows;
    for (int r = 1; r <= dataset.recordCount(); ++r) {
        QStringList row;
        for (const QString &f : fields)
            row << dataset.valueAt(r, f).toString();
        rows << row.join(u'|');
    }
    return rows;
}

void editRow(qdb::Dataset &dataset, int row, const QString &field, const QVariant &value)
{
    dataset.setRecNo(row);
    dataset.edit();
    dataset.fieldByName(field).setValue(value);
    dataset.post();
}

} // namespace qtest
