// The cheque windows driven on the offscreen platform, on both engines: the
// register per kind, a processing batch from the picker to its posting, the
// batch lookup, the note-bank picker, the settlement cheques' drawee banks
// and cheque printing to PDF.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include "common/globals.h"
#include "platform/report/preview.h"
#include "platform/ui/dbgrid.h"
#include "receivables/bankaccountpicker.h"
#include "receivables/chequebatchlookup.h"
#include "receivables/chequebatchwindow.h"
#include "receivables/chequepicker.h"
#include "receivables/chequeprintdialog.h"
#include "receivables/chequewindow.h"
#include "receivables/notebankpicker.h"
#include "receivables/settlementchequebankdialog.h"
#include "shell/windowregistry.h"
#include "support/printtopdf.h"
#include "receivables/cashiercurrencies.h"
#include "support/sessiontest.h"
#include "support/testdb.h"
#include "support/typing.h"
#include "support/dialogscript.h"
#include "support/pickerinput.h"

namespace ch = quelt::cheque;

namespace {

// Company key for every row seeded in SetUp and for the login, so each window in these tests works
// within this one company.
const QString kComp = QStringLiteral("測試公司");

// Collects the combo items in index order, so comparisons check both the entries and their order;
// an empty box gives an empty list.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Each TEST_P runs once per engine. SetUp seeds two company bank accounts (B01 in USD, B02 in
// NT$), two note banks (0040 and 0081) of different not_type, and two parties: C01 with cus_type C
// and S01 with cus_type S.
class ChequeWindowsTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        // A failing base SetUp stops here, before any seeding runs against a session that was
        // never set up.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        storeCompany(kComp);
        // The login comes after storeCompany, because it names the company that was just stored.
        logIn(kComp, QStringLiteral("總倉"));
        qtest::storeCashierCurrencies(db(), kComp);
        // B01's USD becomes the currency of a payable cheque drawn on it. B02's NT$ is what
        // pickBank copies into a batch's dep_cur.
        exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, bank_acc, bank_cur) values (?, 'B01', "
                            "'第一銀行', '001-23', 'USD')"),
             {kComp});
        exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, bank_acc, bank_cur) values (?, 'B02', "
                            "'台灣銀行', '002-45', 'NT$')"),
             {kComp});
        // not_type is what NoteBankPicker's type box filters on. not_name is what the receivable
        // register copies into ch_nbname.
        exec(QStringLiteral(
            "insert into not_bank (not_no, not_name, not_type) values ('0040', '臺灣銀行', '本國銀行')"));
        exec(QStringLiteral(
            "insert into not_bank (not_no, not_name, not_type) values ('0081', '匯豐銀行', '外商銀行')"));
        // The register accepts only a party of its own kind. The receivable register takes C01 and
        // the payable one takes S01, and each rejects the other.
        exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname) values (?, 'C', 'C01', "
                            "'甲', '甲公司')"),
             {kComp});
        exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname) values (?, 'S', 'S01', "
                            "'乙', '乙公司')"),
             {kComp});
    }

    // The commit after typing makes each field's check run at once, so lastText() holds that
    // field's message right after the call.
    static void type(qui::DBEdit *edit, const QString &text)
    {
        qtest::typeInto(edit, text);
        edit->commit();
    }
    // Enters a new cheque in the register and saves it.
    void enter(ChequeWindow &w, const QString &number, const QString &party, const QString &bank, const QString &amount)
    {
        // Only fills the four fields of a new record and does not save. Callers call save()
        // themselves, which lets a test set other fields such as the due date before saving.
        w.addRecord();
        type(w.edit("ch_no"), number);
        type(w.edit("ch_ip"), party);
        type(w.edit("ch_nbid"), bank);
        type(w.edit("ch_amou"), amount);
    }
    // The dynamic_cast gives null when the name creates some other window type; RegisterPerKind
    // guards against this with ASSERT_NE.
    static std::unique_ptr<ChequeWindow> open(const char *name)
    {
        QWidget *w = quelt::WindowRegistry::instance().create(QString::fromLatin1(name), nullptr);
        return std::unique_ptr<ChequeWindow>(dynamic_cast<ChequeWindow *>(w));
    }
    // A new receivable batch of `operation` on every cheque in `from`, at
    // bank B02, its cheques picked.
    void fillBatch(ChequeBatchWindow &b, const QString &operation, const QString &from)
    {
        // The order matters. Changing dep_stat2 empties dep_stat1, so the starting status must be
        // set after the operation.
        b.addRecord();
        b.batches().fieldByName(QStringLiteral("dep_type")).setText(ch::kReceivable);
        b.batches().fieldByName(QStringLiteral("dep_stat2")).setText(operation);
        b.batches().fieldByName(QStringLiteral("dep_stat1")).setText(from);
        // The handler is queued before pickBank opens the modal picker; queuing it afterwards
        // would leave the dialog without a script.
        qtest::onDialog<BankAccountPicker>(*script, [](BankAccountPicker &p) {
            p.search(QStringLiteral("B02"));
            p.chooseCurrent();
            return 1;
        });
        b.pickBank();
        // Selecting all takes every cheque the picker lists, i.e. each cheque of this kind in the
        // starting status `from`.
        qtest::onDialog<ChequePicker>(*script, [](ChequePicker &picker) {
            picker.selectAllButton()->click();
            picker.chooseAndLeave();
            return 1;
        });
        b.addChequesButton()->click();
    }
};

