/*
 * Builds the marketing data that each test of this fixture starts from: one company, three
 * customers and a supplier of that company, one customer of another company, contacts, talk
 * history and category codes. SetUp resets the system tool hooks, runs the session setup, logs in,
 * points settings at a file in the temp folder and records documents instead of opening them.
 * TearDown clears the mail sender and the hooks and drops the settings file before the session
 * teardown. The helpers insert rows with bound values, run a report definition into a dataset, and
 * build report input from plain pairs.
 */
#include "marketingfixture.h"

#include <QDir>

#include "common/globals.h"
#include "platform/sys/settings.h"
#include "service/newsletters.h"
#include "shell/systools.h"
#include "support/builders.h"
#include "support/testdb.h"

void MarketingTest::SetUp()
{
    // Hooks are reset here and again in TearDown, so each test starts from the defaults.
    quelt::resetSysToolHooks();
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    logIn(kMarketingComp, QStringLiteral("總倉"));
    main_user_computer = QStringLiteral("PC1");
    main_app_path = qtest::tempDir();
    // Settings written during a test go to a file in the temp folder; TearDown passes an empty
    // path to drop it.
    qsys::useSettingsFile(QDir(main_app_path).filePath(QStringLiteral("settings.ini")));
    // Documents are recorded in opened and reported as opened, so no program is launched.
    quelt::sysToolHooks().openDocument = [this](const QString &path) {
        opened << path;
        return true;
    };

    ASSERT_TRUE(qtest::Company(kMarketingComp)
                    .title(QStringLiteral("測試&股份有限公司"))
                    .phone(QStringLiteral("02-2345 6789"))
                    .address(QStringLiteral("台北市中正區"))
                    .store(db()));
    // ASSERT_TRUE needs a void function, which the lambda is; a failed store ends only that call,
    // and the later parties are still stored.
    const auto party = [this](const qtest::Party &p) { ASSERT_TRUE(p.store(db(), kMarketingComp)); };
    party(qtest::Party::customer(QStringLiteral("C001"))
              .name(QStringLiteral("甲公司"))
              .fullName(QStringLiteral("甲股份有限公司"))
              .contact(QStringLiteral("王小明"))
              .phone(QStringLiteral("02-1111"))
              .address(QStringLiteral("台北市信義路1號"))
              .mail(QStringLiteral("a@x.tw"))
              .set(QStringLiteral("cus_moible"), QStringLiteral("0911000001"))
              .set(QStringLiteral("cus_area"), QStringLiteral("北區"))
              .set(QStringLiteral("cus_biz"), QStringLiteral("電子"))
              .set(QStringLiteral("cus_ctype"), QStringLiteral("VIP"))
              .set(QStringLiteral("cus_source"), QStringLiteral("網路"))
              .set(QStringLiteral("cus_mailtype"), QStringLiteral("Y"))
              .set(QStringLiteral("cus_birth"), QStringLiteral("1980/01/02"))
              .set(QStringLiteral("cus_inv"), QStringLiteral("12345678")));
    party(qtest::Party::customer(QStringLiteral("C002"))
              .name(QStringLiteral("乙商行"))
              .fullName(QStringLiteral("乙商行有限公司"))
              .contact(QStringLiteral("李大華"))
              .address(QStringLiteral("台中市西區"))
              .mail(QStringLiteral("b@x.tw"))
              .set(QStringLiteral("cus_area"), QStringLiteral("中區"))
              .set(QStringLiteral("cus_biz"), QStringLiteral("食品"))
              .set(QStringLiteral("cus_ctype"), QStringLiteral("一般"))
              .set(QStringLiteral("cus_source"), QStringLiteral("展覽"))
              .set(QStringLiteral("cus_mailtype"), QStringLiteral("N")));
    // C003 has no full name, and its name, contact and address hold %, _ and single quotes.
    party(qtest::Party::customer(QStringLiteral("C003"))
              .name(QStringLiteral("50%折扣行"))
              .contact(QStringLiteral("陳_五"))
              .address(QStringLiteral("台北市'大安'區"))
              .set(QStringLiteral("cus_moible"), QStringLiteral("0933000003"))
              .set(QStringLiteral("cus_area"), QStringLiteral("北區"))
              .set(QStringLiteral("cus_ctype"), QStringLiteral("VIP")));
    party(qtest::Party::supplier(QStringLiteral("S001"))
              .name(QStringLiteral("丙供應"))
              .fullName(QStringLiteral("丙供應社"))
              .contact(QStringLiteral("張三"))
              .address(QStringLiteral("高雄市"))
              .set(QStringLiteral("cus_moible"), QStringLiteral("0944000004"))
              .set(QStringLiteral("cus_area"), QStringLiteral("北區")));
    // Stored under another company with a mobile number, so a test can check that lists of
    // kMarketingComp leave it out.
    ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C009"))
                    .name(QStringLiteral("他公司客"))
                    .set(QStringLiteral("cus_moible"), QStringLiteral("0999"))
                    .store(db(), QStringLiteral("其他公司")));

    // C001 gets three contacts, the last of kind "a"; C002 gets one without a mail address.
    storeContact(QStringLiteral("C"), QStringLiteral("C001"), QStringLiteral("王小明"), QStringLiteral("a1@x.tw"));
    storeContact(QStringLiteral("C"), QStringLiteral("C001"), QStringLiteral("林美"), QStringLiteral("a2@x.tw"));
    storeContact(QStringLiteral("C"), QStringLiteral("C001"), QStringLiteral("倉庫"), QStringLiteral("w@x.tw"),
                 QStringLiteral("a"));
    storeContact(QStringLiteral("C"), QStringLiteral("C002"), QStringLiteral("李大華"), QString());
    storeContact(QStringLiteral("C"), QStringLiteral("C002"), QStringLiteral("李二"), QStringLiteral("b2@x.tw"));
    storeContact(QStringLiteral("S"), QStringLiteral("S001"), QStringLiteral("張三"), QStringLiteral("s@x.tw"));

    storeTalk(QStringLiteral("C"), QStringLiteral("C001"), QStringLiteral("2024/05/01"), QStringLiteral("王小明"),
              QStringLiteral("拜訪"), QStringLiteral("介紹新品"));
    storeTalk(QStringLiteral("C"), QStringLiteral("C002"), QStringLiteral("2024/04/20"), QStringLiteral("李大華"),
              QStringLiteral("拜訪"), QStringLiteral("催款"));
    storeTalk(QStringLiteral("C"), QStringLiteral("C001"), QStringLiteral("2024/05/10"), QStringLiteral("林美"),
              QStringLiteral("電話"), QStringLiteral("報價"));
    storeTalk(QStringLiteral("S"), QStringLiteral("S001"), QStringLiteral("2024/05/05"), QStringLiteral("張三"),
              QStringLiteral("電話"), QStringLiteral("進貨"));
    // A talk for C999, which has no party row.
    storeTalk(QStringLiteral("C"), QStringLiteral("C999"), QStringLiteral("2024/05/02"), QStringLiteral("無名"),
              QStringLiteral("拜訪"), QStringLiteral("沒有這家"));

    storeCategory(QStringLiteral("talk"), QStringLiteral("拜訪"));
    storeCategory(QStringLiteral("talk"), QStringLiteral("電話"));
    storeCategory(QStringLiteral("ctype"), QStringLiteral("VIP"));
    storeCategory(QStringLiteral("ctype"), QStringLiteral("一般"));
    // Stored under 其他公司; the mail merge window test still expects 海外 in its ctype list.
    storeCategory(QStringLiteral("ctype"), QStringLiteral("海外"), QStringLiteral("其他公司"));
    storeCategory(QStringLiteral("area"), QStringLiteral("北區"));
}

