// The standard-entry and adjusting-entry windows and the adjusting-entry
// transfer window, driven offscreen on both engines, with the schedule and
// deletion rules beneath them.

#include <QApplication>
#include <QMessageBox>
#include <QtTest/QTest>

#include "common/globals.h"
#include "entryfixture.h"
#include "ledger/accountpicker.h"
#include "ledger/adjustingentrytransfer.h"
#include "ledger/adjustingentrytransferwindow.h"
#include "ledger/standardentries.h"
#include "ledger/standardentrypicker.h"
#include "ledger/standardentrywindow.h"
#include "ledger/voucherwindow.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/menutable.h"
#include "support/twoclerks.h"
#include "support/typing.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

QString text(qdb::Dataset &ds, const char *field)
{
    return ds.fieldByName(QString::fromLatin1(field)).asString();
}

// Types `typed` into a box as a user does and leaves it.
bool typeInto(qui::DBEdit *edit, const QString &typed)
{
    // Focus first so the keystrokes reach this edit, then select all so typing replaces any
    // existing text instead of adding to it. The commit's result is how a refused value, such as a
    // number already taken, shows up as false.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    return edit->commit();
}

// Chooses `code` in the currency list as a user does.
void chooseCurrency(StandardEntryWindow &w, const QString &code)
{
    // findText gives -1 for a code missing from the list; the assertion stops the helper there
    // rather than letting setCurrentIndex(-1) clear the box.
    const int index = w.currencyBox()->findText(code);
    ASSERT_GE(index, 0);
    w.currencyBox()->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand to run whatever the window does when a user picks a currency.
    Q_EMIT w.currencyBox()->activated(index);
}

} // namespace

