// The word mail merge: the party list without a window as a table of
// cases, and the window offscreen: the empty template path, a letter per
// listed party with every marker replaced (read back from its XML), two
// parties of one short name, a template without markers, and printing only
// this merge's letters.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include "common/globals.h"
#include "marketingfixture.h"
#include "platform/office/docxmerge.h"
#include "service/customerqueries.h"
#include "service/mailmerge.h"
#include "service/mailmergewindow.h"
#include "shell/outputfile.h"
#include "support/testdb.h"
#include "zipmember.h"

namespace {

// Together with kPackageRels and the body that makeDocx wraps, this makes the three members of
// each template package the tests write: extension defaults plus an override that types
// /word/document.xml as the main document.
const char *const kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
</Types>)";

// The package relationship that points rId1 at word/document.xml as the office document, so the
// body can be found from the package root.
const char *const kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>)";

// Every marker, one split over runs of their own formatting, one in
// capitals, one twice.
const char *const kLetterBody =
    R"(<w:p><w:r><w:t xml:space="preserve">致 &lt;#cus</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>_name&gt;</w:t></w:r></w:p>
<w:p><w:r><w:t>地址:&lt;#cus_add&gt; 電話:&lt;#CUS_TEL&gt;</w:t></w:r></w:p>
<w:p><w:r><w:t>聯絡人:&lt;#cus_att&gt; 郵件:&lt;#cus_mail&gt;</w:t></w:r></w:p>
<w:p><w:r><w:t>傳真:&lt;#cus_fax&gt; 統編:&lt;#cus_inv&gt; 再致 &lt;#cus_name&gt;</w:t></w:r></w:p>)";

// One paragraph with no "<#" marker, so a merge has nothing to replace in it.
const char *const kPlainBody = R"(<w:p><w:r><w:t>敬啟者 年終特賣</w:t></w:r></w:p>)";

// Wraps the body in w:document and w:body with an empty sectPr and zips it with the two fixed
// members into tempDir/name. ZIP_TRUNCATE replaces any earlier file of that name, which matters
// because 信函.docx is written by two tests.
QString makeDocx(const QString &name, const char *body)
{
    const QByteArray document = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)")
                                + body + "<w:sectPr/></w:body></w:document>";
    QString path = QDir(qtest::tempDir()).filePath(name);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    const std::pair<const char *, QByteArray> parts[] = {
        {"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kPackageRels}, {"word/document.xml", document}};
    // zip_source_buffer is given freep 0 and only reads the data at zip_close, so the buffers must
    // outlive the loop; parts and document live until the close below.
    for (const auto &[member, text] : parts) {
        zip_source_t *src = zip_source_buffer(z, text.constData(), zip_uint64_t(text.size()), 0);
        zip_file_add(z, member, src, ZIP_FL_OVERWRITE);
    }
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

// Records the file names handed to the printer hook, in call order, and keeps the window's static
// template chooser so a test may swap it.
class MailMergeTest : public MarketingTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MarketingTest::SetUp());
        // Taken here, not at static start-up: the program's chooser may not exist yet then.
        chooseTemplate = MailMergeWindow::chooseTemplateFile;
        // These entry dates split the date cases: C001 and S001 fall in March, C002 on May 1, C003
        // on May 10. So "from 2024/04/01" with type 客戶 gives C002 and C003, and "up to 2024/03/31"
        // gives C001 and S001.
        exec(QStringLiteral("update custom set cus_date = '2024/03/01' where cus_no in ('C001', 'S001')"));
        exec(QStringLiteral("update custom set cus_date = '2024/05/01' where cus_no = 'C002'"));
        exec(QStringLiteral("update custom set cus_date = '2024/05/10' where cus_no = 'C003'"));
        // C001's phone and fax are the values the letter test looks for in its first letter.
        exec(QStringLiteral("update custom set cus_tel1 = '02-1111', cus_fax = '02-2222' where cus_no = 'C001'"));
        // No real printing: each path is reduced to its file name and reported as a success, so a
        // test can compare the printed list with the expected letter names.
        quelt::mailmerge::setFilePrinter([this](const QString &path) {
            printed << QFileInfo(path).fileName();
            return quelt::Result();
        });
    }
    void TearDown() override
    {
        // The hook and the chooser are put back before the base teardown, so the next test starts
        // from the program's own chooser and no printer hook.
        quelt::mailmerge::setFilePrinter({});
        MailMergeWindow::chooseTemplateFile = chooseTemplate;
        MarketingTest::TearDown();
    }

    // Reads the raw XML member, where a marker left unreplaced still shows as "&lt;#".
    static QString letterXml(const QString &path) { return QString::fromUtf8(zipMember(path, "word/document.xml")); }

    QStringList printed;
    std::function<QString(QWidget *)> chooseTemplate;
};

