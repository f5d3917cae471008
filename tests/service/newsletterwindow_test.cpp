// The newsletter window offscreen: a new newsletter numbered at once, the
// date renumbering it without touching its recipients, recipients from the
// contacts and a text file pending until "存檔", two clerks saving the
// recipients of one newsletter, the lookup, delete, and a batch driven tick
// by tick (no waiting) with a stub sender.

#include <QDir>
#include <QFile>

#include "common/globals.h"
#include "marketingfixture.h"
#include "service/newsletterlookup.h"
#include "service/newsletterrecipientpicker.h"
#include "service/newsletterwindow.h"
#include "support/pickerinput.h"
#include "support/testdb.h"
#include "support/typing.h"

namespace nl = quelt::newsletter;

namespace {

// The window's three static hooks are replaced by lambdas that answer from the fields below, so no
// file dialog, contact picker or lookup opens offscreen. SetUp keeps the originals and TearDown
// puts them back, because the lambdas capture this fixture.
class NewsletterWindowTest : public MarketingTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MarketingTest::SetUp());
        m_chooseFile = NewsletterWindow::chooseFile;
        m_pickContacts = NewsletterWindow::pickContacts;
        m_lookUp = NewsletterWindow::lookUp;
        NewsletterWindow::chooseFile = [this](QWidget *, const QString &) { return chosenFile; };
        NewsletterWindow::pickContacts = [this](QWidget *) { return picked; };
        // Each lookup records its keyword. An empty lookupChoice answers as a lookup left without
        // a choice.
        NewsletterWindow::lookUp = [this](QWidget *, const QString &keyword) {
            lookedFor << keyword;
            return lookupChoice;
        };
    }
    void TearDown() override
    {
        NewsletterWindow::chooseFile = m_chooseFile;
        NewsletterWindow::pickContacts = m_pickContacts;
        NewsletterWindow::lookUp = m_lookUp;
        MarketingTest::TearDown();
    }

    // Finds the edit bound to the field, types into it, then moves focus away as a clerk would.
    void type(NewsletterWindow &w, const char *field, const QString &text)
    {
        qui::DBEdit *edit = w.edit(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr);
        qtest::typeInto(edit, text);
        qtest::leave(edit);
    }

    // Every call writes UTF-8 text to the same path, so a later file replaces the earlier one.
    QString writeFile(const QString &text)
    {
        QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("addresses.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return path;
    }

    decltype(NewsletterWindow::chooseFile) m_chooseFile;
    decltype(NewsletterWindow::pickContacts) m_pickContacts;
    decltype(NewsletterWindow::lookUp) m_lookUp;
    QString chosenFile;
    QList<nl::Recipient> picked;
    QStringList lookedFor;
    std::optional<QString> lookupChoice;
};