// A start on a day the month lacks takes the month's last day; N periods give
// N rows from the start month on.
TEST(ScheduleDates, OneRowAMonthOnTheStartDayOrTheMonthsLast)
{
    // Each case gives a start date, a period count and the expected dates joined by spaces. For
    // example, 2009/01/31 over 3 periods gives 2009/02/28 because 2009 has no Feb 29, while
    // 2008/01/31 gives 2008/02/29. A start on the 30th keeps 30 through December and January and
    // drops to 28 only in February. Zero periods still yields the start date alone, the same as
    // one period.
    const struct {
        const char *from;
        int periods;
        const char *dates;
    } cases[] = {
        {"2009/03/15", 3, "2009/03/15 2009/04/15 2009/05/15"},
        {"2009/01/31", 3, "2009/01/31 2009/02/28 2009/03/31"},
        {"2008/01/31", 2, "2008/01/31 2008/02/29"},
        {"2009/11/30", 4, "2009/11/30 2009/12/30 2010/01/30 2010/02/28"},
        {"2024/05/17", 1, "2024/05/17"},
        {"2024/05/17", 0, "2024/05/17"},
        {"2009/01/15", 12,
         "2009/01/15 2009/02/15 2009/03/15 2009/04/15 2009/05/15 2009/06/15 2009/07/15 2009/08/15 2009/09/15 "
         "2009/10/15 2009/11/15 2009/12/15"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        // The result is either ok, holding a list of date strings, or carries a message; the list
        // is joined with single spaces to compare with the expected line.
        const auto dates = quelt::scheduleDates(QString::fromLatin1(c.from), c.periods);
        ASSERT_TRUE(dates.ok());
        EXPECT_EQ(dates->join(u' '), QString::fromLatin1(c.dates));
    }
    // A start date is not clamped the way later months are: a day the month lacks, an empty string
    // and month 13 are each refused with the same date-format message.
    for (const char *wrong : {"2009/02/31", "", "2009/13/01"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(quelt::scheduleDates(QString::fromLatin1(wrong), 3).message(), S("日期格式錯誤"));
    }
}

// Both helpers drive the windows as a user would rather than writing tables, so what they store
// has passed the same checks and defaults a user meets.
class StandardEntryTest : public EntryTest {
protected:
    /// An entry `number` of `kind` typed into its window and saved: its
    /// lines on `accounts` at 100 % on their sides; an adjusting entry in
    /// NT$ with one schedule row of today at 300.
    void enterEntry(const quelt::EntryKind &kind, const QString &number, std::initializer_list<const char *> accounts)
    {
        // Recorded messages are cleared first, so the check after saving sees only what this
        // entry's typing and saving raised.
        script->clear();
        // The window lives only inside this helper and is destroyed at return, after its save;
        // windows opened afterwards read the stored entry.
        StandardEntryWindow entered(kind);
        entered.show();
        QApplication::setActiveWindow(&entered);
        ASSERT_TRUE(typeInto(entered.numberEdit(), number));
        // An adjusting entry is refused at save without a currency, so NT$ is chosen before any
        // line is typed.
        if (kind.scheduled)
            chooseCurrency(entered, QStringLiteral("NT$"));
        for (const char *account : accounts) {
            // Each account becomes its own line; the side and the 100 % come from the window's
            // defaults for that account, not from this helper.
            ASSERT_TRUE(entered.lines().append());
            ASSERT_TRUE(entered.lines().fieldByName(QStringLiteral("sam_acc")).setText(QString::fromLatin1(account)));
            ASSERT_TRUE(entered.lines().post());
        }
        if (kind.scheduled) {
            // With the default of one period, generating gives a single row dated today at amount
            // 0; that row is then edited to 300 so later transfers have an amount to carry.
            entered.generateButton()->click();
            ASSERT_TRUE(entered.schedule().edit());
            ASSERT_TRUE(entered.schedule().fieldByName(QStringLiteral("sam_num")).setText(QStringLiteral("300")));
            ASSERT_TRUE(entered.schedule().post());
        }
        // Every message box the save raises is recorded by the script. An empty record means the
        // save went through, and lastText is streamed so a failure shows the refusal.
        entered.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    }
    // Queues a handler for the next modal dialog, which it treats as the account picker. It makes
    // the node with the given text current and double-clicks it, and the picker takes that as the
    // choice. It must be queued before the click that opens the picker.
    void pickAccount(const char *nodeText)
    {
        script->onModal([nodeText](QDialog &d) {
            auto &picker = static_cast<AccountPicker &>(d);
            QTreeWidgetItem *node = nodeWithText(picker.tree(), QString::fromUtf8(nodeText));
            EXPECT_NE(node, nullptr) << nodeText;
            picker.tree()->setCurrentItem(node);
            Q_EMIT picker.tree()->itemDoubleClicked(node, 0);
            return 0;
        });
    }
};

TEST_P(StandardEntryTest, ANumberIsTakenOnlyOncePerKind)
{
    // The same header is stored under both kinds, S1 as a standard entry and A1 as an adjusting
    // one, to show that numbers are checked only within a kind.
    storeEntry(S("常用"), QStringLiteral("S1"), S("薪資"), {{"6101", "借", 100}});
    storeEntry(S("調整"), QStringLiteral("A1"), S("房租"), {{"6101", "借", 100}});
    StandardEntryWindow w(quelt::standardEntryKind());
    w.show();
    EXPECT_EQ(w.windowTitle(), S("常用分錄設定"));
    // The window opens on the stored standard entry, and a stored number cannot be edited.
    EXPECT_EQ(text(w.header(), "sam_no"), QStringLiteral("S1"));
    EXPECT_TRUE(w.numberEdit()->isReadOnly());

    // Add starts a new entry and unlocks the number box; the number is checked when the box
    // commits.
    w.toolbar()->addButton()->click();
    EXPECT_FALSE(w.numberEdit()->isReadOnly());
    // S1 is taken within the standard kind, so the commit fails, shows the refusal under the
    // data-error caption and leaves the number empty.
    EXPECT_FALSE(typeInto(w.numberEdit(), QStringLiteral("S1")));
    EXPECT_EQ(lastText(), S("分錄編號重複！"));
    EXPECT_EQ(lastCaption(), S("資料錯誤"));
    EXPECT_EQ(text(w.header(), "sam_no"), QString());
    // The adjusting entry's number is free for a standard entry.
    ASSERT_TRUE(typeInto(w.numberEdit(), QStringLiteral("A1")));
    w.toolbar()->saveButton()->click();
    // A1 now exists once per kind, so a number is unique only together with company and kind.
    EXPECT_EQ(column(QStringLiteral("select sam_type from finsam_m where comp = ? and sam_no = 'A1' order by sam_type"),
                     {kComp}),
              (QStringList{S("常用"), S("調整")}));
    // The save stamps the saving user and today's date into the header.
    EXPECT_EQ(rowsText(QStringLiteral("select sam_save, sam_savetime from finsam_m where comp = ? and sam_no = 'A1' "
                                      "and sam_type = '常用'"),
                       {kComp}),
              QStringList{S("測試員|2024/05/17")});
    EXPECT_TRUE(w.numberEdit()->isReadOnly());
}

TEST_P(StandardEntryTest, SaveRefusesAnEmptyNumber)
{
    // With nothing stored the window starts empty with save enabled. A memo alone makes the
    // changes unsaved, and the save without a number writes nothing and leaves those changes
    // pending.
    StandardEntryWindow w(quelt::standardEntryKind());
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    EXPECT_FALSE(w.hasUnsavedChanges());
    w.header().fieldByName(QStringLiteral("sam_memo")).setAsString(S("說明"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), S("請輸入分錄編號類別！"));
    EXPECT_EQ(lastCaption(), S("資料錯誤"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from finsam_m")), 0);
    EXPECT_TRUE(w.hasUnsavedChanges());
}

TEST_P(StandardEntryTest, LinesTakeTheAccountsSideAtOneHundredPercent)
{
    StandardEntryWindow w(quelt::standardEntryKind());
    ASSERT_TRUE(typeInto(w.numberEdit(), QStringLiteral("S1")));
    // The picker is modal, so the handler is queued before the add-line click that opens it; the
    // new line takes the chosen account.
    pickAccount("2141 應付票據");
    w.addLineButton()->click();
    pickAccount("6101 租金支出");
    w.addLineButton()->click();
    // Each account brings its own side (2141 credit, 6101 debit) at 100. sam_sn numbers the lines
    // from 1 in the order they were added, and both account columns hold the code.
    EXPECT_EQ(qtest::rowsOf(w.lines(), {"sam_acc", "sam_acct", "sam_name", "sam_cd", "sam_num", "sam_sn"}),
              (QStringList{S("2141|2141|應付票據|貸|100|1"), S("6101|6101|租金支出|借|100|2")}));

    // A typed account is checked as in voucher entry.
    const struct {
        const char *typed;
        const char *message;
    } refusals[] = {
        {"61", "會計科目長度需為四碼或七碼！請重新輸入！"},
        {"9999", "無此會計科目，請重新輸入！"},
        {"1101", "請輸入明細科目！"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.typed);
        EXPECT_FALSE(w.lines().fieldByName(QStringLiteral("sam_acc")).setText(QString::fromLatin1(r.typed)));
        EXPECT_EQ(lastText(), QString::fromUtf8(r.message));
    }
    // The hyphenated detail code is accepted, its name filled in, and it is stored without the
    // hyphen, as 1101001 in the saved lines below.
    ASSERT_TRUE(w.lines().fieldByName(QStringLiteral("sam_acc")).setText(QStringLiteral("1101-001")));
    EXPECT_EQ(text(w.lines(), "sam_name"), S("台北總店"));

    // A percentage not above 0 is refused when the line is left.
    for (const char *percent : {"0", "-5"}) {
        SCOPED_TRACE(percent);
        // setText accepts the value; the check runs at post, which fails and keeps the line open,
        // so the next value can be typed over it.
        ASSERT_TRUE(w.lines().fieldByName(QStringLiteral("sam_num")).setText(QString::fromLatin1(percent)));
        EXPECT_FALSE(w.lines().post());
        EXPECT_EQ(lastText(), S("需大於0！"));
    }
    ASSERT_TRUE(w.lines().fieldByName(QStringLiteral("sam_num")).setText(QStringLiteral("60")));
    ASSERT_TRUE(w.lines().post());
    // A line left without account disappears.
    ASSERT_TRUE(w.lines().append());
    ASSERT_TRUE(w.lines().post());
    EXPECT_EQ(w.lines().recordCount(), 2);

    // Lines are saved in the order they were added, each with its side and percentage, and the
    // save clears the unsaved state.
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(entryLines(S("常用"), QStringLiteral("S1")), (QStringList{S("2141|貸|100"), S("1101001|借|60")}));
    EXPECT_FALSE(w.hasUnsavedChanges());
}

// Lines typed with the keyboard: a new line by Down, the account, side and
// percentage in the cells' editors, Enter past the last cell for the next line.
TEST_P(StandardEntryTest, LinesAreTypedWithTheKeyboard)
{
    StandardEntryWindow w(quelt::standardEntryKind());
    qui::DBGrid *grid = qtest::focusGridOf(w, w.lineGrid());
    ASSERT_TRUE(typeInto(w.numberEdit(), QStringLiteral("S1")));
    grid->setFocus();
    // Down on an empty grid appends the first line, as the count confirms.
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(w.lines().recordCount(), 1);
    // Typing an account into its cell fills the account name at once, before the line is left.
    ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "sam_acc", QStringLiteral("6101")));
    EXPECT_EQ(text(w.lines(), "sam_name"), S("租金支出"));
    // F2 opens the percentage cell's editor; the account cell above was typed with the default
    // opening.
    ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "sam_num", QStringLiteral("60"), qtest::CellOpening::F2));
    // Enter moves across the cells. Up to five presses are sent, stopping as soon as a second line
    // exists, so the check does not depend on how many cells follow the percentage.
    for (int step = 0; step < 5 && w.lines().recordCount() == 1; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(w.lines().recordCount(), 2);
    EXPECT_EQ(grid->currentIndex().column(), qtest::gridColumnOf(grid, "sam_acc"));
    // FirstKey opens the editor with the first typed character, as a user starting to type on a
    // cell would.
    ASSERT_TRUE(qtest::typeIntoCell(grid, 1, "sam_acc", QStringLiteral("2141"), qtest::CellOpening::FirstKey));
    EXPECT_EQ(text(w.lines(), "sam_cd"), S("貸"));
    // Typing a debit over the account's default credit side keeps the typed side; the saved line
    // confirms 2141 at debit 100.
    ASSERT_TRUE(qtest::typeIntoCell(grid, 1, "sam_cd", S("借")));
    EXPECT_TRUE(script->messages().empty()) << script->lastText().toStdString();
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(entryLines(S("常用"), QStringLiteral("S1")), (QStringList{S("6101|借|60"), S("2141|借|100")}));
}

TEST_P(StandardEntryTest, ApprovalStopsSaveAndDelete)
{
    storeEntry(S("常用"), QStringLiteral("S1"), S("薪資"), {{"6101", "借", 100}});
    StandardEntryWindow w(quelt::standardEntryKind());
    // An unapproved stored entry can be deleted and approved but not withdrawn.
    EXPECT_TRUE(w.toolbar()->deleteButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->approveButton()->isEnabled());
    EXPECT_FALSE(w.toolbar()->withdrawButton()->isEnabled());
    // Approval writes the approving user and date into the lock columns and shows both in the
    // label, joined by a space.
    w.toolbar()->approveButton()->click();
    EXPECT_EQ(rowsText(QStringLiteral("select sam_lock, sam_locktime from finsam_m where comp = ?"), {kComp}),
              QStringList{S("測試員|2024/05/17")});
    EXPECT_EQ(w.approvedByLabel()->text(), S("測試員 2024/05/17"));
    EXPECT_FALSE(w.toolbar()->deleteButton()->isEnabled());
    EXPECT_TRUE(w.toolbar()->withdrawButton()->isEnabled());
    // The dataset still accepts an edit on an approved entry, but save is disabled. Calling save()
    // directly still writes nothing, so the refusal lies in the save itself and not only in the
    // button.
    ASSERT_TRUE(w.lines().edit());
    ASSERT_TRUE(w.lines().fieldByName(QStringLiteral("sam_num")).setText(QStringLiteral("50")));
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
    w.save();
    EXPECT_EQ(entryLines(S("常用"), QStringLiteral("S1")), QStringList{S("6101|借|100")});
    // Cancel discards the typed 50 before the approval is withdrawn.
    w.toolbar()->cancelButton()->click();
    w.toolbar()->withdrawButton()->click();
    // Withdrawal empties both lock columns, hence a row of two empty fields joined by the bar, and
    // delete is enabled again.
    EXPECT_EQ(rowsText(QStringLiteral("select sam_lock, sam_locktime from finsam_m where comp = ?"), {kComp}),
              QStringList{QStringLiteral("|")});
    EXPECT_TRUE(w.toolbar()->deleteButton()->isEnabled());
}

TEST_P(StandardEntryTest, BrowseAndStepMoveBetweenEntriesOfTheKind)
{
    for (const char *number : {"S1", "S2", "S3"})
        storeEntry(S("常用"), QString::fromLatin1(number), S("說明"), {{"6101", "借", 100}});
    // S0 is of the adjusting kind. The standard window lists only its own kind, so it opens on S1
    // and S0 never appears in its steps or picker.
    storeEntry(S("調整"), QStringLiteral("S0"), S("攤提"), {{"6101", "借", 100}});
    StandardEntryWindow w(quelt::standardEntryKind());
    EXPECT_EQ(text(w.header(), "sam_no"), QStringLiteral("S1"));
    // Previous on the first entry stays there rather than wrapping to the last.
    w.toolbar()->previousButton()->click();
    EXPECT_EQ(text(w.header(), "sam_no"), QStringLiteral("S1"));
    w.toolbar()->nextButton()->click();
    EXPECT_EQ(text(w.header(), "sam_no"), QStringLiteral("S2"));
    // The picker lists only this kind's entries, in number order; moving to the last and
    // double-clicking its grid chooses S3.
    script->onModal([](QDialog &d) {
        auto &picker = static_cast<StandardEntryPicker &>(d);
        EXPECT_EQ(qtest::valuesOf(picker.entries(), "sam_no"), (QStringList{"S1", "S2", "S3"}));
        picker.entries().last();
        picker.entryGrid()->onDoubleClicked();
        return 0;
    });
    w.browseButton()->click();
    EXPECT_EQ(text(w.header(), "sam_no"), QStringLiteral("S3"));
    // Leaving the picker without a choice keeps the entry already shown.
    script->onModal([](QDialog &d) {
        static_cast<StandardEntryPicker &>(d).leaveButton()->click();
        return 0;
    });
    w.browseButton()->click();
    EXPECT_EQ(text(w.header(), "sam_no"), QStringLiteral("S3"));
}

TEST_P(StandardEntryTest, DeletingRemovesOnlyItsOwnLines)
{
    // Both kinds use the number X1. The standard entry has two lines and the adjusting one has
    // one, so the line count tells which entry the window opened.
    storeEntry(S("常用"), QStringLiteral("X1"), S("常用"), {{"6101", "借", 100}, {"2141", "貸", 100}});
    storeEntry(S("調整"), QStringLiteral("X1"), S("調整"), {{"6101", "借", 100}});
    for (const auto &kind : {quelt::standardEntryKind(), quelt::adjustingEntryKind()}) {
        SCOPED_TRACE(kind.word.toStdString());
        StandardEntryWindow w(kind);
        EXPECT_EQ(w.lines().recordCount(), kind.scheduled ? 1 : 2);
        // The confirmation is asked on each delete; No leaves the entry's header in place.
        script->answer(QMessageBox::No);
        w.toolbar()->deleteButton()->click();
        EXPECT_EQ(lastText(), S("確定要刪除嗎?"));
        EXPECT_EQ(lastCaption(), S("刪除確認"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from finsam_m where sam_type = ?"), {kind.word}), 1);
        script->answer(QMessageBox::Yes);
        w.toolbar()->deleteButton()->click();
        EXPECT_EQ(count(QStringLiteral("select count(*) from finsam_m where sam_type = ?"), {kind.word}), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from finsam_d where sam_type = ?"), {kind.word}), 0);
        // After the standard pass the adjusting X1 still has its line, so the delete is limited by
        // kind as well as number. The adjusting pass can then delete its entry because it has no
        // schedule rows.
        if (!kind.scheduled) {
            EXPECT_EQ(entryLines(S("調整"), QStringLiteral("X1")), QStringList{S("6101|借|100")});
        }
    }
}

// Another clerk approves or deletes the entry a window shows, after its
// commit or while its write is still open; the window's save, delete or
// approval is refused in the system's words and the other clerk's act
// stands whole.
TEST_P(StandardEntryTest, AnEntryApprovedOrDeletedMeanwhileIsNeitherSavedNorDeleted)
{
    enum class Act { Approve, Delete, Save };
    const QString gone = S("資料已被其他使用者刪除，請重新查詢！");
    // Once the other clerk has approved, the window's save and delete get the approved-entry
    // refusals, and a second approval gets the changed-by-another-user message. Once the entry is
    // deleted, all three acts get the same gone message.
    const struct {
        const char *name;
        Act first;
        Act second;
        QString refusal;
    } cases[] = {
        {"approved, then saved", Act::Approve, Act::Save, S("已審核不可以存檔!")},
        {"approved, then deleted", Act::Approve, Act::Delete, S("已審核不可以刪除!")},
        {"approved, then approved", Act::Approve, Act::Approve, S("資料已被其他使用者修改，請重新查詢！")},
        {"deleted, then saved", Act::Delete, Act::Save, gone},
        {"deleted, then deleted", Act::Delete, Act::Delete, gone},
        {"deleted, then approved", Act::Delete, Act::Approve, gone},
    };
    // The other clerk acts through the connection it is given, under a user and date of its own,
    // on the same standard entry S1.
    const auto otherClerk = [](qdb::Connection &connection, Act act) {
        return act == Act::Approve ? quelt::writeEntryApproval(connection, kComp, S("常用"), QStringLiteral("S1"),
                                                               S("甲"), QStringLiteral("2024/05/17"))
                                   : quelt::deleteEntry(connection, kComp, S("常用"), QStringLiteral("S1"));
    };
    for (const auto &c : cases) {
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (atOnce ? " at once" : " after the commit"));
            // Lines are removed before headers, and each pass starts from the entry exactly as
            // enterEntry stores it.
            exec(QStringLiteral("delete from finsam_d"));
            exec(QStringLiteral("delete from finsam_m"));
            enterEntry(quelt::standardEntryKind(), QStringLiteral("S1"), {"6101", "2141"});
            const QStringList lines{S("6101|借|100"), S("2141|貸|100")};
            ASSERT_EQ(entryLines(S("常用"), QStringLiteral("S1")), lines);
            script->clear();
            // b opens after the entry is stored and before the other clerk acts, so it holds the
            // entry as it was before that act.
            StandardEntryWindow b(quelt::standardEntryKind());
            ASSERT_EQ(text(b.header(), "sam_no"), QStringLiteral("S1"));
            // The save path first changes 100 to 50 so there is a change to save. The delete path
            // answers Yes in advance so the refusal, not the confirmation, is the last message.
            const auto actInWindow = [&b, this](Act act) {
                if (act == Act::Save) {
                    ASSERT_TRUE(b.lines().edit());
                    ASSERT_TRUE(b.lines().fieldByName(QStringLiteral("sam_num")).setText(QStringLiteral("50")));
                    b.toolbar()->saveButton()->click();
                } else if (act == Act::Delete) {
                    script->answer(QMessageBox::Yes);
                    b.toolbar()->deleteButton()->click();
                } else {
                    b.toolbar()->approveButton()->click();
                }
            };
            // first is set inside the other clerk's lambda in both modes; its check shows that act
            // itself succeeded.
            quelt::Result first;
            if (atOnce) {
                qtest::whileAnotherHoldsWrites(
                    *m_db, [&](qdb::Connection &other) { first = otherClerk(other, c.first); },
                    [&] { actInWindow(c.second); });
            } else {
                std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
                first = otherClerk(*other, c.first);
                actInWindow(c.second);
            }
            EXPECT_TRUE(first.ok()) << first.message().toStdString();
            EXPECT_EQ(lastText(), c.refusal);
            EXPECT_EQ(lastCaption(), S("資料錯誤"));
            // After an approval the lines are unchanged and the lock holds only the other clerk's
            // name, untouched by b's approval. After a delete both tables are empty, so b's save
            // did not write the entry back.
            if (c.first == Act::Approve) {
                EXPECT_EQ(entryLines(S("常用"), QStringLiteral("S1")), lines);
                EXPECT_EQ(column(QStringLiteral("select sam_lock from finsam_m where comp = ?"), {kComp}),
                          QStringList{S("甲")});
            } else {
                EXPECT_EQ(count(QStringLiteral("select count(*) from finsam_m")), 0);
                EXPECT_EQ(count(QStringLiteral("select count(*) from finsam_d")), 0);
            }
        }
    }
}

// Two clerks show one entry and each adds a line: the first save stands, the
// second is told the entry changed (not the engine's duplicate key) and
// writes nothing.
TEST_P(StandardEntryTest, ALineAddedByAnotherClerkMeanwhileStopsTheSecondSave)
{
    enterEntry(quelt::standardEntryKind(), QStringLiteral("S1"), {"6101"});
    StandardEntryWindow a(quelt::standardEntryKind());
    StandardEntryWindow b(quelt::standardEntryKind());
    // Each window appends its own line after the same single stored line, and neither has seen the
    // other's.
    for (auto [w, account] : {std::pair{&a, "2141"}, std::pair{&b, "1101-001"}}) {
        ASSERT_TRUE(w->lines().append());
        ASSERT_TRUE(w->lines().fieldByName(QStringLiteral("sam_acc")).setText(QString::fromLatin1(account)));
        ASSERT_TRUE(w->lines().post());
    }
    script->clear();
    a.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    b.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), S("資料已被其他使用者修改，請重新查詢！"));
    EXPECT_EQ(lastCaption(), S("資料錯誤"));
    // Only a's line was stored; b's 1101-001 reached no table.
    EXPECT_EQ(entryLines(S("常用"), QStringLiteral("S1")), (QStringList{S("6101|借|100"), S("2141|貸|100")}));
    // The window shows the entry as stored now.
    EXPECT_FALSE(b.hasUnsavedChanges());
    EXPECT_EQ(qtest::rowsOf(b.lines(), {"sam_acc"}), (QStringList{QStringLiteral("6101"), QStringLiteral("2141")}));
}

