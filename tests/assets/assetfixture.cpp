/*
 * Builds the setup for the asset tests: the Asset row builder with fixed depreciation figures,
 * both companies stored with kComp logged in, and the program folder moved to a scratch directory.
 * The helpers insert depreciation lines, change slips and accounts, read single asset columns, and
 * flatten query rows into text that compares the same on each engine. whileAnotherCommits and
 * clickAfterAnother pit this clerk's step against a second connection's step, which is either
 * still uncommitted while this clerk acts or finished before.
 */
#include "assetfixture.h"

#include <QAbstractButton>

#include <QDir>

#include "common/globals.h"
#include "support/testdb.h"
#include "support/twoclerks.h"

Asset::Asset(const QString &number)
{
    set(QStringLiteral("for_no"), number);
    set(QStringLiteral("for_name"), QString(QStringLiteral("財產") + number));
    set(QStringLiteral("for_state"), QStringLiteral("正在使用"));
    set(QStringLiteral("for_gdata"), QStringLiteral("2024/01/05"));
    set(QStringLiteral("for_get"), 130000);
    set(QStringLiteral("for_ydata"), 12);
    set(QStringLiteral("for_save"), 10000);
    set(QStringLiteral("for_nc"), 120000);
    set(QStringLiteral("for_time"), 144);
    set(QStringLiteral("time_odata"), 144);
    set(QStringLiteral("for_odata"), 0);
    set(QStringLiteral("for_br"), 833);
    set(QStringLiteral("for_xr"), 0);
}

bool Asset::store(qdb::Connection &db, const QString &comp) const
{
    qtest::Row row;
    row.set(QStringLiteral("comp"), comp);
    row.setAll(m_row);
    return row.insert(db, QStringLiteral("fortune"));
}

void AssetTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    storeCompany(kComp);
    storeCompany(kOtherComp);
    logIn(kComp, QStringLiteral("總倉"));
    // The current folder is saved because the register makes the program folder current, and
    // TearDown must restore it.
    m_folder = QDir::currentPath();
    main_app_path = qtest::tempDir();
    link_pic_path = QStringLiteral(".\\image\\");
}

void AssetTest::TearDown()
{
    QDir::setCurrent(m_folder); // the register makes the program folder current
    SessionTest::TearDown();
}

void AssetTest::storeLine(const QString &slip, const QString &number, double amount, double periods,
                          const QString &comp)
{
    qtest::Row row;
    row.set(QStringLiteral("comp"), comp);
    row.set(QStringLiteral("brlist_no"), slip);
    // Every line has the period 2024/02.
    row.set(QStringLiteral("brlist_data"), QStringLiteral("2024/02"));
    row.set(QStringLiteral("for_no"), number);
    row.set(QStringLiteral("for_br"), amount);
    row.set(QStringLiteral("for_count1"), periods);
    ASSERT_TRUE(row.insert(db(), QStringLiteral("for_brlist_item")));
}

void AssetTest::storeChange(const QString &slip, const QString &number, const QString &comp)
{
    qtest::Row row;
    row.set(QStringLiteral("comp"), comp);
    row.set(QStringLiteral("change_no"), slip);
    row.set(QStringLiteral("for_no"), number);
    ASSERT_TRUE(row.insert(db(), QStringLiteral("for_change")));
}

void AssetTest::storeAccount(const QString &code, const QString &name)
{
    // The class and sub-class rows the chart's tree hangs the account on.
    for (const QString &classCode : {code.left(1), code.left(2)}) {
        if (count(QStringLiteral("select count(*) from acc_type where comp = ? and acc_2 = ?"), {kComp, classCode})
            == 0)
            exec(QStringLiteral("insert into acc_type (comp, acc_1, acc_2, acc_sys, acc_CN, acc_p) "
                                "values (?, ?, ?, ?, '類別', '否')"),
                 {kComp, code.left(1), classCode, classCode});
    }
    exec(QStringLiteral("insert into acct (comp, acct_1, acct_2, acct_3, acct_4, acct_CN, acct_side) "
                        "values (?, ?, ?, ?, ?, ?, '借')"),
         {kComp, code.left(1), code.left(2), code.left(4), code, name});
}

QString AssetTest::assetText(const QString &number, const QString &column)
{
    // The column comes from the test itself.
    return scalar(QStringLiteral("select %1 from fortune where for_no = ?").arg(column), {number}).toString();
}

double AssetTest::assetNumber(const QString &number, const QString &column)
{
    return scalar(QStringLiteral("select %1 from fortune where for_no = ?").arg(column), {number}).toDouble();
}

QStringList AssetTest::rowTexts(const QString &sql, const QVariantList &values)
{
    QStringList out;
    for (const QVariantList &row : db().rows(sql, values)) {
        QStringList texts;
        for (const QVariant &v : row) {
            // Numbers of any of the three types are written with %g and 15 digits, so 144 and
            // 144.0 both give 144 and 833.5 stays 833.5; text and nulls go through toString.
            const bool number =
                v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong;
            texts << (number ? QString::number(v.toDouble(), 'g', 15) : v.toString());
        }
        out << texts.join(QLatin1Char(':'));
    }
    return out;
}

quelt::Result AssetTest::whileAnotherCommits(const std::function<quelt::Result(qdb::Connection &)> &theirs,
                                             const std::function<quelt::Result()> &mine)
{
    // Filled by mine inside the second lambda; the other clerk's result is only checked, not
    // returned.
    quelt::Result answer;
    qtest::whileAnotherHoldsWrites(
        *m_db,
        [&](qdb::Connection &other) {
            const quelt::Result taken = theirs(other);
            EXPECT_TRUE(taken) << taken.message().toStdString();
        },
        [&] { answer = mine(); });
    return answer;
}

void AssetTest::clickAfterAnother(QAbstractButton *button,
                                  const std::function<quelt::Result(qdb::Connection &)> &theirs, bool whileDeciding)
{
    // The click runs while the other clerk's step is uncommitted; its Result is empty because the
    // click answers nothing.
    if (whileDeciding) {
        (void)whileAnotherCommits(theirs, [&] {
            button->click();
            return quelt::Result();
        });
        return;
    }
    // Otherwise the other step runs to its end on a fresh connection that is kept until the click,
    // and a failing step stops the test before the click.
    const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    const quelt::Result taken = theirs(*other);
    ASSERT_TRUE(taken) << taken.message().toStdString();
    button->click();
}