TEST_P(NewsletterWindowTest, ANewNewsletterIsNumberedAndSavedWithItsRecipients)
{
    // A newsletter of 其他公司 shares the new newsletter's date, 2024/05/17. The company's first
    // newsletter therefore takes sequence 02 after it: M113051702.
    exec(QStringLiteral("insert into mail_m (comp, mail_no, mail_date, mail_smtp, mail_sendmail)"
                        " values ('其他公司', 'M113051701', '2024/05/17', 'other.host', 'o@x.tw')"));
    NewsletterWindow w;
    EXPECT_EQ(w.objectName(), QStringLiteral("sendmail"));
    // The settings, body and recipients lie on one page "郵件設定".
    ASSERT_EQ(w.pages()->count(), 1);
    EXPECT_EQ(w.pages()->tabText(0), QStringLiteral("郵件設定"));
    EXPECT_TRUE(w.pages()->widget(0)->isAncestorOf(w.edit(QStringLiteral("mail_smtp"))));
    EXPECT_TRUE(w.pages()->widget(0)->isAncestorOf(w.batchButton()));
    // No newsletter of the company yet: a new one at once, numbered after
    // the other company's of the day.
    ASSERT_EQ(w.newsletters().state(), qdb::DatasetState::Insert);
    EXPECT_EQ(w.newsletters().fieldByName(QStringLiteral("mail_no")).asString(), QStringLiteral("M113051702"));
    EXPECT_EQ(w.newsletters().fieldByName(QStringLiteral("mail_date")).asString(), QStringLiteral("2024/05/17"));
    // A new, unsaved newsletter can still change its date through the calendar, while browsing and
    // printing stay off.
    EXPECT_TRUE(w.calendarButton()->isEnabled());
    EXPECT_FALSE(w.browseButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->printButton()->isEnabled());

    type(w, "mail_smtp", QStringLiteral("mail.shop.tw"));
    type(w, "mail_sendmail", QStringLiteral("news@shop.tw"));
    type(w, "mail_title", QStringLiteral("五月號"));
    // The first pick adds two recipients. The second pick repeats 王小明's address and adds nothing.
    picked = {{QStringLiteral("王小明"), QStringLiteral("a1@x.tw")},
              {QStringLiteral("林美"), QStringLiteral("a2@x.tw")}};
    w.contactsButton()->click();
    picked = {{QStringLiteral("王小明"), QStringLiteral("a1@x.tw")}};
    w.contactsButton()->click(); // already a recipient: nothing added
    chosenFile.clear();
    w.textFileButton()->click(); // a cancelled dialog adds none
    chosenFile = writeFile(QStringLiteral("x@x.tw\nx@x.tw\n"));
    w.textFileButton()->click();
    // A day picked for the new newsletter renumbers it; its recipients stay.
    w.applyDate(QDate(2011, 1, 5));
    // Picking 2011/01/05 renumbers the unsaved newsletter to M100010501. The four pending
    // recipients stay: two contacts and two file lines.
    EXPECT_EQ(w.newsletters().fieldByName(QStringLiteral("mail_no")).asString(), QStringLiteral("M100010501"));
    EXPECT_EQ(w.recipients().recordCount(), 4);
    // mail_cus is still empty, because the recipients are written only by the save.
    EXPECT_EQ(count(QStringLiteral("select count(*) from mail_cus")), 0); // pending until saved
    ASSERT_TRUE(w.toolbar()->saveButton()->isEnabled());

    w.toolbar()->saveButton()->click();
    // The save shows no message; lastText is streamed only to name any message that does appear.
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select mail_no || '|' || mail_date || '|' || mail_smtp || '|' || mail_title"
                                    " from mail_m where comp = ?"),
                     {kMarketingComp}),
              QStringList{"M100010501|2011/01/05|mail.shop.tw|五月號"});
    // Contacts keep their names and file lines their numbers, stored in the order they were added.
    EXPECT_EQ(column(QStringLiteral("select mail_cus || '|' || mail_cusmail from mail_cus"
                                    " where comp = ? and mail_no = 'M100010501' order by qrowid"),
                     {kMarketingComp}),
              (QStringList{"王小明|a1@x.tw", "林美|a2@x.tw", "1|x@x.tw", "2|x@x.tw"}));
    // Once the newsletter is saved its date can no longer be picked, and browsing turns on.
    EXPECT_FALSE(w.calendarButton()->isEnabled());
    EXPECT_TRUE(w.browseButton()->isEnabled());

    // The next new one takes the host and sender the window remembered
    // when it opened (none here) and today's number.
    w.toolbar()->addButton()->click();
    // A new newsletter after the save takes sequence 02 of the same day, M100010502, with an empty
    // list. Cancel goes back to M100010501 and its four recipients.
    EXPECT_EQ(w.newsletters().fieldByName(QStringLiteral("mail_no")).asString(), QStringLiteral("M100010502"));
    EXPECT_EQ(w.recipients().recordCount(), 0);
    w.toolbar()->cancelButton()->click();
    EXPECT_EQ(w.newsletters().fieldByName(QStringLiteral("mail_no")).asString(), QStringLiteral("M100010501"));
    EXPECT_EQ(w.recipients().recordCount(), 4);
}