void MarketingTest::TearDown()
{
    quelt::newsletter::setMailSender({});
    quelt::resetSysToolHooks();
    qsys::useSettingsFile(QString());
    SessionTest::TearDown();
}

void MarketingTest::storeContact(const QString &type, const QString &party, const QString &name, const QString &mail,
                                 const QString &kind)
{
    // Values bind by position in the column order; the company is always kMarketingComp.
    exec(QStringLiteral("insert into cusatt (comp, cus_type, cus_no, att_type, att_name, att_mail)"
                        " values (?, ?, ?, ?, ?, ?)"),
         {kMarketingComp, type, party, kind, name, mail});
}

void MarketingTest::storeTalk(const QString &type, const QString &party, const QString &date, const QString &contact,
                              const QString &kind, const QString &memo)
{
    exec(QStringLiteral("insert into cushis (comp, cus_type, cus_no, his_date, his_att, his_type, his_memo)"
                        " values (?, ?, ?, ?, ?, ?, ?)"),
         {kMarketingComp, type, party, date, contact, kind, memo});
}

void MarketingTest::storeCategory(const QString &type, const QString &name, const QString &comp)
{
    // Unlike the other helpers, the company comes from the caller.
    exec(QStringLiteral("insert into catlog (comp, cat_type, cat_name) values (?, ?, ?)"), {comp, type, name});
}

void MarketingTest::setSetting(const QString &name, const QString &value)
{
    qsys::writeSetting(name, value);
}

QStringList MarketingTest::run(const quelt::ReportDefinition &definition, const quelt::ReportInput &input,
                               const char *field)
{
    qdb::Dataset rows(&db());
    // The ok check does not stop the test, so whatever rows were loaded are still returned.
    const quelt::ReportResult result = definition.run(db(), input, rows);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    QStringList values;
    // Dataset records are numbered from 1 to recordCount.
    for (int i = 1; i <= rows.recordCount(); ++i)
        values << rows.valueAt(i, QString::fromUtf8(field)).toString();
    return values;
}

quelt::ReportInput MarketingTest::input(std::initializer_list<std::pair<const char *, const char *>> texts)
{
    quelt::ReportInput in;
    // Each pair goes into texts; a name starting with "date" goes into dates as well. For example
    // {"date1", "2024/04/01"} lands in both maps, while {"cus1", "C002"} lands only in texts.
    for (const auto &[variable, text] : texts) {
        in.texts.insert(QString::fromLatin1(variable), QString::fromUtf8(text));
        if (QLatin1String(variable).startsWith(QLatin1String("date")))
            in.dates.insert(QString::fromLatin1(variable), QString::fromUtf8(text));
    }
    return in;
}