// Clerks A and B show entry S1. A types 50 over its first line's 100 % and
// saves; B, whose window still shows 100 %, types 60 there and saves, or
// approves. B is refused, A's 50 stays and B's window shows it; typed again
// there, B's 60 is saved and the approval given to A's figures.
TEST_P(StandardEntryTest, ASaveOrApprovalOverAnotherClerksNewerSaveIsRefusedAndShowsIt)
{
    enum class Act { Save, Approve };
    // Types the percentage into the first line's cell and clicks save with the mouse, as a user
    // would.
    const auto typePercent = [](StandardEntryWindow &w, const char *percent) {
        qui::DBGrid *grid = qtest::focusGridOf(w, w.lineGrid());
        ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "sam_num", QString::fromLatin1(percent)));
        QTest::mouseClick(w.toolbar()->saveButton(), Qt::LeftButton);
    };
    // The save path types 60 and saves; the approval path shows and activates the window before
    // clicking approve.
    const auto actInWindow = [&typePercent](StandardEntryWindow &w, Act act) {
        if (act == Act::Save) {
            typePercent(w, "60");
            return;
        }
        w.show();
        QApplication::setActiveWindow(&w);
        QTest::mouseClick(w.toolbar()->approveButton(), Qt::LeftButton);
    };
    for (const Act act : {Act::Save, Act::Approve}) {
        SCOPED_TRACE(act == Act::Save ? "save" : "approval");
        exec(QStringLiteral("delete from finsam_d"));
        exec(QStringLiteral("delete from finsam_m"));
        enterEntry(quelt::standardEntryKind(), QStringLiteral("S1"), {"6101", "2141"});
        StandardEntryWindow a(quelt::standardEntryKind());
        StandardEntryWindow b(quelt::standardEntryKind());
        script->clear();
        // a saves 50 over the first line; b was opened before that save, so it still shows 100.
        typePercent(a, "50");
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
        const QStringList corrected{S("6101|借|50"), S("2141|貸|100")};
        ASSERT_EQ(entryLines(S("常用"), QStringLiteral("S1")), corrected);

        actInWindow(b, act);
        EXPECT_EQ(lastText(), S("資料已被其他使用者修改，請重新查詢！"));
        EXPECT_EQ(lastCaption(), S("資料錯誤"));
        EXPECT_EQ(entryLines(S("常用"), QStringLiteral("S1")), corrected);
        // coalesce turns a null lock into an empty string, so the check holds whether the refused
        // approval left the column null or empty.
        EXPECT_EQ(column(QStringLiteral("select coalesce(sam_lock, '') from finsam_m where comp = ?"), {kComp}),
                  QStringList{QString()});
        EXPECT_FALSE(b.hasUnsavedChanges());
        // After the refusal b is reloaded: its first line shows a's 50, and nothing is pending.
        EXPECT_EQ(qtest::rowsOf(b.lines(), {"sam_num"}), (QStringList{QStringLiteral("50"), QStringLiteral("100")}));

        script->clear();
        // The second attempt repeats the act on the reloaded window: a save types 60 over the 50,
        // and an approval now succeeds under the window's user with a's figures kept.
        actInWindow(b, act);
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        if (act == Act::Save) {
            EXPECT_EQ(entryLines(S("常用"), QStringLiteral("S1")), (QStringList{S("6101|借|60"), S("2141|貸|100")}));
        } else {
            EXPECT_EQ(entryLines(S("常用"), QStringLiteral("S1")), corrected);
            EXPECT_EQ(column(QStringLiteral("select sam_lock from finsam_m where comp = ?"), {kComp}),
                      QStringList{main_user_name});
        }
    }
}