// Clerk A (on a connection of its own) saves the recipients of a stored
// newsletter while clerk B's window shows them: B's save is refused,
// nothing of it written, and B sees A's list; typed again, it is stored,
// and a contact A added is not added twice.
TEST_P(NewsletterWindowTest, RecipientsSavedOverAnotherClerksAreRefusedAndShowTheirs)
{
    // Each case runs the same story. B saves three picked contacts, and A changes the stored list
    // over a second connection. B's next save is refused and reloads A's list, and B's same edits,
    // made again, are stored.
    const struct {
        const char *name;
        std::function<void(qdb::Dataset &)> theirs; // A's change of the stored list
        QList<nl::Recipient> picked;                // B's contacts, picked twice
        // In the first case A removes row 0, so 陳一 moves from row 2 to row 1 in the reloaded list,
        // and the second try types one row up.
        int typedRow;                               // B types an address there (-1 none), then one row up
        QStringList afterTheirs;
        QStringList afterMine;
    } cases[] = {
        {"A removes the first, B changes the third",
         [](qdb::Dataset &list) {
             list.first();
             list.remove();
         },
         {},
         2,
         {"林美|a2@x.tw", "陳一|a3@x.tw"},
         {"林美|a2@x.tw", "陳一|b3@x.tw"}},
        {"both add one contact",
         [](qdb::Dataset &list) {
             // A adds 黃二, whom B also picks. On B's second save only 吳三 is new, because 黃二's
             // address is already in the list.
             nl::addContacts(list, {{QStringLiteral("黃二"), QStringLiteral("a4@x.tw")}});
         },
         {{QStringLiteral("黃二"), QStringLiteral("a4@x.tw")}, {QStringLiteral("吳三"), QStringLiteral("a5@x.tw")}},
         -1,
         {"王小明|a1@x.tw", "林美|a2@x.tw", "陳一|a3@x.tw", "黃二|a4@x.tw"},
         {"王小明|a1@x.tw", "林美|a2@x.tw", "陳一|a3@x.tw", "黃二|a4@x.tw", "吳三|a5@x.tw"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied, so the window opens with no newsletter and starts a new one.
        exec(QStringLiteral("delete from mail_cus"));
        exec(QStringLiteral("delete from mail_m"));
        NewsletterWindow b;
        type(b, "mail_title", QStringLiteral("五月號"));
        picked = {{QStringLiteral("王小明"), QStringLiteral("a1@x.tw")},
                  {QStringLiteral("林美"), QStringLiteral("a2@x.tw")},
                  {QStringLiteral("陳一"), QStringLiteral("a3@x.tw")}};
        b.contactsButton()->click();
        b.toolbar()->saveButton()->click();
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        // This is the number the save gave, read back so the stored rows can be queried by it.
        const QString number = b.newsletters().fieldByName(QStringLiteral("mail_no")).asString();
        const auto stored = [&] {
            return column(QStringLiteral("select mail_cus || '|' || mail_cusmail from mail_cus"
                                         " where comp = ? and mail_no = ? order by qrowid"),
                          {kMarketingComp, number});
        };
        const auto shown = [&] { return qtest::rowsOf(b.recipients(), {"mail_cus", "mail_cusmail"}); };
        ASSERT_EQ(shown().size(), 3);

        {
            // A second connection to the same database stands for clerk A. The block ends before B
            // saves, closing A's datasets and connection.
            const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
            qdb::Dataset letters(other.get()), recipients(other.get());
            letters.setCachedUpdates(true);
            recipients.setCachedUpdates(true);
            ASSERT_TRUE(nl::openNewsletters(letters, kMarketingComp));
            ASSERT_TRUE(letters.locate(QStringLiteral("mail_no"), {number}));
            ASSERT_TRUE(nl::openRecipients(recipients, kMarketingComp, number));
            c.theirs(recipients);
            // A's save has to succeed, because B's refusal below is checked against the list it
            // stores.
            const auto saved = nl::save(*other, letters, recipients, false);
            ASSERT_TRUE(saved) << saved.message().toStdString();
        }
        ASSERT_EQ(stored(), c.afterTheirs);

        // again marks the second try, which types one row higher to follow a removed first row.
        // The picked contacts are clicked in both tries.
        const auto mine = [&](bool again) {
            picked = c.picked;
            if (!picked.isEmpty())
                b.contactsButton()->click();
            if (c.typedRow >= 0) {
                // The grid gets focus, then the cell at the row is opened with F2 and typed into.
                qui::DBGrid *grid = qtest::focusGridOf(b, b.recipientGrid());
                ASSERT_TRUE(qtest::typeIntoCell(grid, c.typedRow - (again ? 1 : 0), "mail_cusmail",
                                                QStringLiteral("b3@x.tw"), qtest::CellOpening::F2));
            }
            ASSERT_TRUE(b.toolbar()->saveButton()->isEnabled());
            b.toolbar()->saveButton()->click();
        };
        // Cleared so that lastText is the message of this save alone.
        script->clear();
        ASSERT_NO_FATAL_FAILURE(mine(false));
        // The refusal writes nothing of B's. B's grid is reloaded with A's list, and B's own
        // changes are dropped rather than left pending.
        EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
        EXPECT_EQ(stored(), c.afterTheirs);
        EXPECT_EQ(shown(), c.afterTheirs);
        EXPECT_FALSE(b.recipients().hasPendingChanges());

        script->clear();
        // The second try works on the reloaded list and saves without any message.
        ASSERT_NO_FATAL_FAILURE(mine(true));
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(stored(), c.afterMine);
        EXPECT_EQ(shown(), c.afterMine);
    }
}

TEST_P(NewsletterWindowTest, OpensOnTheCompanysNewslettersAndMovesToTheOneLookedUp)
{
    // Two newsletters of the company are stored; only M113050201 has a recipient.
    exec(QStringLiteral("insert into mail_m (comp, mail_no, mail_date, mail_smtp, mail_sendmail) values"
                        " (?, 'M113050101', '2024/05/01', 'mail.shop.tw', 'news@shop.tw'),"
                        " (?, 'M113050201', '2024/05/02', 'other.tw', 'o@shop.tw')"),
         {kMarketingComp, kMarketingComp});
    exec(QStringLiteral("insert into mail_cus (comp, mail_no, mail_cus, mail_cusmail) values"
                        " (?, 'M113050201', '1', 'b@x.tw')"),
         {kMarketingComp});
    NewsletterWindow w;
    // The window opens on M113050101, the first of the two, and shows its empty list.
    EXPECT_EQ(w.newsletters().fieldByName(QStringLiteral("mail_no")).asString(), QStringLiteral("M113050101"));
    EXPECT_EQ(w.recipients().recordCount(), 0);

    // The toolbar's search text is the keyword the lookup receives. The number the lookup chooses
    // becomes the current newsletter, together with its recipients.
    w.toolbar()->searchEdit()->setText(QStringLiteral("0502"));
    lookupChoice = QStringLiteral("M113050201");
    w.browseButton()->click();
    EXPECT_EQ(lookedFor, QStringList{"0502"});
    EXPECT_EQ(w.newsletters().fieldByName(QStringLiteral("mail_no")).asString(), QStringLiteral("M113050201"));
    EXPECT_EQ(qtest::valuesOf(w.recipients(), "mail_cusmail"), QStringList{"b@x.tw"});
    lookupChoice.reset();
    // A lookup left without a choice keeps the current newsletter.
    w.search(QStringLiteral("x")); // left: the newsletter stays
    EXPECT_EQ(w.newsletters().fieldByName(QStringLiteral("mail_no")).asString(), QStringLiteral("M113050201"));

    // The new newsletter copies the host and sender of M113050101, the one shown when the window
    // opened, not those of M113050201, which is shown now.
    w.toolbar()->addButton()->click();
    EXPECT_EQ(w.newsletters().fieldByName(QStringLiteral("mail_smtp")).asString(), QStringLiteral("mail.shop.tw"));
    EXPECT_EQ(w.newsletters().fieldByName(QStringLiteral("mail_sendmail")).asString(), QStringLiteral("news@shop.tw"));
    w.toolbar()->cancelButton()->click();

    // Delete asks first; No keeps it.
    w.showNumber(QStringLiteral("M113050201"));
    // M113050201 is made current before the delete. Each answer is the reply to the next question
    // box, and the caption shows the window asked before deleting.
    script->answer(QMessageBox::No);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(script->messages().back().caption, QStringLiteral("刪除確認"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from mail_m")), 2);
    script->answer(QMessageBox::Yes);
    // Yes removes M113050201 together with its recipient row.
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(column(QStringLiteral("select mail_no from mail_m")), QStringList{"M113050101"});
    EXPECT_EQ(count(QStringLiteral("select count(*) from mail_cus")), 0);
}

TEST_P(NewsletterWindowTest, ABatchSendsThePerRunCountAtEachTickAndStampsTheDay)
{
    exec(QStringLiteral("insert into mail_m (comp, mail_no, mail_date, mail_smtp, mail_sendmail, mail_title,"
                        " mail_body, mail_username, mail_pas) values (?, 'M113050101', '2024/05/01', 'mail.shop.tw',"
                        " 'news@shop.tw', '五月號', '<p>hi</p>', 'acct', 'pw')"),
         {kMarketingComp});
    for (const char *to : {"a@x.tw", "bad@x.tw", "c@x.tw", "d@x.tw", "e@x.tw"})
        exec(QStringLiteral("insert into mail_cus (comp, mail_no, mail_cusmail) values (?, 'M113050101', ?)"),
             {kMarketingComp, QString::fromLatin1(to)});
    QStringList sent;
    QStringList progress; // what the window showed as each mail left
    qnet::SmtpSettings used;
    const NewsletterWindow *shown = nullptr;
    // The sender reads the window's progress text as each mail leaves. shown is set right after
    // the window is built, before anything is sent.
    nl::setMailSender([&](const qnet::SmtpSettings &settings, const qnet::MailMessage &m) {
        used = settings;
        progress << shown->progressLabel()->text();
        sent << m.to.value(0).address + u'|' + m.subject;
        return m.to.value(0).address == QLatin1String("bad@x.tw")
                   ? qnet::SendResult{false, false, QStringLiteral("郵件傳送失敗: 550")}
                   : qnet::SendResult{true, false, QString()};
    });
    NewsletterWindow w;
    shown = &w;

    // Counts that are no whole numbers stop the batch before it starts.
    for (const char *wrong : {"abc", "0", "2.5"}) {
        SCOPED_TRACE(wrong);
        script->clear();
        // "0" is refused too, so the per-run count must be at least 1. Each refusal shows the
        // number message and leaves the timer stopped.
        w.perRunEdit()->setText(QString::fromLatin1(wrong));
        w.batchButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("「%1」不是正確的數字，請重新輸入!").arg(QLatin1String(wrong)));
        EXPECT_FALSE(w.batchTimer()->isActive());
    }
    w.perRunEdit()->setText(QStringLiteral("2"));
    // An interval that is not a number also keeps the timer stopped.
    w.intervalEdit()->setText(QStringLiteral("x"));
    w.batchButton()->click();
    EXPECT_FALSE(w.batchTimer()->isActive());

    w.intervalEdit()->setText(QStringLiteral("10"));
    script->clear();
    w.batchButton()->click();
    ASSERT_TRUE(w.batchTimer()->isActive());
    // The interval is in seconds: 10 becomes a 10000 ms timer.
    EXPECT_EQ(w.batchTimer()->interval(), 10000);
    EXPECT_TRUE(sent.isEmpty()); // the first run waits for the first tick

    // Each runBatch call stands for one timer tick. With 2 per run, the first tick sends a and
    // bad, and the second sends c and d.
    w.runBatch();
    EXPECT_EQ(sent.size(), 2);
    w.runBatch();
    EXPECT_EQ(sent.size(), 4);
    EXPECT_TRUE(script->messages().empty());
    // While the batch sends, the window counts what was sent and what failed.
    EXPECT_EQ(progress, (QStringList{QStringLiteral("發送中 0/5 筆：成功 0 筆，失敗 0 筆"),
                                     QStringLiteral("發送中 1/5 筆：成功 1 筆，失敗 0 筆"),
                                     QStringLiteral("發送中 2/5 筆：成功 1 筆，失敗 1 筆"),
                                     QStringLiteral("發送中 3/5 筆：成功 2 筆，失敗 1 筆")}));
    // Each label is read before its mail goes, so it shows how many were handled and the successes
    // and failures so far. After the fourth send it reads 4/5, with 3 sent and 1 failed.
    EXPECT_EQ(w.progressLabel()->text(), QStringLiteral("發送中 4/5 筆：成功 3 筆，失敗 1 筆"));
    // The third tick sends e, the last one. The batch ends, the timer stops, and a single message
    // reports 4 sent and 1 failed.
    w.runBatch();
    EXPECT_EQ(sent,
              (QStringList{"a@x.tw|五月號", "bad@x.tw|五月號", "c@x.tw|五月號", "d@x.tw|五月號", "e@x.tw|五月號"}));
    EXPECT_EQ(used.host, QStringLiteral("mail.shop.tw"));
    // The stored row gives no port, so 25 is used; the user comes from mail_username.
    EXPECT_EQ(used.port, 25);
    EXPECT_EQ(used.user, QStringLiteral("acct"));
    EXPECT_FALSE(w.batchTimer()->isActive());
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("發送完畢!\n成功 4 筆，失敗 1 筆"))) << lastText().toStdString();
    EXPECT_EQ(lastCaption(), QStringLiteral("電子報發送"));
    // The done label shows all five handled, and the progress label drops 發送中. mail_sdate is
    // stamped with the day, 2024/05/17.
    EXPECT_EQ(w.doneLabel()->text(), QStringLiteral("5"));
    EXPECT_EQ(w.progressLabel()->text(), QStringLiteral("成功 4 筆，失敗 1 筆"));
    EXPECT_EQ(scalar(QStringLiteral("select mail_sdate from mail_m")).toString(), QStringLiteral("2024/05/17"));
    QFile log(NewsletterWindow::failureLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().startsWith("bad@x.tw\t"));
}

TEST_P(NewsletterWindowTest, AnEmptyListEndsAtTheFirstTick)
{
    // This newsletter has no recipients, and the per-run and interval values are left as the
    // window sets them.
    exec(QStringLiteral("insert into mail_m (comp, mail_no, mail_date) values (?, 'M113050101', '2024/05/01')"),
         {kMarketingComp});
    NewsletterWindow w;
    w.batchButton()->click();
    ASSERT_TRUE(w.batchTimer()->isActive());
    // A single tick ends the batch. The timer stops, the done message appears, the count is 0, and
    // the send day is still stamped.
    w.runBatch();
    EXPECT_FALSE(w.batchTimer()->isActive());
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("發送完畢!")));
    EXPECT_EQ(w.doneLabel()->text(), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select mail_sdate from mail_m")).toString(), QStringLiteral("2024/05/17"));
}

