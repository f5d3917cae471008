/*
 * Builds a small .docx template by hand and checks the merge functions against it: mergeDocx fills
 * one record, mergeDocxRecords repeats the body once per record, and docxText and docxMarkers read
 * the results back. Each test calls makeTemplate again, so each one starts from an unmerged file
 * at the same path. One test opens the merged file with an installed soffice and skips when there
 * is none. The last two tests cover refusing unreadable input, cancelling, and safeFileName.
 */
#include <gtest/gtest.h>

#include "platform/office/docxmerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "support/testdb.h"
#include "zipmember.h"

namespace {

// Registers the document and header parts by name, so the package reads as a word-processing
// document with one header.
const char *const contentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>
</Types>)";

// Points the package at word/document.xml as its main part.
const char *const packageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>)";

// Gives header1.xml the id rId1, which the document's sectPr uses in its headerReference.
const char *const documentRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>
</Relationships>)";

// The markers as a word processor leaves them after editing: split over
// runs with their own formatting, one broken up by a proofing mark, one in
// capitals.
const char *const document =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml">
<w:body>
<w:bookmarkStart w:id="0" w:name="top"/>
<w:p w14:paraId="1A2B3C4D" w14:textId="77777777"><w:r><w:t xml:space="preserve">敬啟者 &lt;#cus</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>_na</w:t></w:r><w:proofErr w:type="spellStart"/><w:r><w:t xml:space="preserve">me&gt; 公司</w:t></w:r></w:p>
<w:p><w:r><w:t>地址:&lt;#cus_add&gt; 電話:&lt;#CUS_TEL&gt;</w:t></w:r></w:p>
<w:p><w:r><w:t>&lt;</w:t></w:r><w:r><w:t>#</w:t></w:r><w:r><w:t>cus_att&gt;&lt;#cus_mail&gt;</w:t></w:r></w:p>
<w:p><w:r><w:t>傳真&lt;#cus_fax&gt;統編&lt;#cus_inv&gt;其他&lt;#memo&gt;</w:t></w:r></w:p>
<w:bookmarkEnd w:id="0"/>
<w:sectPr><w:headerReference w:type="default" r:id="rId1"/><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>
</w:body>
</w:document>)";

// The header repeats cus_name, so a test can see whether markers outside the body are filled.
const char *const header =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:p><w:r><w:t>致 &lt;#cus_name&gt;</w:t></w:r></w:p></w:hdr>)";

// ZIP_TRUNCATE discards any file an earlier test left at this path, so the template always holds
// exactly these five parts.
QString makeTemplate()
{
    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("範本.docx"));
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    const std::pair<const char *, const char *> parts[] = {{"[Content_Types].xml", contentTypes},
                                                           {"_rels/.rels", packageRels},
                                                           {"word/_rels/document.xml.rels", documentRels},
                                                           {"word/document.xml", document},
                                                           {"word/header1.xml", header}};
    for (const auto &[name, text] : parts) {
        // The last argument 0 keeps libzip from freeing the buffer; the texts are static literals,
        // so they are still valid when zip_close reads them.
        zip_source_t *src = zip_source_buffer(z, text, strlen(text), 0);
        zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
    }
    // libzip writes the parts only at zip_close, so a failure here means there is no usable
    // template.
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

// Fills seven of the eight body markers and leaves memo out. The values cover edge cases: a line
// break in cus_att, the XML specials & and angle brackets in cus_mail and cus_inv, and an empty
// cus_fax. The key cus_tel is lower case while the document writes CUS_TEL.
qoffice::MergeRecord party(const QString &name)
{
    return {{QStringLiteral("cus_name"), name},
            {QStringLiteral("cus_add"), QStringLiteral("台北市中山區 1 號")},
            {QStringLiteral("cus_tel"), QStringLiteral("02-2345-6789")},
            {QStringLiteral("cus_att"), QStringLiteral("王小明\n業務部")},
            {QStringLiteral("cus_mail"), QStringLiteral("a&b@example.com")},
            {QStringLiteral("cus_fax"), QString()},
            {QStringLiteral("cus_inv"), QStringLiteral("<12345678>")}};
}