// Opens each register by its registry name and checks captions and lists. It then saves one
// cheque, checks the fields derived from party and bank, checks the rejections, and checks the
// lock once a batch line exists.
TEST_P(ChequeWindowsTest, RegisterPerKind)
{
    struct Case {
        const char *name;
        QString kind, title, partyLabel, party, bank, firstNumber, bankName, currency;
        QStringList forms, statuses;
        // Whether collectingBox is visible; true only for the receivable register.
        bool collecting;
    };
    const Case cases[] = {
        {"note1F",
         ch::kReceivable,
         "應收票據管理",
         "開票人",
         "C01",
         "0040",
         "R11305170",
         "臺灣銀行",
         "NT$",
         {"自支票", "自本票", "客支票", "客本票"},
         {"未處理", "保證票", "庫存票"},
         true},
        {"note2F",
         ch::kPayable,
         "應付票據管理",
         "收票人",
         "S01",
         "B01",
         "A11305170",
         "第一銀行",
         "USD",
         {"自支票", "自本票"},
         {"未處理", "保證票"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears messages from the previous case, so lastText() reflects only this case.
        script->clear();
        auto w = open(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), c.title);
        EXPECT_EQ(w->partyLabel()->text(), c.partyLabel);
        EXPECT_EQ(itemsOf(w->formBox()), c.forms);
        EXPECT_EQ(itemsOf(w->statusBox()), c.statuses);
        EXPECT_EQ(w->collectingBox()->isVisibleTo(w.get()), c.collecting);
        enter(*w, QStringLiteral("N1"), c.party, c.bank, QStringLiteral("1000"));
        EXPECT_EQ(w->cheques().fieldByName(QStringLiteral("ch_dat4")).asString(), QStringLiteral("2024/05/20"));
        // ch_att is the party's short name (cus_name), not its full name (cus_fname).
        EXPECT_EQ(w->cheques().fieldByName(QStringLiteral("ch_att")).asString(),
                  c.kind == ch::kPayable ? QStringLiteral("乙") : QStringLiteral("甲"));
        // The bank name comes from not_bank for the receivable case (0040) and from the company's
        // bank table for the payable case (B01). The currency follows: B01 gives USD, while 0040
        // gives NT$.
        EXPECT_EQ(w->cheques().fieldByName(QStringLiteral("ch_nbname")).asString(), c.bankName);
        EXPECT_EQ(w->cheques().fieldByName(QStringLiteral("ch_cur")).asString(), c.currency);
        w->save();
        // An empty lastText() means the save raised no message at all.
        EXPECT_EQ(lastText(), QString());
        // The second number is the kind's prefix plus a sequence digit. For note1F this is
        // "R11305170" + "1" = "R113051701"; for note2F it is "A113051701".
        EXPECT_EQ(w->cheques().fieldByName(QStringLiteral("ch_no2")).asString(), c.firstNumber + QLatin1Char('1'));
        // A saved cheque starts with exactly one history line, its registration.
        EXPECT_EQ(qtest::valuesOf(w->history(), "det_pro"), QStringList{ch::kRegistration});

        // The number twice, a party of the other kind or unknown, an unknown bank.
        w->addRecord();
        // Each field is checked as it is committed, so each rejection is read right after its own
        // field.
        type(w->edit("ch_no"), QStringLiteral("N1"));
        EXPECT_EQ(lastText(), QStringLiteral("票據號碼重複！請重新輸入！"));
        type(w->edit("ch_ip"), c.kind == ch::kPayable ? QStringLiteral("C01") : QStringLiteral("S01"));
        EXPECT_EQ(lastText(), QStringLiteral("無此對象！請重新輸入對象！"));
        type(w->edit("ch_nbid"), QStringLiteral("9999"));
        EXPECT_EQ(lastText(), QStringLiteral("無此銀行！請重新輸入銀行！"));
        w->save();
        // The save complains that the number is missing, so the rejected duplicate did not stay in
        // ch_no.
        EXPECT_EQ(lastText(), QStringLiteral("請輸入票據號碼！"));
        // Discards the half-filled record, so the next steps act on the saved cheque.
        w->cancelEdits();

        // Once a batch has touched it, neither edit nor delete.
        exec(QStringLiteral("insert into che_det (comp, det_chno2, det_pro) values (?, ?, ?)"),
             {kComp, QString(c.firstNumber + QLatin1Char('1')), ch::kProcessing});
        script->clear();
        // edit() itself returns false, so the dataset never enters edit state.
        EXPECT_FALSE(w->cheques().edit());
        EXPECT_EQ(lastText(), QStringLiteral("票據已有異動歷史，不得更動！"));
        script->clear();
        w->deleteRecord();
        EXPECT_EQ(lastText(), QStringLiteral("票據已有異動歷史，不得更動！"));
        // Filtering by ch_type keeps the count to this case's kind, since the first case's cheque
        // is still stored while the second case runs.
        EXPECT_EQ(count(QStringLiteral("select count(*) from che where ch_type = ?"), {c.kind}), 1);
    }
}

TEST_P(ChequeWindowsTest, DeleteAnUntouchedChequeWithItsRegistrationLine)
{
    auto w = open("note1F");
    enter(*w, QStringLiteral("N1"), QStringLiteral("C01"), QStringLiteral("0040"), QStringLiteral("500"));
    w->save();
    // The Yes is queued for the delete confirmation before deleteRecord asks.
    script->answer(QMessageBox::Yes);
    w->deleteRecord();
    EXPECT_EQ(count(QStringLiteral("select count(*) from che")), 0);
    // The registration line in che_det goes along with the cheque, so both tables end up empty.
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_det")), 0);
}

// Three cheques of 1000 each; a batch takes two of them, then all three with duplicates dropped.
// One line is removed, the batch is saved and posted, then approval is granted and withdrawn.
TEST_P(ChequeWindowsTest, BatchFromPickerToPosting)
{
    auto w = open("note1F");
    for (const char *number : {"N1", "N2", "N3"}) {
        enter(*w, QString::fromLatin1(number), QStringLiteral("C01"), QStringLiteral("0040"), QStringLiteral("1000"));
        w->save();
    }
    ChequeBatchWindow b;
    // Its captions in the system's own words, spelt right.
    QStringList captions;
    // Gathers every QLabel caption in the window, so the hint can be found wherever it sits in the
    // layout.
    for (const QLabel *label : b.findChildren<QLabel *>())
        captions << label->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("提示: 票據處理存檔後不能刪除或修改")))
        << captions.join(u'|').toStdString();
    // DBGrid has no meta-object of its own: findChildren<DBGrid *> would also
    // hand back other table views (the calendar's).
    for (const QTableView *view : b.findChildren<QTableView *>()) {
        // Non-DBGrid table views, such as the calendar's, give null here and are skipped.
        const auto *grid = dynamic_cast<const qui::DBGrid *>(view);
        if (!grid)
            continue;
        for (int c = 0; c < grid->gridColumnCount(); ++c)
            EXPECT_FALSE(grid->gridColumn(c).title.contains(QStringLiteral("處裡")))
                << grid->gridColumn(c).title.toStdString();
    }
    b.addRecord();
    EXPECT_EQ(b.batches().fieldByName(QStringLiteral("dep_no")).asString(), QStringLiteral("D113051701"));
    // With the header empty, adding cheques is refused by one message naming all the required
    // header fields.
    b.addCheques();
    EXPECT_EQ(lastText(), QStringLiteral("處理日期、銀行編號、票據類別、作業類別、原始狀態皆不得為空！"));
    b.batches().fieldByName(QStringLiteral("dep_type")).setText(ch::kReceivable);
    // The operation list is rebuilt from the kind just set, as given by ch::operations.
    EXPECT_EQ(itemsOf(b.operationBox()), ch::operations(ch::kReceivable));
    b.batches().fieldByName(QStringLiteral("dep_stat2")).setText(QStringLiteral("託收"));
    // Once the operation is set, the starting-status list narrows to two entries.
    EXPECT_EQ(itemsOf(b.fromBox()), (QStringList{"未處理", "庫存票"}));
    b.batches().fieldByName(QStringLiteral("dep_stat1")).setText(QStringLiteral("未處理"));
    // A plain onModal handler: the static_cast assumes the next modal dialog is the
    // BankAccountPicker that pickBank opens.
    script->onModal([](QDialog &d) {
        static_cast<BankAccountPicker &>(d).search(QStringLiteral("B02"));
        static_cast<BankAccountPicker &>(d).chooseCurrent();
        return 1;
    });
    b.pickBank();
    // Picking B02 copies its currency (NT$) into the batch header.
    EXPECT_EQ(b.batches().fieldByName(QStringLiteral("dep_cur")).asString(), QStringLiteral("NT$"));
    // Changing the operation empties the starting status.
    b.batches().fieldByName(QStringLiteral("dep_stat2")).setText(QStringLiteral("退票"));
    EXPECT_EQ(b.batches().fieldByName(QStringLiteral("dep_stat1")).asString(), QString());
    b.batches().fieldByName(QStringLiteral("dep_stat2")).setText(QStringLiteral("託收"));
    b.batches().fieldByName(QStringLiteral("dep_stat1")).setText(QStringLiteral("未處理"));

    // Two cheques, then the same again and one more: each once.
    qtest::onDialog<ChequePicker>(*script, [](ChequePicker &picker) {
        EXPECT_EQ(qtest::valuesOf(picker.cheques(), "ch_no"), (QStringList{"N1", "N2", "N3"}));
        picker.grid()->setRowSelected(1, true);
        picker.grid()->setRowSelected(2, true);
        picker.chooseAndLeave();
        return 1;
    });
    b.addChequesButton()->click();
    qtest::onDialog<ChequePicker>(*script, [](ChequePicker &picker) {
        picker.chooseAndLeave(); // nothing selected: refused, the picker stays
        EXPECT_TRUE(picker.chooseButton()->isEnabled());
        picker.selectAllButton()->click();
        picker.chooseAndLeave();
        return 1;
    });
    b.addChequesButton()->click();
    // Cheques picked twice appear once: the second pick of all three adds only N3.
    EXPECT_EQ(qtest::valuesOf(b.lines(), "det_chno"), (QStringList{"N1", "N2", "N3"}));
    // 3 cheques × 1000 = 3000. After the last line is removed, the total drops to 2000.
    EXPECT_EQ(b.batches().fieldByName(QStringLiteral("dep_tol")).asDouble(), 3000);
    // Once the batch has lines, the header and the kind box lock, and the fixed-header label
    // shows.
    EXPECT_FALSE(b.header()->isEnabled());
    EXPECT_FALSE(b.kindBox()->isEnabled());
    EXPECT_TRUE(b.headerFixedLabel()->isVisibleTo(&b));
    // Moves to the last line, N3, so the removal takes N3.
    b.lines().last();
    b.removeChequeButton()->click();
    EXPECT_EQ(b.batches().fieldByName(QStringLiteral("dep_tol")).asDouble(), 2000);

    script->clear();
    b.save();
    EXPECT_EQ(lastText(), QString());
    EXPECT_EQ(b.batches().fieldByName(QStringLiteral("dep_no")).asString(), QStringLiteral("D113051701"));
    EXPECT_EQ(qtest::valuesOf(b.lines(), "det_chno"), (QStringList{"N1", "N2"}));
    // Posting sets each batched cheque's status to the operation and its ch_cbid to the batch bank
    // B02. N3, no longer in the batch, keeps its status and an empty ch_cbid.
    EXPECT_EQ(column(QStringLiteral("select ch_stat from che order by ch_no")),
              (QStringList{"託收", "託收", "未處理"}));
    EXPECT_EQ(column(QStringLiteral("select ch_cbid from che order by ch_no")), (QStringList{"B02", "B02", ""}));
    // A saved batch can no longer be saved, deleted or given more cheques, matching the hint
    // caption checked above.
    EXPECT_FALSE(b.toolbar()->saveButton()->isEnabled());
    EXPECT_FALSE(b.toolbar()->deleteButton()->isEnabled());
    EXPECT_FALSE(b.addChequesButton()->isEnabled());

    // A new batch without cheques is refused.
    b.addRecord();
    // A batch with no lines is refused at save time.
    b.save();
    EXPECT_EQ(lastText(), QStringLiteral("請選擇處裡票據！"));
    b.cancelEdits();

    // Review and its withdrawal.
    b.setRights(quelt::Rights::all());
    b.approve();
    EXPECT_EQ(scalar(QStringLiteral("select dep_lock from che_dep")).toString(), main_user_name);
    b.withdrawApproval();
    EXPECT_EQ(scalar(QStringLiteral("select dep_lock from che_dep")).toString(), QString());
}

