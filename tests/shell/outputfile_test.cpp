// The output-file service: a file reaches its target only whole, a failed
// export leaves the earlier file, and "轉檔完成!" comes after the file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/outputfile.h"
#include "shell/systools.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing target fails every
// comparison below, since each one expects non-empty contents.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Refuses on an open failure or a short write; the default-constructed Result is what these tests
// treat as success.
quelt::Result writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return quelt::Result::refused(QStringLiteral("write failed"));
    return {};
}

class OutputFileTest : public ::testing::Test {
protected:
    // Points main_app_path at a fresh temporary folder, so the output folder is created under it
    // and each test starts with no files.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedPath = main_app_path;
        main_app_path = m_dir.path();
    }
    void TearDown() override
    {
        main_app_path = m_savedPath;
        // Restores the program path and clears the hooks, since the export test replaces
        // openDocument with its own recorder.
        quelt::resetSysToolHooks();
    }
    // Everything in the output folder, hidden files too.
    QStringList folderEntries() const
    {
        // Hidden and system files are listed too, so a leftover part file of any name would still
        // show up.
        return QDir(quelt::outputFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QTemporaryDir m_dir;
    QString m_savedPath;
};

TEST_F(OutputFileTest, FolderIsTempInTheProgramFolder)
{
    // The path is the program folder, then "temp", then the given name.
    EXPECT_EQ(quelt::outputFilePath(QStringLiteral("單據.rtf")),
              QDir(m_dir.path()).filePath(QStringLiteral("temp/單據.rtf")));
    EXPECT_TRUE(QFileInfo(quelt::outputFolder()).isDir());
}

TEST_F(OutputFileTest, OnlyAWholeFileReplacesTheEarlierOne)
{
    const QString target = quelt::outputFilePath(QStringLiteral("list.csv"));
    ASSERT_TRUE(quelt::writeOutputFile(target, [](const QString &part) { return writeBytes(part, "first"); }).ok());
    EXPECT_EQ(readAll(target), QByteArray("first"));

    struct Case {
        const char *name;
        std::function<quelt::Result(const QString &)> write;
    };
    const Case failures[] = {
        {"refused after writing half",
         [](const QString &part) {
             (void)writeBytes(part, "half");
             return quelt::Result::refused(QStringLiteral("disk full"));
         }},
        {"reports success but wrote nothing", [](const QString &) { return quelt::Result(); }},
    };
    // Each failing writer must leave "first" in place and no part file beside list.csv. The second
    // case shows that a success Result alone does not land the file when no part was written.
    for (const Case &c : failures) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(quelt::writeOutputFile(target, c.write).ok());
        EXPECT_EQ(readAll(target), QByteArray("first"));
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("list.csv")});
    }

    ASSERT_TRUE(quelt::writeOutputFile(target, [](const QString &part) { return writeBytes(part, "second"); }).ok());
    EXPECT_EQ(readAll(target), QByteArray("second"));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("list.csv")});
}

TEST_F(OutputFileTest, BatchLandsAllPagesOrNone)
{
    const QString page1 = quelt::outputFilePath(QStringLiteral("S1_1.jpg"));
    const QString page2 = quelt::outputFilePath(QStringLiteral("S1_2.jpg"));
    {
        // This batch goes out of scope without commit; the empty folder that follows shows its
        // part file was removed.
        quelt::OutputBatch abandoned;
        ASSERT_TRUE(writeBytes(abandoned.partPath(page1), "p1").ok());
    }
    EXPECT_TRUE(folderEntries().isEmpty());

    quelt::OutputBatch batch;
    ASSERT_TRUE(writeBytes(batch.partPath(page1), "p1").ok());
    ASSERT_TRUE(writeBytes(batch.partPath(page2), "p2").ok());
    // Before commit the pages exist only as parts, so the target path is still absent.
    EXPECT_FALSE(QFileInfo::exists(page1));
    ASSERT_TRUE(batch.commit().ok());
    EXPECT_EQ(readAll(page1), QByteArray("p1"));
    EXPECT_EQ(readAll(page2), QByteArray("p2"));
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("S1_1.jpg"), QStringLiteral("S1_2.jpg")}));
}

TEST_F(OutputFileTest, ExportSaysDoneOnlyOnceTheFileIsThere)
{
    qui::MessageScript script;
    QStringList opened;
    bool existedWhenSaidDone = false;
    const QString target = quelt::outputFilePath(QStringLiteral("匯出檔案.xlsx"));
    // Records the path it is asked to open, and whether a message had already been shown and the
    // file already existed at that moment.
    quelt::sysToolHooks().openDocument = [&](const QString &path) {
        opened << path;
        existedWhenSaidDone = !script.messages().empty() && QFileInfo::exists(path);
        return true;
    };
    EXPECT_TRUE(quelt::exportOutputFile(target, [](const QString &part) { return writeBytes(part, "x"); }));
    EXPECT_EQ(script.lastText(), QStringLiteral("轉檔完成!\n") + QDir::toNativeSeparators(target)
                                     + QStringLiteral("\n按確定後開啟此檔案。"));
    EXPECT_EQ(opened, QStringList{target});
    EXPECT_TRUE(existedWhenSaidDone);

    opened.clear();
    // A refusal shows its own text as the message, opens nothing, and keeps the "x" written by the
    // earlier export.
    EXPECT_FALSE(quelt::exportOutputFile(
        target, [](const QString &) { return quelt::Result::refused(QStringLiteral("無法寫入")); }));
    EXPECT_EQ(script.lastText(), QStringLiteral("無法寫入"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(readAll(target), QByteArray("x"));
}

} // namespace
