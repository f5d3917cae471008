/*
 * Builds on the session fixture: SetUp adds a zip-code SQLite file in the test's temp folder,
 * filled from the rows under the source tree's database folder, and logs the test company and user
 * in with add, save, delete and print rights. zipExec runs statements on that file, and
 * anotherClerkSaves writes rows through a second connection to the same database.
 */
#include "masterfixture.h"

#include <QDir>

#include "common/globals.h"
#include "platform/db/schema.h"

void MasterTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    const QString zipFile = QDir(qtest::tempDir()).filePath(QStringLiteral("zipcode.db"));
    ASSERT_TRUE(m_dm->zipcodeFile.openSqlite(zipFile, true));
    QString error;
    ASSERT_TRUE(qdb::createZipcodeDatabase(m_dm->zipcodeFile, QStringLiteral(QUELT_SOURCE_DIR "/database"), &error))
        << error.toStdString();
    main_comp = kComp;
    main_user_no = QStringLiteral("tester");
    main_u_add = main_u_save = main_u_delete = main_u_ptint = true;
}

void MasterTest::zipExec(const QString &sql, const QVariantList &values)
{
    ASSERT_TRUE(zipDb().exec(sql, values)) << sql.toStdString() << ": " << zipDb().lastError().toStdString();
}

void MasterTest::anotherClerkSaves(const QString &sql, const std::function<void(qdb::Dataset &)> &change)
{
    const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    ASSERT_TRUE(other && other->isOpen());
    qdb::Dataset rows(other.get());
    // Cached updates keep every edit in the dataset until updateBatch, so `change` may alter
    // several rows before any of them reaches the database.
    rows.setCachedUpdates(true);
    rows.setSql(sql);
    rows.setParams({kComp});
    ASSERT_TRUE(rows.open()) << rows.lastError().toStdString();
    change(rows);
    ASSERT_TRUE(rows.updateBatch()) << rows.lastError().toStdString();
}