// A cheque whose amount another clerk changed after it was picked refuses
// the batch: nothing written, the lines and the total show the stored
// amount, and the batch saved again stores it.
TEST_P(ChequeWindowsTest, ABatchOverAnAmountChangedMeanwhileShowsTheStoredAmount)
{
    auto w = open("note1F");
    enter(*w, QStringLiteral("N1"), QStringLiteral("C01"), QStringLiteral("0040"), QStringLiteral("1000"));
    w->save();
    ChequeBatchWindow b;
    fillBatch(b, QStringLiteral("託收"), QStringLiteral("未處理"));
    ASSERT_EQ(b.lines().recordCount(), 1);
    {
        // A separate connection, so the change comes from outside the window's own session.
        std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
        const std::vector<QVariantList> rows = other->rows(
            QStringLiteral("select ch_type, ch_no, ch_no2, ch_qu, ch_dat1, ch_ip, ch_att, ch_cur, ch_dat2, ch_dat4, "
                           "ch_nbid, ch_nbname, ch_nbacc, ch_stat, ch_dat3, ch_user, ch_usertime from che"));
        ASSERT_EQ(rows.size(), 1u);
        const QVariantList &r = rows.front();
        // The Cheque takes comp, then columns 0–7, then the amount, then columns 8–16. That is 1 +
        // 8 + 1 + 9 = 19 values, with the amount 1200 placed between ch_cur and ch_dat2.
        ch::Cheque edited{kComp,
                          r.at(0).toString(),
                          r.at(1).toString(),
                          r.at(2).toString(),
                          r.at(3).toString(),
                          r.at(4).toString(),
                          r.at(5).toString(),
                          r.at(6).toString(),
                          r.at(7).toString(),
                          1200,
                          r.at(8).toString(),
                          r.at(9).toString(),
                          r.at(10).toString(),
                          r.at(11).toString(),
                          r.at(12).toString(),
                          r.at(13).toString(),
                          r.at(14).toString(),
                          r.at(15).toString(),
                          r.at(16).toString()};
        const quelt::Result saved = ch::saveCheque(*other, edited);
        ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    }

    script->clear();
    // The first save detects the changed amount. Nothing is posted: no che_dep row exists, and the
    // cheque keeps its old status.
    b.save();
    EXPECT_EQ(lastText(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_dep")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select ch_stat from che")).toString(), QStringLiteral("未處理"));
    // The refused save reloads the line and the total from the stored amount, 1200, in place of
    // the picked 1000.
    EXPECT_DOUBLE_EQ(b.lines().fieldByName(QStringLiteral("det_chamou")).asDouble(), 1200);
    EXPECT_DOUBLE_EQ(b.batches().fieldByName(QStringLiteral("dep_tol")).asDouble(), 1200);

    script->clear();
    // Saving again with the refreshed amount succeeds and stores 1200 in both the header and the
    // processing line.
    b.save();
    EXPECT_EQ(lastText(), QString());
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select dep_tol from che_dep")).toDouble(), 1200);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("select det_chamou from che_det where det_pro = ?"), {ch::kProcessing}).toDouble(), 1200);
}