// Runs every test of this fixture once for each database engine.
QUELT_INSTANTIATE_ENGINES(StandardEntryTest);

class AdjustingEntryTest : public StandardEntryTest {
protected:
    /// Another clerk on `connection` transfers May's schedule rows of
    /// adjusting entries: one voucher, F240517001.
    static void transferMay(qdb::Connection &connection)
    {
        // Builds a transfer on the given connection under another user and today's date. It loads
        // the adjusting entries' schedule rows due in May and writes them as vouchers; with the
        // single row the callers set up, exactly one voucher is expected.
        quelt::AdjustingEntryFamily family(connection, kComp, S("甲"), QStringLiteral("2024/05/17"));
        quelt::VoucherTransfer run(connection, family, kComp);
        qdb::Dataset list(&connection);
        const QString kind = quelt::adjustingEntryKind().word;
        ASSERT_TRUE(run.load(list, kind, QStringLiteral("2024/05/01"), QStringLiteral("2024/05/31")).ok());
        const quelt::TransferOutcome done = run.run(list, kind, S("甲"));
        EXPECT_EQ(done.written, QStringList{QStringLiteral("F240517001")}) << done.message().toStdString();
    }
};

TEST_P(AdjustingEntryTest, ANewEntryAndItsRefusals)
{
    StandardEntryWindow w(quelt::adjustingEntryKind());
    w.show();
    EXPECT_EQ(w.windowTitle(), S("調整分錄設定"));
    // A new adjusting entry starts today with an amount of 0 and one period.
    EXPECT_EQ(w.startField()->date(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(text(w.header(), "sam_num"), QStringLiteral("0"));
    EXPECT_EQ(text(w.header(), "sam_mon"), QStringLiteral("1"));
    // One period: one row, this month.
    w.generateButton()->click();
    EXPECT_EQ(qtest::rowsOf(w.schedule(), {"sam_date", "sam_num"}), QStringList{QStringLiteral("2024/05/17|0")});
    // Generating again while the schedule has rows is refused, so the single row stays.
    w.generateButton()->click();
    EXPECT_EQ(lastText(), S("已有紀錄不可重複產生!"));
    EXPECT_EQ(w.schedule().recordCount(), 1);

    ASSERT_TRUE(typeInto(w.numberEdit(), QStringLiteral("A1")));
    // Saving without a currency is refused, and no schedule row is written.
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), S("請輸入幣別！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from finsam_p")), 0);
    chooseCurrency(w, QStringLiteral("US$"));
    w.toolbar()->saveButton()->click();
    // Each stored schedule row reads as date, amount, currency and voucher number; the voucher is
    // empty until a transfer.
    EXPECT_EQ(scheduleRows(QStringLiteral("A1")), QStringList{QStringLiteral("2024/05/17|0|US$|")});

    // An entry with a schedule is not deleted.
    script->answer(QMessageBox::Yes);
    w.toolbar()->deleteButton()->click();
    EXPECT_EQ(lastText(), S("已有分攤明細不可以刪除！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from finsam_m")), 1);
    // The same refusal comes from deleteEntry called straight on the database, so the rule holds
    // without the window.
    EXPECT_EQ(quelt::deleteEntry(db(), kComp, S("調整"), QStringLiteral("A1")).message(),
              S("已有分攤明細不可以刪除！"));
}

