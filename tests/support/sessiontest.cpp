#include "support/sessiontest.h"

#include "common/globals.h"
#include "platform/db/dataset.h"
#include "platform/sys/clock.h"

namespace qtest {

void SessionTest::SetUp()
{
    quelt::resetGlobals();
    qsys::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    m_db = std::make_unique<TestDatabase>(GetParam());
    m_dm = std::make_unique<Connections>();
    ASSERT_TRUE(m_dm->connectMain(m_db->connectionString())) << m_dm->main.lastError().toStdString();
    script = std::make_unique<qui::MessageScript>();
}

void SessionTest::TearDown()
{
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
    main_comp = comp;
    main_user_no = QStringLiteral("tester");
    main_user_name = QStringLiteral("測試員");
    main_user_store = store;
    main_no_prefix = QStringLiteral("R");
    main_qty_fmt = QStringLiteral("%.0f");
    main_price_fmt = QStringLiteral("%.2f");
    main_amt_fmt = QStringLiteral("%.0f");
    main_tax_rate = QStringLiteral("0.05");
    main_u_add = main_u_save = main_u_delete = main_u_ptint = main_u_lock = main_u_cost = true;
}

void SessionTest::logInToTrade(const QString &comp, const QString &store)
{
    logIn(comp, store);
    main_cost_method = QStringLiteral("1");
    main_price_order = QStringLiteral("2");
    main_below_cost = QStringLiteral("Y");
    main_below_stock = QStringLiteral("Y");
}

void SessionTest::storeCompany(const QString &comp)
{
    Company(comp).store(db());
}

QStringList valuesOf(qdb::Dataset &dataset, const char *field)
{
    QStringList values;
    for (int i = 1; i <= dataset.recordCount(); ++i)
        values << dataset.valueAt(i, QLatin1String(field)).toString();
    return values;
}

} // namespace qtest