// Cashing a cheque before its due date asks first, with a warning that
// names the cheque and its due date; No leaves everything as it was.
TEST_P(ChequeWindowsTest, CashingAPostDatedChequeAsksFirst)
{
    auto w = open("note1F");
    // N1 falls due on the cashing date and N2 after it, so only N2 should be named in the warning.
    for (const auto &[number, due] : {std::pair{"N1", "2024/05/17"}, std::pair{"N2", "2024/06/30"}}) {
        enter(*w, QString::fromLatin1(number), QStringLiteral("C01"), QStringLiteral("0040"), QStringLiteral("1000"));
        w->cheques().fieldByName(QStringLiteral("ch_dat2")).setText(QString::fromLatin1(due));
        w->save();
        ASSERT_EQ(lastText(), QString());
    }
    ChequeBatchWindow b;
    // A batch of `operation` on every cheque in `from`, taken to its save.
    auto batch = [&](const char *operation, const char *from) {
        fillBatch(b, QString::fromUtf8(operation), QString::fromUtf8(from));
        script->clear();
        b.toolbar()->saveButton()->click();
    };
    // The collecting batch moves both cheques to the status the cashing batch starts from, and
    // raises no question.
    batch("託收", "未處理");
    EXPECT_TRUE(script->messages().empty()) << "collecting is no cashing";

    // The No is queued before the save so that it answers the post-dated warning.
    script->answer(QMessageBox::No);
    batch("兌現", "託收");
    ASSERT_EQ(script->messages().size(), 1u);
    const qui::MessageRecord asked = script->messages().back();
    EXPECT_EQ(asked.icon, QMessageBox::Warning);
    EXPECT_EQ(asked.caption, QStringLiteral("票據未到期"));
    EXPECT_TRUE(asked.text.contains(QStringLiteral("N2 (到期日 2024/06/30)"))) << asked.text.toStdString();
    EXPECT_FALSE(asked.text.contains(QStringLiteral("N1"))) << "N1 falls due on the cashing date";
    // Answering No leaves the statuses unchanged, writes no cash_op rows, and keeps the batch
    // open.
    EXPECT_EQ(column(QStringLiteral("select ch_stat from che order by ch_no")), (QStringList{"託收", "託收"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op")), 0);
    EXPECT_TRUE(b.toolbar()->saveButton()->isEnabled()) << "the batch stays open for the clerk";

    script->clear();
    // On Yes the same open batch saves. Both cheques are cashed, and one cash_op row is written
    // per cheque, giving 2.
    script->answer(QMessageBox::Yes);
    b.toolbar()->saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select ch_stat from che order by ch_no")), (QStringList{"兌現", "兌現"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op")), 2);
}