// The schedule's amount and description are typed into its grid.
TEST_P(AdjustingEntryTest, TheScheduleIsTypedWithTheKeyboard)
{
    StandardEntryWindow w(quelt::adjustingEntryKind());
    // The window is switched to its second page before its schedule grid is typed into.
    w.pages()->setCurrentIndex(1);
    qui::DBGrid *grid = qtest::focusGridOf(w, w.scheduleGrid());
    ASSERT_TRUE(typeInto(w.numberEdit(), QStringLiteral("A1")));
    chooseCurrency(w, QStringLiteral("NT$"));
    w.generateButton()->click();
    ASSERT_EQ(w.schedule().recordCount(), 1);
    grid->setFocus();
    // The amount cell takes typing directly, while the description cell is opened with F2.
    ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "sam_num", QStringLiteral("300")));
    ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "sam_memo", S("五月房租"), qtest::CellOpening::F2));
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(
        rowsText(QStringLiteral("select sam_num, sam_memo from finsam_p where comp = ? and sam_no = 'A1'"), {kComp}),
        QStringList{S("300|五月房租")});
}

TEST_P(AdjustingEntryTest, SchedulesFromMidMonthAndFromTheThirtyFirst)
{
    // Start dates are typed as eight digits without slashes, and the window shows them slashed.
    // Each period's row repeats the header's amount unchanged (1234.5 stays 1234.5), and the dates
    // follow the same clamping as scheduleDates.
    const struct {
        const char *from;
        const char *periods;
        const char *amount;
        QStringList rows;
    } cases[] = {
        {"20090315", "3", "500", {"2009/03/15|500", "2009/04/15|500", "2009/05/15|500"}},
        {"20090131", "3", "1234.5", {"2009/01/31|1234.5", "2009/02/28|1234.5", "2009/03/31|1234.5"}},
        {"20080131", "2", "100", {"2008/01/31|100", "2008/02/29|100"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        StandardEntryWindow w(quelt::adjustingEntryKind());
        w.show();
        // Add is clicked first because from the second pass on the window opens on the entry saved
        // before.
        w.toolbar()->addButton()->click();
        // Numbers run A1, A2, A3, so each pass saves a new entry.
        const QString number = QStringLiteral("A%1").arg(++n);
        ASSERT_TRUE(typeInto(w.numberEdit(), number));
        // The start field is typed through its inner edit, and then the field itself is committed.
        w.startField()->edit()->setFocus();
        w.startField()->edit()->selectAll();
        QTest::keyClicks(w.startField()->edit(), QString::fromLatin1(c.from));
        ASSERT_TRUE(w.startField()->commit());
        ASSERT_TRUE(typeInto(w.periodsEdit(), QString::fromLatin1(c.periods)));
        ASSERT_TRUE(typeInto(w.amountEdit(), QString::fromLatin1(c.amount)));
        chooseCurrency(w, QStringLiteral("NT$"));
        w.generateButton()->click();
        EXPECT_EQ(qtest::rowsOf(w.schedule(), {"sam_date", "sam_num"}), c.rows);
        w.toolbar()->saveButton()->click();
        QStringList stored;
        // Only the date and amount of each stored row are compared; currency and voucher are
        // dropped.
        for (const QString &row : scheduleRows(number))
            stored << row.section(u'|', 0, 1);
        EXPECT_EQ(stored, c.rows);
    }
}

TEST_P(AdjustingEntryTest, ATransferredRowStaysAndACurrencyChangeReachesEveryRow)
{
    storeEntry(S("調整"), QStringLiteral("A1"), S("房租"), {{"6101", "借", 100}});
    // The May row already carries a voucher number; the June row has none, so only June can be
    // removed.
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/05/01"), 100, QStringLiteral("NT$"),
                     QStringLiteral("F240501001"));
    storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/06/01"), 100);
    StandardEntryWindow w(quelt::adjustingEntryKind());
    ASSERT_EQ(w.schedule().recordCount(), 2);
    w.schedule().first();
    // The current row is the transferred May row, so removing it is refused, both rows stay and
    // nothing is pending.
    w.removeScheduleButton()->click();
    EXPECT_EQ(lastText(), S("已拋轉傳票不刪除！"));
    EXPECT_EQ(w.schedule().recordCount(), 2);
    EXPECT_FALSE(w.hasUnsavedChanges());

    // A row added takes the header's amount, description and currency.
    w.addScheduleButton()->click();
    ASSERT_TRUE(w.schedule().fieldByName(QStringLiteral("sam_date")).setText(QStringLiteral("2024/07/01")));
    EXPECT_EQ(qtest::rowsOf(w.schedule(), {"sam_no", "sam_num", "sam_memo", "sam_cur"}).last(), S("A1|0|房租|NT$"));
    // Changing the header's currency and saving rewrites the currency of every row, including the
    // transferred May row, whose voucher number is kept.
    chooseCurrency(w, QStringLiteral("US$"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(scheduleRows(QStringLiteral("A1")),
              (QStringList{QStringLiteral("2024/05/01|100|US$|F240501001"), QStringLiteral("2024/06/01|100|US$|"),
                           QStringLiteral("2024/07/01|0|US$|")}));

    // A row without a real date is refused at the save.
    w.addScheduleButton()->click();
    // setText accepts the impossible date; only the save checks it, and the row count of three
    // shows nothing was written.
    ASSERT_TRUE(w.schedule().fieldByName(QStringLiteral("sam_date")).setText(QStringLiteral("2024/02/30")));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), S("日期格式錯誤"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from finsam_p")), 3);
    // So is a second row of a date already scheduled, before the table's key sees it.
    ASSERT_TRUE(w.schedule().edit());
    ASSERT_TRUE(w.schedule().fieldByName(QStringLiteral("sam_date")).setText(QStringLiteral("2024/06/01")));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), S("分期日期重複：2024/06/01"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from finsam_p")), 3);
    // The pending duplicate row is removed before the stored June row is dealt with.
    w.removeScheduleButton()->click();

    // The untransferred row goes.
    w.schedule().locate(QStringLiteral("sam_date"), {QStringLiteral("2024/06/01")});
    w.removeScheduleButton()->click();
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select sam_date from finsam_p order by sam_date")),
              (QStringList{QStringLiteral("2024/05/01"), QStringLiteral("2024/07/01")}));
}

// A schedule row removed on screen while another clerk's transfer put it
// into a voucher: the save is refused and the row keeps its voucher.
TEST_P(AdjustingEntryTest, AScheduleRowTransferredMeanwhileIsNotRemoved)
{
    enterEntry(quelt::adjustingEntryKind(), QStringLiteral("A1"), {"6101"});
    ASSERT_EQ(scheduleRows(QStringLiteral("A1")), QStringList{QStringLiteral("2024/05/17|300|NT$|")});
    StandardEntryWindow b(quelt::adjustingEntryKind());
    ASSERT_EQ(b.schedule().recordCount(), 1);
    // The row is removed only on screen; nothing is deleted until b saves.
    b.removeScheduleButton()->click();
    ASSERT_EQ(b.schedule().recordCount(), 0);

    // The transfer runs on a second connection and commits a voucher to the row b has removed.
    std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    transferMay(*other);
    script->clear();
    // b's save would delete a row that now has a voucher, so it is refused and the window reloads
    // the row as stored.
    b.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), S("已拋轉傳票不刪除！"));
    EXPECT_EQ(lastCaption(), S("資料錯誤"));
    EXPECT_EQ(scheduleRows(QStringLiteral("A1")), QStringList{QStringLiteral("2024/05/17|300|NT$|F240517001")});
    // The window shows the row as stored now, with its voucher.
    EXPECT_FALSE(b.hasUnsavedChanges());
    EXPECT_EQ(qtest::rowsOf(b.schedule(), {"sam_date", "finc_no"}),
              QStringList{QStringLiteral("2024/05/17|F240517001")});
}