TEST_P(NewsletterWindowTest, ThePreviewIsTheBodyInTheOutputFolder)
{
    exec(QStringLiteral("insert into mail_m (comp, mail_no, mail_body) values (?, 'M113050101', '<b>新品</b>')"),
         {kMarketingComp});
    NewsletterWindow w;
    // The preview writes the body as UTF-8 to temp/web.htm and opens that file through the
    // desktop, which the fixture records in opened.
    w.previewButton()->click();
    ASSERT_EQ(opened.size(), 1);
    QFile file(opened.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("<b>新品</b>"));
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral("temp/web.htm")));
}

// "注意事項" opens the note delivered beside the program, and says so when
// the program folder lacks it.
TEST_P(NewsletterWindowTest, TheNotesAreTheShippedFileOrAWordThatItIsMissing)
{
    // The note in the source tree must speak of batch sending, the per-run count, the interval and
    // failures. The window looks for its copy in the program folder.
    const QString shipped = QStringLiteral(QUELT_SOURCE_DIR "/shipped/注意事項.txt");
    QFile note(shipped);
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(note.readAll());
    for (const char *word : {"批次發送", "每次數量", "間隔時間", "失敗"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    NewsletterWindow w;
    const QString beside = QDir(main_app_path).filePath(QStringLiteral("注意事項.txt"));
    // Without that copy nothing opens, and the message names the missing path with native
    // separators.
    QFile::remove(beside);
    w.notesButton()->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(lastText(), QStringLiteral("無法開啟檔案 %1").arg(QDir::toNativeSeparators(beside)));
    EXPECT_EQ(lastCaption(), QStringLiteral("電子報發送"));
    ASSERT_TRUE(QFile::copy(shipped, beside));
    script->clear();
    w.notesButton()->click();
    EXPECT_EQ(opened, QStringList{beside});
    EXPECT_TRUE(script->messages().empty());
    // The copy is removed again so that later tests find the program folder as it was.
    QFile::remove(beside);
}

TEST_P(NewsletterWindowTest, ThePickerHandsBackTheClickedContactsInClickOrder)
{
    NewsletterRecipientPicker picker;
    picker.show();
    // Select-all stays off until a search has filled the list.
    EXPECT_FALSE(picker.selectAllButton()->isEnabled());
    // An empty search lists the customers' contacts that have an address, the same three that
    // findContacts gives for "C".
    picker.search(QString());
    EXPECT_TRUE(picker.selectAllButton()->isEnabled());
    ASSERT_EQ(qtest::valuesOf(picker.contacts(), "cus_att"), (QStringList{"王小明", "林美", "李二"}));
    // With no row selected, choosing hands nothing back.
    picker.chooseButton()->click(); // nothing selected: it stays open
    EXPECT_TRUE(picker.chosen().isEmpty());
    // Rows are clicked third, then first, and chosen() keeps that click order, not row order.
    qtest::clickRow(picker.grid(), 3);
    qtest::clickRow(picker.grid(), 1);
    picker.chooseButton()->click();
    ASSERT_EQ(picker.chosen().size(), 2);
    EXPECT_EQ(picker.chosen().at(0).address, QStringLiteral("b2@x.tw"));
    EXPECT_EQ(picker.chosen().at(1).name, QStringLiteral("王小明"));

    picker.partyKindBox()->setCurrentIndex(1);
    picker.search(QString());
    EXPECT_EQ(qtest::valuesOf(picker.contacts(), "cus_mail"), QStringList{"s@x.tw"});
    picker.selectAllButton()->click();
    // Leaving hands back nothing, even with every row selected.
    picker.leaveButton()->click(); // left: nothing
    EXPECT_TRUE(picker.chosen().isEmpty());
}

TEST_P(NewsletterWindowTest, TheLookupListsNothingUntilSearchedAndHandsBackTheNumber)
{
    exec(QStringLiteral("insert into mail_m (comp, mail_no, mail_date, mail_memo) values"
                        " (?, 'M113050101', '2024/05/01', '50% off'), (?, 'M113050201', '2024/05/02', ''),"
                        " ('其他公司', 'M113050202', '2024/05/02', '')"),
         {kMarketingComp, kMarketingComp});
    NewsletterLookup lookup;
    // Before any search, the list is not an open dataset holding rows.
    EXPECT_FALSE(lookup.newsletters().isActive() && !lookup.newsletters().isEmpty());
    // "0502" finds only this company's number; 其他公司's M113050202 is left out.
    lookup.search(QStringLiteral("0502"));
    EXPECT_EQ(qtest::valuesOf(lookup.newsletters(), "mail_no"), QStringList{"M113050201"});
    // "%" is matched literally, which finds M113050101 through its memo "50% off".
    lookup.search(QStringLiteral("%"));
    EXPECT_EQ(qtest::valuesOf(lookup.newsletters(), "mail_no"), QStringList{"M113050101"});
    // An empty keyword lists every newsletter of the company, the higher number first.
    lookup.search(QString());
    EXPECT_EQ(qtest::valuesOf(lookup.newsletters(), "mail_no"), (QStringList{"M113050201", "M113050101"}));
    // pickCurrent hands back the number of the current row, which is the first one listed.
    lookup.pickCurrent();
    EXPECT_EQ(lookup.choice(), std::optional<QString>(QStringLiteral("M113050201")));
}

// Each test of the fixture runs once for each engine.
QUELT_INSTANTIATE_ENGINES(NewsletterWindowTest);

} // namespace