// Seeds one receivable batch at B02 and one payable batch at B01.
TEST_P(ChequeWindowsTest, BatchLookup)
{
    exec(QStringLiteral("insert into che_dep (comp, dep_no, dep_dat, dep_type, dep_stat2, dep_bank) values "
                        "(?, 'D113051001', '2024/05/10', '應收票據', '託收', 'B02')"),
         {kComp});
    exec(QStringLiteral("insert into che_dep (comp, dep_no, dep_dat, dep_type, dep_stat2, dep_bank) values "
                        "(?, 'D113051101', '2024/05/11', '應付票據', '兌現', 'B01')"),
         {kComp});
    ChequeBatchWindow b;
    // The window opens on D113051101, the later-dated and higher-numbered of the two batches.
    EXPECT_EQ(b.batches().fieldByName(QStringLiteral("dep_no")).asString(), QStringLiteral("D113051101"));
    // A double click before any search chooses nothing.
    script->onModal([](QDialog &d) {
        static_cast<ChequeBatchLookup &>(d).chooseCurrent();
        return 0;
    });
    b.lookupButton()->click();
    EXPECT_EQ(b.batches().fieldByName(QStringLiteral("dep_no")).asString(), QStringLiteral("D113051101"));
    struct Case {
        QString kind, keyword;
        QStringList found;
    };
    // An empty keyword lists every batch of the kind. The keyword matches either the operation
    // text or the bank number, so B02 finds nothing among the payable batches, which are at B01.
    const Case cases[] = {{ch::kReceivable, "", {"D113051001"}},
                          {ch::kPayable, "兌", {"D113051101"}},
                          {ch::kPayable, "B02", {}},
                          {ch::kReceivable, "B02", {"D113051001"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.toStdString() + " " + c.keyword.toStdString());
        ChequeBatchLookup lookup;
        // Every new lookup starts on the receivable kind.
        EXPECT_EQ(lookup.kindBox()->currentText(), ch::kReceivable);
        lookup.kindBox()->setCurrentText(c.kind);
        lookup.search(c.keyword);
        EXPECT_EQ(qtest::valuesOf(lookup.batches(), "dep_no"), c.found);
    }
    // With the default receivable kind, an empty search lists only D113051001, so choosing the
    // current row opens it.
    qtest::onDialog<ChequeBatchLookup>(*script, [](ChequeBatchLookup &lookup) {
        lookup.search(QString());
        lookup.chooseCurrent();
        return 1;
    });
    b.lookupButton()->click();
    EXPECT_EQ(b.batches().fieldByName(QStringLiteral("dep_no")).asString(), QStringLiteral("D113051001"));
}

TEST_P(ChequeWindowsTest, NoteBankPicker)
{
    struct Case {
        QString type, keyword;
        QStringList found;
    };
    // An empty type means any type. The keyword matches either the name or the number: "04" finds
    // 0040 but not 0081. A type with no banks lists nothing.
    const Case cases[] = {{"", "", {"0040", "0081"}},
                          {"", "匯豐", {"0081"}},
                          {"本國銀行", "", {"0040"}},
                          {"郵局", "", {}},
                          {"", "04", {"0040"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyword.toStdString() + " " + c.type.toStdString());
        NoteBankPicker picker;
        picker.typeBox()->setCurrentText(c.type);
        picker.search(c.keyword);
        EXPECT_EQ(qtest::valuesOf(picker.banks(), "not_no"), c.found);
    }
    // Chosen from the register's "瀏覽": number and name.
    auto w = open("note1F");
    w->addRecord();
    qtest::onDialog<NoteBankPicker>(*script, [](NoteBankPicker &picker) {
        picker.search(QStringLiteral("0081"));
        picker.chooseCurrent();
        return 1;
    });
    w->pickBank();
    EXPECT_EQ(w->cheques().fieldByName(QStringLiteral("ch_nbid")).asString(), QStringLiteral("0081"));
    EXPECT_EQ(w->cheques().fieldByName(QStringLiteral("ch_nbname")).asString(), QStringLiteral("匯豐銀行"));
    // Open, the whole directory is listed: the second row taken by a click
    // and Enter, the first by a click and "選取".
    for (const auto &[row, number] : {std::pair{2, "0081"}, std::pair{1, "0040"}}) {
        SCOPED_TRACE(number);
        // The picker is shown and made active so that real mouse and key events reach its grid on
        // the offscreen platform.
        qtest::onDialog<NoteBankPicker>(*script, [row](NoteBankPicker &picker) {
            EXPECT_EQ(qtest::valuesOf(picker.banks(), "not_no"), (QStringList{"0040", "0081"}));
            picker.show();
            QApplication::setActiveWindow(&picker);
            qtest::clickRow(picker.grid(), row);
            // Row 2 is taken with Enter on the grid and row 1 with the choose button, so both ways
            // of choosing are covered.
            if (row == 2)
                QTest::keyClick(picker.grid(), Qt::Key_Return);
            else
                QTest::mouseClick(picker.chooseButton(), Qt::LeftButton);
            return 1;
        });
        w->pickBank();
        EXPECT_EQ(w->cheques().fieldByName(QStringLiteral("ch_nbid")).asString(), QString::fromLatin1(number));
    }
    // Leaving without a choice changes nothing.
    script->onModal([](QDialog &d) {
        static_cast<NoteBankPicker &>(d).leave();
        return 0;
    });
    w->pickBank();
    EXPECT_EQ(w->cheques().fieldByName(QStringLiteral("ch_nbid")).asString(), QStringLiteral("0040"));
}

// A payment's cheques are drawn on the company's bank accounts (a received
// cheque's bank is its drawer's, which the settlement window takes typed).
TEST_P(ChequeWindowsTest, SettlementChequeDraweeBanks)
{
    for (const char *sn : {"01", "02"})
        exec(QStringLiteral(
                 "insert into acct_check (comp, acct_no, acct_type, sn, acct_checkno, acct_checknum, ch_nbid, "
                 "ch_nbname) values (?, 'F1', '應付', ?, ?, 100, 'B01', '第一銀行')"),
             {kComp, QString::fromLatin1(sn), QString(QStringLiteral("K") + QString::fromLatin1(sn))});
    exec(QStringLiteral(
             "insert into acct_check (comp, acct_no, acct_type, sn, acct_checkno) values (?, 'F1', '應收', '01', 'X')"),
         {kComp});
    SettlementChequeBankDialog d(nullptr, QStringLiteral("F1"), QStringLiteral("應付"));
    EXPECT_EQ(qtest::valuesOf(d.cheques(), "acct_checkno"), (QStringList{"K01", "K02"}));
    d.cheques().first();
    d.cheques().edit();
    // A known company bank is accepted. Its name and account number are then copied from the bank
    // table, giving the first saved row "B02:台灣銀行:002-45".
    EXPECT_TRUE(d.cheques().fieldByName(QStringLiteral("ch_nbid")).setText(QStringLiteral("B02")));
    d.cheques().post();
    d.cheques().next();
    d.cheques().edit();
    // An unknown bank leaves the row as seeded, so the second row still reads B01 with its seeded
    // name.
    d.cheques().fieldByName(QStringLiteral("ch_nbid")).setText(QStringLiteral("ZZ")); // ignored
    d.cheques().post();
    // The dialog only edits existing cheques; append() refuses new rows.
    EXPECT_FALSE(d.cheques().append());
    d.saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select ch_nbid || ':' || ch_nbname || ':' || ch_nbacc from acct_check "
                                    "where acct_type = '應付' order by sn")),
              (QStringList{"B02:台灣銀行:002-45", "B01:第一銀行:"}));
}