// B types a new amount on a schedule row while another clerk's transfer puts
// the row into a voucher, after its commit or while it is still open: B's
// save is refused, the row keeps the amount its voucher was made from, and
// B's window shows it with its voucher number.
TEST_P(AdjustingEntryTest, AnAmountTypedOnARowTransferredMeanwhileIsNotSaved)
{
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "at once" : "after the commit");
        // Voucher tables are cleared along with the entry tables, so each pass's transfer again
        // writes the one voucher number transferMay expects.
        for (const char *table : {"finsam_p", "finsam_d", "finsam_m", "fincd", "fincm"})
            exec(QStringLiteral("delete from ") + QString::fromLatin1(table));
        enterEntry(quelt::adjustingEntryKind(), QStringLiteral("A1"), {"6101"});
        StandardEntryWindow b(quelt::adjustingEntryKind());
        b.pages()->setCurrentIndex(1);
        qui::DBGrid *grid = qtest::focusGridOf(b, b.scheduleGrid());
        // b types 400 over the stored 300 before the transfer runs; the save comes after it.
        ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "sam_num", QStringLiteral("400")));
        script->clear();
        const auto save = [&b] { QTest::mouseClick(b.toolbar()->saveButton(), Qt::LeftButton); };
        if (atOnce) {
            qtest::whileAnotherHoldsWrites(
                *m_db, [this](qdb::Connection &other) { transferMay(other); }, save);
        } else {
            std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
            transferMay(*other);
            save();
        }
        EXPECT_EQ(lastText(), S("資料已被其他使用者修改，請重新查詢！"));
        EXPECT_EQ(lastCaption(), S("資料錯誤"));
        EXPECT_EQ(scheduleRows(QStringLiteral("A1")), QStringList{QStringLiteral("2024/05/17|300|NT$|F240517001")});
        // The voucher line on 6101 carries 300, the amount stored when the transfer read the row,
        // not b's 400.
        EXPECT_EQ(rowsText(QStringLiteral("select find_acc, find_dec from fincd where comp = ?"), {kComp}),
                  QStringList{QStringLiteral("6101|300")});
        EXPECT_FALSE(b.hasUnsavedChanges());
        EXPECT_EQ(qtest::rowsOf(b.schedule(), {"sam_num", "finc_no"}), QStringList{QStringLiteral("300|F240517001")});
    }
}

