/*
 * Prepares each import test's database and session and gives the tests helpers that read rows back
 * and write workbooks. SetUp runs the session setup first, logs in on PC1, replaces the file
 * chooser with one that returns an empty path, then stores the company, two warehouses, five
 * products and six parties. TearDown puts the empty chooser back before the session teardown. row
 * and scratchRows turn query results into texts for comparison, writeSheet builds .xlsx files in
 * the fixture's temporary directory, and storeHeader writes a bare document header.
 */
#include "importfixture.h"

#include <QDir>

#include "common/globals.h"
#include "imports/spreadsheetimportdialog.h"
#include "platform/office/xlsxwriter.h"

void ImportTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
    logInToTrade(kComp, kStore);
    main_user_computer = QStringLiteral("PC1");
    // The chooser is static, so replacing it keeps any browse from opening a real file dialog.
    SpreadsheetImportDialog::chooseFile = [](QWidget *) { return QString(); };

    storeCompany(kComp);
    qtest::Warehouse(kStore).store(db(), kComp);
    qtest::Warehouse(QStringLiteral("門市")).store(db(), kComp);
    const struct {
        const char *number, *name;
        double list;
    } products[] = {
        {"A001", "螺絲", 100}, {"A002", "螺帽", 50}, {"A003", "墊片", 0}, {"007", "零零七", 150}, {"B-12", "彈簧", 40}};
    for (const auto &p : products)
        qtest::Product(QString::fromUtf8(p.number))
            .name(QString::fromUtf8(p.name))
            .listPrice(p.list)
            .cost(10)
            .store(db(), kComp);
    // Parties of each tax kind: C001 外加, C002 內含, C003 免稅, C004 none;
    // suppliers S001 外加, S002 免稅.
    const char *parties[][4] = {{"C", "C001", "大同", "外加"},   {"C", "C002", "小明", "內含"},
                                {"C", "C003", "免稅店", "免稅"}, {"C", "C004", "無稅別", ""},
                                {"S", "S001", "永豐", "外加"},   {"S", "S002", "海外", "免稅"}};
    for (const auto &p : parties)
        qtest::Party(QString::fromUtf8(p[0]), QString::fromUtf8(p[1]))
            .name(QString::fromUtf8(p[2]))
            .fullName(QString::fromUtf8(p[2]) + QStringLiteral("公司"))
            .phone(QStringLiteral("02-1"))
            .set(QStringLiteral("cus_tel2"), QStringLiteral("02-2"))
            .set(QStringLiteral("cus_fax"), QStringLiteral("02-3"))
            .set(QStringLiteral("cus_moible"), QStringLiteral("0911"))
            .address(QStringLiteral("台北市"))
            .contact(QStringLiteral("王先生"))
            .set(QStringLiteral("cus_sale"), QStringLiteral("業務甲"))
            .set(QStringLiteral("cus_inv"), QStringLiteral("12345678"))
            .set(QStringLiteral("cus_title"), QStringLiteral("抬頭"))
            .tax(QString::fromUtf8(p[3]))
            .store(db(), kComp);
}

void ImportTest::TearDown()
{
    // A test may swap the static chooser for one returning its own file, so it is reset here
    // before the next test runs.
    SpreadsheetImportDialog::chooseFile = [](QWidget *) { return QString(); };
    SessionTest::TearDown();
}

QStringList ImportTest::row(const QString &sql, const QVariantList &values)
{
    QStringList texts;
    const auto rows = db().rows(sql, values);
    // No row gives an empty list; only the first row is read when there are several.
    if (rows.empty())
        return texts;
    for (const QVariant &v : rows.front()) {
        if (v.isNull())
            texts << QString();
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            texts << QString::number(v.toDouble(), 'g', 15);
        else
            texts << v.toString();
    }
    return texts;
}

QString ImportTest::writeSheet(const QString &fileName, const QStringList &titles, const QList<QStringList> &rows,
                               const QString &sheetName)
{
    const QString path = QDir(m_files.path()).filePath(fileName);
    qoffice::XlsxWriter writer(path);
    // EXPECT is used rather than ASSERT because a gtest ASSERT needs a void function and this one
    // returns the path.
    EXPECT_TRUE(writer.open());
    EXPECT_TRUE(writer.addSheet(sheetName));
    for (int c = 0; c < titles.size(); ++c)
        writer.writeText(1, c + 1, titles.at(c));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            if (!rows.at(r).at(c).isEmpty())
                writer.writeValue(r + 2, c + 1, rows.at(r).at(c));
    EXPECT_TRUE(writer.close()) << writer.error().toStdString();
    return path;
}

QList<QStringList> ImportTest::scratchRows()
{
    QList<QStringList> list;
    // Only rows of this company, user and computer with type EXCEL are read, in qrowid order,
    // which follows the sheet.
    for (const QVariantList &r :
         db().rows(QStringLiteral("select P01, P02, P03, P04, P05, P06, P07, P08, P09, P10, P11, P12, P13, P14, P15 "
                                  "from report1 where comp = ? and account = ? and login_host = ? and type = 'EXCEL' "
                                  "order by qrowid"),
                   {kComp, main_user_no, main_user_computer})) {
        QStringList texts;
        for (const QVariant &v : r)
            texts << v.toString();
        list << texts;
    }
    return list;
}

void ImportTest::storeHeader(const QString &kind, const QString &number)
{
    qtest::Document(kind, number)
        .date(QStringLiteral("2024/05/01"))
        .set(QStringLiteral("stock_expno"), QStringLiteral(""))
        .set(QStringLiteral("stock_express"), QStringLiteral(""))
        .store(db(), kComp);
}