// The drawee bank is typed into the list's bank column as a user types it.
TEST_P(ChequeWindowsTest, SettlementChequeBankIsTypedIntoTheList)
{
    exec(QStringLiteral("insert into acct_check (comp, acct_no, acct_type, sn, acct_checkno, acct_checknum) "
                        "values (?, 'F1', '應付', '01', 'K01', 100)"),
         {kComp});
    SettlementChequeBankDialog d(nullptr, QStringLiteral("F1"), QStringLiteral("應付"));
    // Shows and focuses the dialog at a fixed size, so typed keys reach the grid's cells.
    qtest::focusGridOf(d, d.grid(), QSize(700, 400));
    // Typing a bank number into the cell fills its name, just as setting the field does.
    ASSERT_TRUE(qtest::typeIntoCell(d.grid(), 0, "ch_nbid", QStringLiteral("B02")));
    EXPECT_EQ(d.cheques().fieldByName(QStringLiteral("ch_nbname")).asString(), QStringLiteral("台灣銀行"));
    // The cheque's own columns stay as they are.
    EXPECT_FALSE(qtest::typeIntoCell(d.grid(), 0, "acct_checkno", QStringLiteral("9")));
    d.saveButton()->click();
    EXPECT_EQ(column(QStringLiteral("select ch_nbid || ':' || ch_nbname || ':' || acct_checkno from acct_check")),
              QStringList{"B02:台灣銀行:K01"});
}