// The transfer window lists a row; another clerk then types a new amount on
// it in the adjusting entry and saves. "拋轉傳票" makes no voucher of the
// amount listed: the row is named and stays due; listed again, it is
// transferred at the amount stored.
TEST_P(AdjustingEntryTest, ARowSavedOtherwiseAfterItWasListedIsNotTransferred)
{
    enterEntry(quelt::adjustingEntryKind(), QStringLiteral("A1"), {"6101"});
    AdjustingEntryTransferWindow t;
    t.show();
    // The query lists the row at its stored 300.
    QTest::mouseClick(t.queryButton(), Qt::LeftButton);
    ASSERT_EQ(qtest::rowsOf(t.rows(), {"sam_date", "sam_num"}), QStringList{QStringLiteral("2024/05/17|300")});
    {
        StandardEntryWindow a(quelt::adjustingEntryKind());
        a.pages()->setCurrentIndex(1);
        qui::DBGrid *grid = qtest::focusGridOf(a, a.scheduleGrid());
        ASSERT_TRUE(qtest::typeIntoCell(grid, 0, "sam_num", QStringLiteral("400")));
        QTest::mouseClick(a.toolbar()->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(script->messages().empty()) << lastText().toStdString();
    }
    // The transfer compares each listed row with the stored one. The changed row is named by kind,
    // number and date in the completion message, no voucher is written, and the row stays due at
    // 400.
    QTest::mouseClick(t.transferButton(), Qt::LeftButton);
    EXPECT_EQ(lastText(), S("拋轉完畢!\n調整 A1 2024/05/17: 資料已被其他使用者修改，請重新查詢！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 0);
    EXPECT_EQ(scheduleRows(QStringLiteral("A1")), QStringList{QStringLiteral("2024/05/17|400|NT$|")});

    // Querying again lists the stored 400, and transferring then writes the voucher at that
    // amount.
    QTest::mouseClick(t.queryButton(), Qt::LeftButton);
    QTest::mouseClick(t.transferButton(), Qt::LeftButton);
    EXPECT_EQ(scheduleRows(QStringLiteral("A1")), QStringList{QStringLiteral("2024/05/17|400|NT$|F240517001")});
    EXPECT_EQ(rowsText(QStringLiteral("select find_acc, find_dec from fincd where comp = ?"), {kComp}),
              QStringList{QStringLiteral("6101|400")});
}

QUELT_INSTANTIATE_ENGINES(AdjustingEntryTest);

class AdjustingTransferWindowTest : public EntryTest {
protected:
    void SetUp() override
    {
        // The rows are stored only if the base setup succeeded.
        ASSERT_NO_FATAL_FAILURE(EntryTest::SetUp());
        // The lines are 100 on the debit side and 60 on the credit side, so every voucher made
        // from this entry is unbalanced, as the completion message lists.
        storeEntry(S("調整"), QStringLiteral("A1"), S("房租"), {{"6101", "借", 100}, {"2141", "貸", 60}});
        storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/05/10"), 1000, QStringLiteral("US$"));
        storeScheduleRow(QStringLiteral("A1"), QStringLiteral("2024/05/11"), 1000);
    }
};

TEST_P(AdjustingTransferWindowTest, QueryTransferAndClear)
{
    AdjustingEntryTransferWindow w;
    // The range defaults from the month's first day to today. Transfer and open-voucher stay
    // disabled until a query, and the record buttons stay disabled because this window does not
    // edit records.
    EXPECT_EQ(w.dates()->dateFrom(), QStringLiteral("2024/05/01"));
    EXPECT_EQ(w.dates()->dateTo(), QStringLiteral("2024/05/17"));
    EXPECT_FALSE(w.transferButton()->isEnabled());
    EXPECT_FALSE(w.openVoucherButton()->isEnabled());
    for (QToolButton *b : {w.toolbar()->addButton(), w.toolbar()->deleteButton(), w.toolbar()->saveButton(),
                           w.toolbar()->cancelButton()})
        EXPECT_FALSE(b->isEnabled());
    w.queryButton()->click();
    EXPECT_TRUE(w.transferButton()->isEnabled());
    EXPECT_EQ(qtest::rowsOf(w.rows(), {"sam_date", "sam_cur", "finc_no"}),
              (QStringList{QStringLiteral("2024/05/10|US$|"), QStringLiteral("2024/05/11|NT$|")}));

    // Each row becomes its own voucher in that row's currency; the rows take their voucher
    // numbers, and the unbalanced vouchers are listed in the message.
    w.transferButton()->click();
    EXPECT_EQ(lastCaption(), S("資料完成"));
    EXPECT_EQ(lastText(), S("拋轉完畢!\n借貸不平衡的傳票: F240510001, F240511001"));
    EXPECT_EQ(qtest::valuesOf(w.rows(), "finc_no"), (QStringList{"F240510001", "F240511001"}));
    EXPECT_EQ(rowsText(QStringLiteral("select finm_no, finm_cur from fincm order by finm_no"), {}),
              (QStringList{QStringLiteral("F240510001|US$"), QStringLiteral("F240511001|NT$")}));

    // Clearing the number keeps the voucher; the row is due again.
    w.rows().first();
    // Clearing removes only the first row's voucher number; both vouchers stay in fincm.
    // Transferring again gives that row a new voucher, F240510002, while the second row, no longer
    // due, keeps its own.
    w.clearButton()->click();
    EXPECT_EQ(scheduleRows(QStringLiteral("A1")),
              (QStringList{QStringLiteral("2024/05/10|1000|US$|"), QStringLiteral("2024/05/11|1000|NT$|F240511001")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fincm")), 2);
    script->clear();
    w.transferButton()->click();
    EXPECT_EQ(qtest::valuesOf(w.rows(), "finc_no"), (QStringList{"F240510002", "F240511001"}));
}

TEST_P(AdjustingTransferWindowTest, OpenVoucherShowsItUnderVoucherEntry)
{
    // The main window must exist for the voucher window to open as its child, and grantAll gives
    // rights on AC04 before the button is used.
    MainWindow form;
    grantAll(QStringLiteral("AC04"));
    AdjustingEntryTransferWindow w;
    w.queryButton()->click();
    w.transferButton()->click();
    // The last row is the 2024/05/11 one, so the voucher window found under fincF shows that row's
    // voucher.
    w.rows().last();
    w.openVoucherButton()->click();
    auto *editor = dynamic_cast<VoucherWindow *>(form.findChildWindow(QStringLiteral("fincF")));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->shownNumber(), QStringLiteral("F240511001"));
}

// The three windows open from the menu under the rights check, each Name
// with its kind.
TEST_P(AdjustingTransferWindowTest, MenuItemsOpenTheWindowsWithTheirRights)
{
    MainWindow form;
    // Each case names a menu item, the rights code it checks, the child window's name and its
    // expected title.
    const struct {
        const char *item;
        const char *code;
        const char *name;
        const char *title;
    } cases[] = {
        {"N255", "AC09", "finc_samF", "常用分錄設定"},
        {"N256", "AC10", "finc_samF1", "調整分錄設定"},
        {"N257", "AC11", "finc_stranF", "調整分錄拋轉"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        const quelt::MenuEntry *entry = quelt::findMenuEntry(QString::fromUtf8(c.item));
        ASSERT_NE(entry, nullptr);
        script->clear();
        // With no rights row for the user, running the item is refused and no window opens.
        quelt::runMenuEntry(form, *entry);
        EXPECT_EQ(lastText(), S("沒有權限!"));
        // The rights row allows view, delete and save but not add, so the window that now opens
        // has its add button disabled.
        exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_view, u_add, u_delete, u_save, u_ptint, "
                            "u_lock, u_cost) values (?, 'tester', ?, 'Y', 'N', 'Y', 'Y', 'N', 'N', 'N')"),
             {kComp, QString::fromUtf8(c.code)});
        quelt::runMenuEntry(form, *entry);
        auto *w = dynamic_cast<RecordWindow *>(form.findChildWindow(QString::fromUtf8(c.name)));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), S(c.title));
        EXPECT_FALSE(w->toolbar()->addButton()->isEnabled());
        // Only the two entry windows carry a kind, and the kind's window name matches the name the
        // main window finds the window by.
        if (auto *entries = dynamic_cast<StandardEntryWindow *>(w)) {
            EXPECT_EQ(entries->kind().windowName, QString::fromUtf8(c.name));
        }
    }
}

QUELT_INSTANTIATE_ENGINES(AdjustingTransferWindowTest);