TEST(DocxMerge, ReplacesMarkersSplitOverRuns)
{
    const QString source = makeTemplate();
    const QString out = QDir(qtest::tempDir()).filePath(QStringLiteral("大同公司.docx"));
    const qoffice::Result r = qoffice::mergeDocx(source, out, party(QStringLiteral("大同股份有限公司")));
    ASSERT_TRUE(r.ok) << qPrintable(r.error);

    QString text;
    ASSERT_TRUE(qoffice::docxText(out, &text).ok);
    // CUS_TEL is filled from cus_tel, so names match in any case. The empty cus_fax leaves nothing
    // between 傳真 and 統編. The & and the angle brackets come back as plain text. cus_att's line
    // break does not show in this text. memo, absent from the record, stays as written. Paragraphs
    // are joined by \n.
    EXPECT_EQ(text, QStringLiteral("敬啟者 大同股份有限公司 公司\n"
                                   "地址:台北市中山區 1 號 電話:02-2345-6789\n"
                                   "王小明業務部a&b@example.com\n"
                                   "傳真統編<12345678>其他<#memo>"));
    // Only the marker the record does not name is left.
    QStringList markers;
    ASSERT_TRUE(qoffice::docxMarkers(out, &markers).ok);
    EXPECT_EQ(markers, QStringList{QStringLiteral("memo")});
    // A value of two lines keeps its line break; the header is filled too.
    EXPECT_TRUE(zipMember(out, "word/document.xml").contains("王小明</w:t><w:br/><w:t xml:space=\"preserve\">業務部"));
    EXPECT_TRUE(zipMember(out, "word/header1.xml").contains("致 大同股份有限公司"));
    // The template is untouched.
    ASSERT_TRUE(qoffice::docxMarkers(source, &markers).ok);
    // Nine markers: eight in the body plus cus_name again in the header. Finding them all shows
    // the merge wrote only to out.
    EXPECT_EQ(markers.size(), 9);
}

TEST(DocxMerge, ManyRecordsMakeOneDocument)
{
    const QString source = makeTemplate();
    const QString out = QDir(qtest::tempDir()).filePath(QStringLiteral("合併.docx"));
    const QStringList names = {QStringLiteral("甲公司"), QStringLiteral("乙公司"), QStringLiteral("丙公司")};
    QList<qoffice::MergeRecord> records;
    for (const QString &n : names) {
        records.append(party(n));
        // Giving every copy a memo value means that no marker should survive the merge.
        records.last().insert(QStringLiteral("memo"), QStringLiteral("備註"));
    }
    int calls = 0;
    // done should count 1, 2, 3 across the calls, with total always 3; returning true lets the
    // merge go on.
    ASSERT_TRUE(qoffice::mergeDocxRecords(source, out, records, [&](int done, int total) {
                    EXPECT_EQ(done, ++calls);
                    EXPECT_EQ(total, 3);
                    return true;
                }).ok);

    QString text;
    ASSERT_TRUE(qoffice::docxText(out, &text).ok);
    qsizetype at = 0;
    for (const QString &n : names) {
        // Each search starts one past the previous hit, so the names must appear in record order.
        // A missing name gives -1, which fails EXPECT_GE.
        const qsizetype found = text.indexOf(QStringLiteral("敬啟者 ") + n, at);
        EXPECT_GE(found, at) << qPrintable(n);
        at = found + 1;
    }
    // Every marker of every copy, the header's included, was replaced.
    QStringList markers;
    ASSERT_TRUE(qoffice::docxMarkers(out, &markers).ok);
    EXPECT_TRUE(markers.isEmpty()) << qPrintable(markers.join(u','));
    // Each of the three copies should show 其他 followed by its memo value.
    EXPECT_EQ(text.count(QStringLiteral("其他備註")), 3);
    const QByteArray xml = zipMember(out, "word/document.xml");
    // Three copies are separated by two page breaks, while the section properties, with the page
    // size and header reference, appear only once.
    EXPECT_EQ(xml.count("<w:br w:type=\"page\"/>"), 2);
    EXPECT_EQ(xml.count("<w:sectPr>"), 1);
    // Bookmarks and paragraph ids stay unique.
    EXPECT_EQ(xml.count("<w:bookmarkStart"), 1);
    EXPECT_EQ(xml.count("<w:bookmarkEnd"), 1);
    // With three copies in the file, a count of one means only one copy keeps the bookmark and the
    // w14:paraId.
    EXPECT_EQ(xml.count("w14:paraId="), 1);
}