TEST_P(ChequeWindowsTest, ChequePrintedToPdf)
{
    // The layout is looked up under main_app_path's rep folder, so a copy of check1.frf is placed
    // there in a temporary directory.
    main_app_path = qtest::tempDir();
    QDir app(main_app_path);
    ASSERT_TRUE(app.mkpath(QStringLiteral("rep")));
    // QFile::copy does not overwrite an existing file, so any leftover copy from an earlier run is
    // removed first.
    QFile::remove(app.filePath(QStringLiteral("rep/check1.frf")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELT_SOURCE_DIR "/rep/check1.frf"),
                            app.filePath(QStringLiteral("rep/check1.frf"))));
    const QString pdf = app.filePath(QStringLiteral("cheque.pdf"));
    QFile::remove(pdf);
    // Sends printing to this PDF file, which is read back at the end of the test.
    qtest::printToPdf(pdf);

    // Without a cheque layout of the company nothing prints.
    exec(QStringLiteral("insert into report (comp, rep_type, rep_file) values ('別家', '支票', 'check1.frf')"));
    exec(QStringLiteral("insert into report (comp, rep_type, rep_file) values (?, '銷貨', 'x.frf')"), {kComp});
    {
        ChequePrintDialog none(nullptr, QStringLiteral("甲公司"), QStringLiteral("1050000"),
                               QStringLiteral("2026/03/07"));
        EXPECT_FALSE(none.printButton()->isEnabled());
        EXPECT_FALSE(none.designButton()->isEnabled());
        // A row added here is the company's cheque layout.
        none.chooseButton()->click();
        EXPECT_TRUE(none.layoutPanel()->isVisibleTo(&none));
        none.layouts().append();
        none.layouts().fieldByName(QStringLiteral("rep_file")).setAsString(QStringLiteral("check1.frf"));
        none.layouts().fieldByName(QStringLiteral("rep_memo")).setAsString(QStringLiteral("第一銀行"));
        none.saveButton()->click();
        EXPECT_TRUE(none.printButton()->isEnabled());
    }
    EXPECT_EQ(column(QStringLiteral("select rep_memo from report where comp = ? and rep_type = '支票'"), {kComp}),
              QStringList{"第一銀行"});

    ChequePrintDialog d(nullptr, QStringLiteral("甲公司"), QStringLiteral("1050000"), QStringLiteral("2026/03/07"));
    // The edits are filled from the constructor's amount and date: the capitals and digits for
    // 1050000, and year 115, month 03 and day 07 for 2026/03/07.
    EXPECT_EQ(d.capitalsEdit()->text(), QStringLiteral("壹佰零伍萬元整"));
    EXPECT_EQ(d.amountEdit()->text(), QStringLiteral("1050000"));
    EXPECT_EQ(d.yearEdit()->text(), QStringLiteral("115"));
    EXPECT_EQ(d.monthEdit()->text(), QStringLiteral("03"));
    EXPECT_EQ(d.dayEdit()->text(), QStringLiteral("07"));
    d.payeeEdit()->setText(QStringLiteral("乙公司")); // an edited box prints as edited
    // Prints straight from the preview, then closes it with 0.
    script->onModal([](QDialog &preview) {
        static_cast<qrep::PreviewWindow &>(preview).print();
        return 0;
    });
    d.printButton()->click();
    // One page holds every printed value, including the edited payee in place of the one passed
    // in.
    ASSERT_EQ(d.report().document().pageCount(), 1);
    const QString page = d.report().document().pages[0].text();
    for (const char *expected : {"乙公司", "壹佰零伍萬元整", "1050000", "115", "03", "07"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << " in " << page.toStdString();
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // The file written by printing begins with the PDF signature.
    EXPECT_TRUE(printed.read(4) == "%PDF");

    // An amount the capitals cannot take is told, not a failure.
    script->clear();
    // A fractional amount is reported as a message while the dialog is still built, with the
    // capitals box left empty.
    ChequePrintDialog fraction(nullptr, QStringLiteral("甲"), QStringLiteral("1000.5"), QStringLiteral("2026/03/07"));
    EXPECT_EQ(lastText(), QStringLiteral("支票金額必須為整數！"));
    EXPECT_EQ(fraction.capitalsEdit()->text(), QString());
}

TEST_P(ChequeWindowsTest, OpenedByTheirNames)
{
    // che_depF is the batch window's registry name; the register names were already used through
    // open().
    std::unique_ptr<QWidget> batch(quelt::WindowRegistry::instance().create(QStringLiteral("che_depF"), nullptr));
    EXPECT_NE(dynamic_cast<ChequeBatchWindow *>(batch.get()), nullptr);
    // The temporary unique_ptr from open() deletes the window at the end of this statement.
    EXPECT_EQ(open("note2F")->kind().kind, ch::kPayable);
}

} // namespace

// Instantiates every TEST_P in this fixture once for each engine.
QUELT_INSTANTIATE_ENGINES(ChequeWindowsTest);