TEST_P(MailMergeTest, ThePartyListCombinesItsFilters)
{
    struct Case {
        const char *name;
        quelt::ReportInput input;
        QStringList parties;
    };
    // Each row gives filters and the cus_no values expected in order. With type 客戶 and ctype VIP
    // only C001 and C003 match, because C002 is 一般 and S001 is a supplier. Without a type, area 北區
    // also takes S001. A value holding a quote matches nothing, yet run still expects the query to
    // succeed.
    const Case cases[] = {
        {"customers of the company only", input({{"type", "客戶"}}), {"C001", "C002", "C003"}},
        {"suppliers", input({{"type", "廠商"}}), {"S001"}},
        {"a list compared exactly", input({{"type", "客戶"}, {"ctype", "VIP"}}), {"C001", "C003"}},
        {"area over both kinds", input({{"area", "北區"}}), {"C001", "C003", "S001"}},
        {"trade and source", input({{"biz", "食品"}, {"source", "展覽"}}), {"C002"}},
        {"entered from a day on", input({{"type", "客戶"}, {"date1", "2024/04/01"}}), {"C002", "C003"}},
        {"entered up to a day", input({{"date2", "2024/03/31"}}), {"C001", "S001"}},
        {"a from number without a to number", input({{"type", "客戶"}, {"cus1", "C002"}}), {"C002", "C003"}},
        {"a number range", input({{"type", "客戶"}, {"cus1", "C001"}, {"cus2", "C002"}}), {"C001", "C002"}},
        {"a quote in a list value", input({{"area", "北'區"}}), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // run reads the cus_no column of every returned row; C009 of the other company is in no
        // expected list.
        EXPECT_EQ(run(quelt::mailMergeDefinition(), c.input, "cus_no"), c.parties);
    }
}

TEST_P(MailMergeTest, AnEmptyTemplatePathIsRefused)
{
    MailMergeWindow w;
    EXPECT_EQ(w.objectName(), QStringLiteral("custoword"));
    // Merging is off until a query has listed parties.
    EXPECT_FALSE(w.mergeButton()->isEnabled());
    // The code lists are every company's.
    auto *categories = qobject_cast<QComboBox *>(w.filterControl(QStringLiteral("ctype")));
    ASSERT_NE(categories, nullptr);
    EXPECT_GE(categories->findText(QStringLiteral("海外")), 0);
    EXPECT_EQ(w.filterText(QStringLiteral("type")), QStringLiteral("客戶"));
    w.queryButton()->click();
    ASSERT_TRUE(w.mergeButton()->isEnabled());
    // Two spaces count as an empty path, so a critical message is shown and neither letters nor
    // .docx files are made.
    w.templateEdit()->setText(QStringLiteral("  "));
    w.mergeButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("WORD 檔案路徑不可以為空!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Critical);
    EXPECT_TRUE(w.letters().isEmpty());
    EXPECT_TRUE(QDir(quelt::outputFolder()).entryList({QStringLiteral("*.docx")}).isEmpty());
}

// The filters 北區 and 客戶 match C001, C003 and C004; S001 is a supplier. Letters are named
// cus_no_shortname.docx, so C001 and C004, both 甲公司, get two files.
TEST_P(MailMergeTest, EachPartyGetsALetterWithEveryMarkerReplaced)
{
    // A second customer sharing C001's short name keeps a letter of its own.
    ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C004"))
                    .name(QStringLiteral("甲公司"))
                    .fullName(QStringLiteral("甲公司 南部分店"))
                    .address(QStringLiteral("高雄市"))
                    .set(QStringLiteral("cus_area"), QStringLiteral("北區"))
                    .store(db(), kMarketingComp));
    // A letter of an earlier merge is not printed again.
    QFile stale(quelt::outputFilePath(QStringLiteral("C999_舊信.docx")));
    // An empty .docx in the output folder; the printed list must still hold only this merge's
    // three names.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    MailMergeWindow w;
    MailMergeWindow::chooseTemplateFile = [](QWidget *) { return makeDocx(QStringLiteral("信函.docx"), kLetterBody); };
    w.chooseTemplateButton()->click();
    EXPECT_TRUE(w.templateEdit()->text().endsWith(QStringLiteral("信函.docx")));
    w.setFilterText(QStringLiteral("area"), QStringLiteral("北區"));
    w.setFilterText(QStringLiteral("type"), QStringLiteral("客戶"));
    w.queryButton()->click();

    // The next question is answered Yes, so every letter goes to the printer hook.
    script->answer(QMessageBox::Yes);
    w.mergeButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("是否要進行列印?"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("列印確認"));
    EXPECT_EQ(script->messages().back().defaultButton, QMessageBox::No);
    // Expected in cus_no order, which is also the order the printer hook must see.
    const QStringList names{QStringLiteral("C001_甲公司.docx"), QStringLiteral("C003_50%折扣行.docx"),
                            QStringLiteral("C004_甲公司.docx")};
    ASSERT_EQ(w.letters().size(), 3);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(QFileInfo(w.letters().at(i)).fileName(), names.at(i));
    EXPECT_EQ(printed, names);

    const QString first = letterXml(w.letters().at(0));
    // No escaped marker is left, not even the cus_name split over a bold run or the capitalised
    // CUS_TEL.
    EXPECT_FALSE(first.contains(QStringLiteral("&lt;#"))) << first.toStdString();
    // cus_name appears twice in the template and takes the full name, not the short one.
    EXPECT_EQ(first.count(QStringLiteral("甲股份有限公司")), 2);
    for (const char *value : {"台北市信義路1號", "02-1111", "王小明", "a@x.tw", "02-2222", "12345678"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(value))) << value;
    QStringList left;
    // docxMarkers lists the markers still in a file; for C004 it must find none.
    ASSERT_TRUE(qoffice::docxMarkers(w.letters().at(2), &left).ok);
    EXPECT_TRUE(left.isEmpty());
    EXPECT_TRUE(letterXml(w.letters().at(2)).contains(QStringLiteral("甲公司 南部分店")));
    // A party without a full name gets an empty text.
    QString text;
    ASSERT_TRUE(qoffice::docxText(w.letters().at(1), &text).ok);
    // C003 has no full name, so the first paragraph is only "致 " before the line break.
    EXPECT_TRUE(text.startsWith(QStringLiteral("致 \n"))) << text.toStdString();
}

TEST_P(MailMergeTest, ATemplateWithoutMarkersIsCopiedUnchanged)
{
    MailMergeWindow w;
    const QString plain = makeDocx(QStringLiteral("通知.docx"), kPlainBody);
    w.templateEdit()->setText(plain);
    // Only S001 is a supplier, so one letter is made; answering No leaves the printer hook unused.
    w.setFilterText(QStringLiteral("type"), QStringLiteral("廠商"));
    w.queryButton()->click();
    script->answer(QMessageBox::No);
    w.mergeButton()->click();
    ASSERT_EQ(w.letters().size(), 1);
    EXPECT_TRUE(printed.isEmpty());
    QString original, copy;
    ASSERT_TRUE(qoffice::docxText(plain, &original).ok);
    ASSERT_TRUE(qoffice::docxText(w.letters().first(), &copy).ok);
    // Compared as extracted text, not as bytes of the package.
    EXPECT_EQ(copy, original);
    EXPECT_EQ(copy.trimmed(), QStringLiteral("敬啟者 年終特賣"));
}

TEST_P(MailMergeTest, AMissingTemplateOrPrintingServiceIsTold)
{
    MailMergeWindow w;
    w.queryButton()->click();
    w.templateEdit()->setText(QDir(qtest::tempDir()).filePath(QStringLiteral("沒有這個.docx")));
    // A path to a file that does not exist is refused as bad data, with no letters made.
    w.mergeButton()->click();
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_TRUE(w.letters().isEmpty());

    // No printing service on the path: a clear message, the letters kept.
    quelt::mailmerge::setFilePrinter({});
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(qtest::tempDir()));
    w.templateEdit()->setText(makeDocx(QStringLiteral("信函.docx"), kLetterBody));
    script->answer(QMessageBox::Yes);
    w.mergeButton()->click();
    // PATH is put back right after the click, before any check, so a failed check cannot leave it
    // changed.
    qputenv("PATH", path);
    EXPECT_EQ(lastText(), QStringLiteral("此電腦沒有安裝列印服務, 無法列印!"));
    // The default type 客戶 lists C001, C002 and C003; their letters stay on disk though printing
    // failed.
    EXPECT_EQ(w.letters().size(), 3);
    for (const QString &letter : w.letters())
        EXPECT_TRUE(QFileInfo::exists(letter));
}

QUELT_INSTANTIATE_ENGINES(MailMergeTest);

} // namespace