TEST(DocxMerge, MergedDocumentOpensInAWordProcessor)
{
    const QString out = QDir(qtest::tempDir()).filePath(QStringLiteral("合併.docx"));
    const QStringList names = {QStringLiteral("甲公司"), QStringLiteral("乙公司")};
    ASSERT_TRUE(qoffice::mergeDocxRecords(makeTemplate(), out, {party(names.at(0)), party(names.at(1))}).ok);

    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // The soffice found on PATH may be a link; canonicalFilePath resolves it, so libswlo.so is
    // looked for beside the real program.
    const QString program = QFileInfo(office).canonicalFilePath();
    if (office.isEmpty() || !QFileInfo::exists(QFileInfo(program).dir().filePath(QStringLiteral("libswlo.so"))))
        GTEST_SKIP() << "no word processor to open the result with";
    const QString dir = QDir(qtest::tempDir()).filePath(QStringLiteral("converted"));
    QProcess p;
    // A profile of its own, so that other tests running the same program at
    // the same time do not take the conversion over.
    const QString profile = QUrl::fromLocalFile(QDir(qtest::tempDir()).filePath(QStringLiteral("profile"))).toString();
    // The Text filter writes dir/合併.txt, taking the input's base name with .txt, which is the file
    // read below.
    p.start(office, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                     QStringLiteral("--convert-to"), QStringLiteral("txt:Text"), QStringLiteral("--outdir"), dir, out});
    // Waits at most 120 seconds; a conversion still running then fails the test.
    ASSERT_TRUE(p.waitForFinished(120000));
    QFile txt(QDir(dir).filePath(QStringLiteral("合併.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QString converted = QString::fromUtf8(txt.readAll());
    for (const QString &n : names)
        EXPECT_TRUE(converted.contains(QStringLiteral("敬啟者 ") + n)) << qPrintable(converted);
}

TEST(DocxMerge, RefusesWhatIsNotATemplate)
{
    const QString dir = qtest::tempDir();
    const QString plain = QDir(dir).filePath(QStringLiteral("letter.doc"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a document");
    f.close();
    // One path does not exist and the other is plain text, not a zip. Both must fail with the same
    // open-failure prefix and leave no output.
    for (const QString &path : {QDir(dir).filePath(QStringLiteral("none.docx")), plain}) {
        SCOPED_TRACE(qPrintable(path));
        const QString out = QDir(dir).filePath(QStringLiteral("out.docx"));
        // With an empty record, the failure can only come from the input file.
        const qoffice::Result r = qoffice::mergeDocx(path, out, {});
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("無法開啟檔案"))) << qPrintable(r.error);
        EXPECT_FALSE(QFile::exists(out));
    }
    // Stopped half-way, nothing is written.
    const QString out = QDir(dir).filePath(QStringLiteral("stopped.docx"));
    const qoffice::Result r =
        qoffice::mergeDocxRecords(makeTemplate(), out, {party(QStringLiteral("甲")), party(QStringLiteral("乙"))},
                                  [](int, int) { return false; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(QFile::exists(out));
}

TEST(DocxMerge, SafeFileNames)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("大同"), QStringLiteral("大同")},
        {QStringLiteral("A/B:C"), QStringLiteral("A_B_C")},
        {QStringLiteral(" .. "), QStringLiteral("_")},
        {QString(), QStringLiteral("_")},
        {QStringLiteral("x?*\"<>|\\"), QStringLiteral("x_______")},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(qoffice::safeFileName(in), out) << qPrintable(in);
}

} // namespace
