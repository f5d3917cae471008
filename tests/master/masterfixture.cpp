#include "masterfixture.h"

#include <QDir>

#include "common/globals.h"
#include "platform/db/schema.h"
#include "platform/sys/clock.h"

void MasterTest::SetUp()
{
    quelt::resetGlobals();
    qsys::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    m_db = std::make_unique<qtest::TestDatabase>(GetParam());
    m_dm = std::make_unique<Connections>();
    ASSERT_TRUE(m_dm->connectMain(m_db->connectionString())) << m_dm->main.lastError().toStdString();
    const QString zipFile = QDir(qtest::tempDir()).filePath(QStringLiteral("zipcode.db"));
    ASSERT_TRUE(m_dm->zipcodeFile.openSqlite(zipFile, true));
    QString error;
    ASSERT_TRUE(qdb::createZipcodeDatabase(m_dm->zipcodeFile, QStringLiteral(QUELT_SOURCE_DIR "/database"), &error))
        << error.toStdString();
    main_comp = kComp;
    main_user_no = QStringLiteral("tester");
    main_u_add = main_u_save = main_u_delete = main_u_ptint = true;
    script = std::make_unique<qui::MessageScript>();
}

void MasterTest::TearDown()
{
    script.reset();
    m_dm.reset();
    m_db.reset();
    qsys::clearFixedNow();
    quelt::resetGlobals();
}

void MasterTest::exec(const QString &sql, const QVariantList &values)
{
    ASSERT_TRUE(db().exec(sql, values)) << sql.toStdString() << ": " << db().lastError().toStdString();
}

void MasterTest::zipExec(const QString &sql, const QVariantList &values)
{
    ASSERT_TRUE(zipDb().exec(sql, values)) << sql.toStdString() << ": " << zipDb().lastError().toStdString();
}

int MasterTest::count(const QString &sql, const QVariantList &values)
{
    return db().scalar(sql, values).toInt();
}

QStringList MasterTest::column(const QString &sql, const QVariantList &values)
{
    QStringList list;
    for (const QVariantList &r : db().rows(sql, values))
        list << r.value(0).toString();
    return list;
}
