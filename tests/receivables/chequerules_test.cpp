// The cheque rules without a window: registration per kind, the save's
// refusals, the status machine walked for every kind, operation and
// starting status (offered, posted, bank movements), a stale batch, two
// clerks on one cheque at once, a batch cut after its first writes, the
// amount in capitals and the date split, on both engines.

#include <gtest/gtest.h>

#include "receivables/chequerules.h"
#include "receivables/cashiercurrencies.h"
#include "support/forcedfailure.h"
#include "support/sessiontest.h"
#include "support/twoclerks.h"

#include <array>

namespace ch = quelt::cheque;

namespace {

// Tests the cheque rules through the library calls alone. It covers saving and numbering cheques,
// refusing bad input, finding parties and drawee banks, the status machine and its batches, the
// picker's filters, stale and concurrent batches, a batch cut by a forced write failure, and the
// amount and date text helpers. The fixture stores the company, company banks B01 and B02, drawee
// bank 0040, one customer and one supplier. store saves a cheque and then sets its collecting bank
// by a direct update, batch builds a header for postBatch, and pick and offered run the picker's
// query. Tests that loop over several cases empty the tables between cases, so batch and
// management numbers restart.
const QString kComp = QStringLiteral("測試公司");
const QString kCheque = QStringLiteral("S1");

class ChequeRulesTest : public qtest::SessionTest {
protected:
    // Each bank's name is 銀行 plus its number, the same text batch() puts in the header, and both
    // banks share account 001-23 and currency NT$. C01 has type C and S01 type S, matching the
    // party types each cheque kind expects.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        storeCompany(kComp);
        qtest::storeCashierCurrencies(db(), kComp);
        for (const char *bank : {"B01", "B02"})
            exec(QStringLiteral("insert into bank (comp, bank_no, bank_name, bank_acc, bank_cur) values (?, ?, ?, "
                                "'001-23', 'NT$')"),
                 {kComp, QString::fromLatin1(bank), QString(QStringLiteral("銀行") + QString::fromLatin1(bank))});
        exec(QStringLiteral(
            "insert into not_bank (not_no, not_name, not_type) values ('0040', '臺灣銀行', '本國銀行')"));
        exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname) values (?, 'C', 'C01', "
                            "'甲', '甲公司')"),
             {kComp});
        exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name, cus_fname) values (?, 'S', 'S01', "
                            "'乙', '乙公司')"),
             {kComp});
    }

    // A payable names supplier S01 and is drawn on company bank B01. A receivable names customer
    // C01 and is drawn on 0040. partyName stays 甲 for both kinds.
    static ch::Cheque cheque(const QString &kind, const QString &number, double amount = 1000,
                             const QString &status = QStringLiteral("未處理"))
    {
        ch::Cheque c;
        c.comp = kComp;
        c.kind = kind;
        c.number = number;
        c.form = QStringLiteral("自支票");
        c.received = QStringLiteral("2026/12/10");
        c.party = kind == ch::kPayable ? QStringLiteral("S01") : QStringLiteral("C01");
        c.partyName = QStringLiteral("甲");
        c.currency = QStringLiteral("NT$");
        c.amount = amount;
        c.due = QStringLiteral("2026/12/31");
        c.expected = ch::expectedDate(c.due);
        c.draweeBank = kind == ch::kPayable ? QStringLiteral("B01") : QStringLiteral("0040");
        c.status = status;
        c.statusDate = c.received;
        c.user = QStringLiteral("管理者");
        c.enteredOn = c.received;
        return c;
    }
    // A stored cheque in `status`, deposited with `collecting`.
    QString store(const QString &kind, const QString &number, const QString &status, double amount = 1000,
                  const QString &collecting = {}, const QString &drawee = {})
    {
        ch::Cheque c = cheque(kind, number, amount, status);
        if (!drawee.isEmpty())
            c.draweeBank = drawee;
        EXPECT_TRUE(ch::saveCheque(db(), c).ok());
        // ch_cbid is written even when collecting is empty, so a stored cheque's collecting bank
        // is always what the caller passed.
        exec(QStringLiteral("update che set ch_cbid = ? where comp = ? and ch_no2 = ?"),
             {collecting, kComp, c.managementNumber});
        return c.managementNumber;
    }
    // bank sets the header's bank number and name together, so B02 gives 銀行B02 as stored in SetUp.
    // The number field stays empty until postBatch fills it.
    static ch::BatchHeader batch(const QString &kind, const QString &operation, const QString &from,
                                 const QString &bank = QStringLiteral("B01"))
    {
        return {kComp,
                {},
                QStringLiteral("2026/12/20"),
                kind,
                bank,
                QStringLiteral("銀行") + bank,
                QStringLiteral("001-23"),
                QStringLiteral("NT$"),
                from,
                operation,
                QStringLiteral("2026/12/21"),
                QStringLiteral("管理者")};
    }
    /// The lines a clerk picks from what the batch offers.
    static std::vector<ch::BatchLine> pick(qdb::Connection &connection, const ch::BatchHeader &header)
    {
        // Narrows the picker's query to three columns by replacing its select *. This only works
        // while the generated text contains select *.
        QString sql;
        QVariantList params;
        ch::offeredChequesSql(header, {}, sql, params);
        std::vector<ch::BatchLine> lines;
        for (const QVariantList &row : connection.rows(
                 sql.replace(QStringLiteral("select *"), QStringLiteral("select ch_no, ch_no2, ch_amou")), params))
            lines.push_back({row.at(0).toString(), row.at(1).toString(), row.at(2).toDouble()});
        return lines;
    }
    // coalesce makes an empty cash_op sum to 0 instead of null.
    double bankMoney() { return scalar(QStringLiteral("select coalesce(sum(cop_lamou), 0) from cash_op")).toDouble(); }
    // Lists the cheque numbers the picker would show for this header and keyword, in the query's
    // own order.
    QStringList offered(const ch::BatchHeader &header, const QString &keyword = {})
    {
        QString sql;
        QVariantList params;
        ch::offeredChequesSql(header, keyword, sql, params);
        return column(sql.replace(QStringLiteral("select *"), QStringLiteral("select ch_no")), params);
    }
};

TEST_P(ChequeRulesTest, RegistrationPerKind)
{
    struct Case {
        QString kind, letter;
        QStringList forms, statuses;
        QString partyType;
    };
    // Management numbers start with R for receivables and A for payables. Each kind lists its own
    // forms, registration statuses and party type.
    const Case cases[] = {
        {ch::kReceivable, "R", {"自支票", "自本票", "客支票", "客本票"}, {"未處理", "保證票", "庫存票"}, "C"},
        {ch::kPayable, "A", {"自支票", "自本票"}, {"未處理", "保證票"}, "S"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        const ch::ChequeKind &kind = ch::chequeKind(c.kind);
        EXPECT_EQ(kind.forms, c.forms);
        EXPECT_EQ(kind.registrationStatuses, c.statuses);
        EXPECT_EQ(kind.partyType, c.partyType);
        // Two cheques of one date number in sequence; the registration line follows.
        for (const char *seq : {"01", "02"}) {
            ch::Cheque saved = cheque(c.kind, c.letter + QString::fromLatin1(seq));
            ASSERT_TRUE(ch::saveCheque(db(), saved).ok());
            // The management number is the letter, then the received date 2026/12/10 written as
            // 1151210 (2026 less 1911 is 115, as splitChequeDate also gives), then a two-digit
            // sequence. The two saves give R115121001 and then R115121002.
            EXPECT_EQ(saved.managementNumber, c.letter + QStringLiteral("1151210") + QString::fromLatin1(seq));
            // Saving writes exactly one registration line. det_depno holds the management number,
            // det_sn is 1, the status is 未處理, and the line carries the received date and the full
            // 1000.
            const auto line =
                db().rows(QStringLiteral("select det_chno, det_depno, det_sn, det_stat2, det_type, det_pro, "
                                         "det_dat, det_chamou from che_det where comp = ? and det_chno2 = ?"),
                          {kComp, saved.managementNumber});
            ASSERT_EQ(line.size(), 1u);
            EXPECT_EQ(line[0][0].toString(), saved.number);
            EXPECT_EQ(line[0][1].toString(), saved.managementNumber);
            EXPECT_EQ(line[0][2].toInt(), 1);
            EXPECT_EQ(line[0][3].toString(), QStringLiteral("未處理"));
            EXPECT_EQ(line[0][4].toString(), c.kind);
            EXPECT_EQ(line[0][5].toString(), ch::kRegistration);
            EXPECT_EQ(line[0][6].toString(), QStringLiteral("2026/12/10"));
            EXPECT_EQ(line[0][7].toDouble(), 1000);
        }
        // ch_dat4 holds the expected date derived from the due date 2026/12/31, which the test
        // pins as 2027/01/03.
        EXPECT_EQ(scalar(QStringLiteral("select ch_dat4 from che where comp = ? and ch_no2 = ?"),
                         {kComp, QString(c.letter + QStringLiteral("115121001"))})
                      .toString(),
                  QStringLiteral("2027/01/03"));
        // The same number under this kind is taken; under the other kind it is free.
        EXPECT_EQ(ch::checkChequeNumber(db(), kComp, c.kind, c.letter + QStringLiteral("01")).message(),
                  QStringLiteral("票據號碼重複！請重新輸入！"));
        const QString other = c.kind == ch::kPayable ? ch::kReceivable : ch::kPayable;
        EXPECT_TRUE(ch::checkChequeNumber(db(), kComp, other, c.letter + QStringLiteral("01")).ok());
        // Saving a second cheque under a number already taken is refused with the same message
        // that checkChequeNumber gives.
        ch::Cheque again = cheque(c.kind, c.letter + QStringLiteral("01"));
        EXPECT_EQ(ch::saveCheque(db(), again).message(), QStringLiteral("票據號碼重複！請重新輸入！"));
    }
}

TEST_P(ChequeRulesTest, SaveRefusalsInOrder)
{
    struct Case {
        const char *name;
        std::function<void(ch::Cheque &)> change;
        QString message;
    };
    // Each case blanks the field it names and also the one checked after it, so the expected
    // message shows which check comes first. The order is number, then party, drawee bank, due
    // date and amount. A null amount is refused like 0 and -5.
    const Case cases[] = {
        {"no number",
         [](ch::Cheque &c) {
             c.number.clear();
             c.party.clear();
         },
         "請輸入票據號碼！"},
        {"no party",
         [](ch::Cheque &c) {
             c.party.clear();
             c.draweeBank.clear();
         },
         "請輸入對象！"},
        {"no drawee bank",
         [](ch::Cheque &c) {
             c.draweeBank.clear();
             c.due.clear();
         },
         "請輸入票面銀行！"},
        {"no due date",
         [](ch::Cheque &c) {
             c.due.clear();
             c.amount = 0;
         },
         "請輸入到期日！"},
        {"zero amount", [](ch::Cheque &c) { c.amount = 0; }, "票據金額必需大於0！"},
        {"negative amount", [](ch::Cheque &c) { c.amount = -5; }, "票據金額必需大於0！"},
        {"no amount", [](ch::Cheque &c) { c.amount = QVariant(); }, "票據金額必需大於0！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ch::Cheque entered = cheque(ch::kReceivable, QStringLiteral("X1"));
        c.change(entered);
        EXPECT_EQ(ch::saveCheque(db(), entered).message(), c.message);
        // No refusal leaves a che row, and the table is empty before every case.
        EXPECT_EQ(count(QStringLiteral("select count(*) from che")), 0);
    }
}

TEST_P(ChequeRulesTest, TypedPartyWithinCompanyAndKind)
{
    // C09 belongs to another company, so finding it under kComp shows the lookup stays within the
    // company.
    exec(QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_name) values ('別家', 'C', 'C09', '丙')"));
    struct Case {
        QString type, number, found;
    };
    // S with C01 fails because the type must match, C09 fails on company, and ZZ does not exist at
    // all.
    const Case cases[] = {{"C", "C01", "甲"}, {"S", "S01", "乙"}, {"S", "C01", ""}, {"C", "C09", ""}, {"C", "ZZ", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number.toStdString() + " " + c.type.toStdString());
        const auto party = ch::findParty(db(), kComp, c.type, c.number);
        if (c.found.isEmpty())
            EXPECT_EQ(party.message(), QStringLiteral("無此對象！請重新輸入對象！"));
        else
            EXPECT_EQ(party->shortName, c.found);
    }
    // 0040 is found for a receivable but refused for a payable, while B02, stored only as a
    // company bank, is found for a payable together with its currency.
    EXPECT_EQ(ch::findDraweeBank(db(), kComp, ch::kReceivable, QStringLiteral("0040"))->name,
              QStringLiteral("臺灣銀行"));
    EXPECT_EQ(ch::findDraweeBank(db(), kComp, ch::kPayable, QStringLiteral("B02"))->currency, QStringLiteral("NT$"));
    EXPECT_EQ(ch::findDraweeBank(db(), kComp, ch::kPayable, QStringLiteral("0040")).message(),
              QStringLiteral("無此銀行！請重新輸入銀行！"));
}

TEST_P(ChequeRulesTest, ProcessedChequeNeitherEditedNorDeleted)
{
    const QString kept = store(ch::kReceivable, QStringLiteral("K1"), QStringLiteral("未處理"));
    const QString gone = store(ch::kReceivable, QStringLiteral("K2"), QStringLiteral("未處理"));
    ch::BatchHeader header = batch(ch::kReceivable, QStringLiteral("託收"), QStringLiteral("未處理"));
    // Only K1 goes through a deposit batch, so K2 keeps just its registration line.
    ASSERT_TRUE(ch::postBatch(db(), header, {{QStringLiteral("K1"), kept, 1000}}).ok());
    const QString touched = QStringLiteral("票據已有異動歷史，不得更動！");
    EXPECT_EQ(ch::checkUntouched(db(), kComp, kept).message(), touched);
    EXPECT_EQ(ch::deleteCheque(db(), kComp, kept).message(), touched);
    ch::Cheque edited = cheque(ch::kReceivable, QStringLiteral("K1"));
    edited.managementNumber = kept;
    // Saving over K1 is refused with the same message as checking or deleting it.
    EXPECT_EQ(ch::saveCheque(db(), edited).message(), touched);
    EXPECT_TRUE(ch::checkUntouched(db(), kComp, gone).ok());
    // Deleting the untouched K2 removes both its che row and its registration line.
    ASSERT_TRUE(ch::deleteCheque(db(), kComp, gone).ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_det where det_chno2 = ?"), {gone}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from che where ch_no2 = ?"), {gone}), 0);
}

// Every kind, operation and starting status: the allowed pairs are offered
// and posted, the others never offered.
TEST_P(ChequeRulesTest, StatusMachineWalk)
{
    const QStringList everyStatus =
        QString::fromUtf8("未處理 託收 貼借 退票 作廢 兌現 兌現調整 貼借兌現 庫存票 轉客票 換票 "
                          "保證票 保證票取回 票被領取")
            .split(QLatin1Char(' '));
    int serial = 0;
    for (const ch::StatusStep &step : ch::statusMachine()) {
        for (const QString &from : everyStatus) {
            SCOPED_TRACE(
                QString(step.kind + QLatin1Char(' ') + step.operation + QStringLiteral(" from ") + from).toStdString());
            // All four tables are emptied for each pair, so the batch number restarts and every
            // posted batch is D115122001. That is D, the batch date 2026/12/20 as 1151220, and
            // sequence 001.
            exec(QStringLiteral("delete from che"));
            exec(QStringLiteral("delete from che_det"));
            exec(QStringLiteral("delete from cash_op"));
            exec(QStringLiteral("delete from che_dep"));
            const QString number = QStringLiteral("N%1").arg(++serial);
            const QString mgmt = store(step.kind, number, from, 2500, QStringLiteral("B01"));
            ch::BatchHeader header = batch(step.kind, step.operation, from);
            // allowed comes from the step's own from list, and both startingStatuses and the
            // picker must agree with it. A pair that is not allowed is only checked for not being
            // offered.
            const bool allowed = step.from.contains(from);
            EXPECT_EQ(ch::startingStatuses(step.kind, step.operation).contains(from), allowed);
            EXPECT_EQ(offered(header), allowed ? QStringList{number} : QStringList{});
            if (!allowed)
                continue;
            ASSERT_TRUE(ch::postBatch(db(), header, {{number, mgmt, 2500}}).ok());
            EXPECT_EQ(header.number, QStringLiteral("D115122001"));
            const auto row = db().rows(QStringLiteral("select ch_stat, ch_dat3, ch_dat5, ch_cbid, ch_cbname, ch_cbdat, "
                                                      "ch_cbacc from che where ch_no2 = ?"),
                                       {mgmt});
            // The cheque takes the operation as its status and the batch date as ch_dat3. ch_dat5
            // is set only by 兌現.
            EXPECT_EQ(row[0][0].toString(), step.operation);
            EXPECT_EQ(row[0][1].toString(), QStringLiteral("2026/12/20"));
            EXPECT_EQ(row[0][2].toString(),
                      step.operation == QStringLiteral("兌現") ? QStringLiteral("2026/12/20") : QString());
            const bool collecting = step.kind == ch::kReceivable && step.operation == QStringLiteral("託收");
            // The stored cheque was given B01 as its collecting bank; a deposit writes all four.
            EXPECT_EQ(row[0][4].toString(), collecting ? QStringLiteral("銀行B01") : QString());
            EXPECT_EQ(row[0][5].toString(), collecting ? QStringLiteral("2026/12/20") : QString());
            EXPECT_EQ(row[0][6].toString(), collecting ? QStringLiteral("001-23") : QString());
            // Each cheque gets exactly one processing line, carrying the batch number, the
            // operation as its status, and the cheque's amount and number.
            const auto line = db().rows(
                QStringLiteral("select det_depno, det_stat2, det_type, det_pro, det_dat, det_chamou, det_chno "
                               "from che_det where det_chno2 = ? and det_pro = ?"),
                {mgmt, ch::kProcessing});
            ASSERT_EQ(line.size(), 1u);
            EXPECT_EQ(line[0][0].toString(), header.number);
            EXPECT_EQ(line[0][1].toString(), step.operation);
            EXPECT_EQ(line[0][2].toString(), step.kind);
            EXPECT_EQ(line[0][4].toString(), QStringLiteral("2026/12/20"));
            EXPECT_EQ(line[0][5].toDouble(), 2500);
            EXPECT_EQ(line[0][6].toString(), number);
            const auto head =
                db().rows(QStringLiteral("select dep_stat1, dep_stat2, dep_tol, dep_user, dep_datn from che_dep "
                                         "where comp = ? and dep_no = ?"),
                          {kComp, header.number});
            // The batch header keeps the starting status and the total of its lines, which here is
            // the single 2500.
            ASSERT_EQ(head.size(), 1u);
            EXPECT_EQ(head[0][0].toString(), from);
            EXPECT_EQ(head[0][2].toDouble(), 2500);
            // The cashing operations write one bank movement per cheque, no other.
            const auto moves =
                db().rows(QStringLiteral("select cop_no, cop_amou, cop_lamou, cop_type, cop_memo, cop_bid, "
                                         "cop_num, cop_for, cop_dat2, cop_cur from cash_op"));
            ASSERT_EQ(moves.size(), step.bankSign == 0 ? 0u : 1u);
            if (step.bankSign == 0)
                continue;
            const QString side = step.kind == ch::kPayable ? QStringLiteral("應付") : QStringLiteral("應收");
            EXPECT_EQ(moves[0][0].toString(), header.number);
            EXPECT_EQ(moves[0][1].toDouble(), 2500);
            // cop_amou holds the plain amount and cop_lamou carries the step's sign. A payable
            // cashed gives -2500, and a receivable cashed gives +2500.
            EXPECT_EQ(moves[0][2].toDouble(), step.bankSign * 2500);
            // Type and memo start with 應付 for payables and 應收 for receivables. cop_dat2 holds the
            // header's later date 2026/12/21, not the batch date.
            EXPECT_EQ(moves[0][3].toString(), side + QLatin1Char('-') + step.operation);
            EXPECT_EQ(moves[0][4].toString(),
                      side + QStringLiteral("票據處裡 票據號碼:") + number + QLatin1Char(' ') + step.operation);
            EXPECT_EQ(moves[0][5].toString(), QStringLiteral("B01"));
            EXPECT_EQ(moves[0][6].toDouble(), 1);
            EXPECT_EQ(moves[0][7].toString(), QStringLiteral("%.0f"));
            EXPECT_EQ(moves[0][8].toString(), QStringLiteral("2026/12/21"));
            EXPECT_EQ(moves[0][9].toString(), QStringLiteral("NT$"));
        }
    }
}

TEST_P(ChequeRulesTest, BankMovementSigns)
{
    struct Case {
        QString kind, operation;
        int sign;
    };
    // Cashing a receivable adds to the bank and its adjustment takes away, while payables work the
    // other way round. 貼借兌現 and 託收 carry sign 0, so they write no movement.
    const Case cases[] = {{ch::kReceivable, "兌現", +1},    {ch::kReceivable, "兌現調整", -1},
                          {ch::kPayable, "兌現", -1},       {ch::kPayable, "兌現調整", +1},
                          {ch::kReceivable, "貼借兌現", 0}, {ch::kReceivable, "託收", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.toStdString() + " " + c.operation.toStdString());
        EXPECT_EQ(ch::statusStep(c.kind, c.operation)->bankSign, c.sign);
    }
    // The comparison of whole lists also fixes the order of the payable operations.
    EXPECT_EQ(ch::operations(ch::kPayable),
              QString::fromUtf8("未處理 作廢 兌現 兌現調整 保證票取回 票被領取").split(QLatin1Char(' ')));
}

TEST_P(ChequeRulesTest, PickerFilters)
{
    store(ch::kReceivable, QStringLiteral("F1"), QStringLiteral("託收"), 100, QStringLiteral("B01"));
    store(ch::kReceivable, QStringLiteral("F2"), QStringLiteral("託收"), 100, QStringLiteral("B02"));
    store(ch::kReceivable, QStringLiteral("F3"), QStringLiteral("未處理"), 100);
    store(ch::kPayable, QStringLiteral("P1"), QStringLiteral("未處理"), 100, {}, QStringLiteral("B01"));
    store(ch::kPayable, QStringLiteral("P2"), QStringLiteral("未處理"), 100, {}, QStringLiteral("B02"));
    // F2's last move is dated 2026/12/21, a day after the default batch date of 2026/12/20.
    exec(QStringLiteral("update che set ch_dat3 = '2026/12/21' where ch_no = 'F2'"));
    struct Case {
        const char *name;
        ch::BatchHeader header;
        QString keyword;
        QStringList offered;
    };
    // early moves the batch date to 2026/12/21, so F2's last move falls on the batch date and F2
    // is offered.
    ch::BatchHeader early =
        batch(ch::kReceivable, QStringLiteral("兌現"), QStringLiteral("託收"), QStringLiteral("B02"));
    early.date = QStringLiteral("2026/12/21");
    ch::BatchHeader dollars = batch(ch::kReceivable, QStringLiteral("託收"), QStringLiteral("未處理"));
    dollars.currency = QStringLiteral("USD");
    // F1 is offered only to a B01 batch and F2 only to B02. F3, in 未處理, is offered to a deposit on
    // either bank. Payables are filtered by drawee bank, so P1 belongs to B01 and P2 to B02. A
    // keyword may match the management number or the cheque number: A1151210 begins both payables'
    // management numbers, yet only P1 shows on B01.
    const Case cases[] = {
        {"deposited with the bank", batch(ch::kReceivable, QStringLiteral("兌現"), QStringLiteral("託收")), {}, {"F1"}},
        {"moved after the batch date",
         batch(ch::kReceivable, QStringLiteral("兌現"), QStringLiteral("託收"), QStringLiteral("B02")),
         {},
         {}},
        {"moved on the batch date", early, {}, {"F2"}},
        {"not processed, any bank",
         batch(ch::kReceivable, QStringLiteral("託收"), QStringLiteral("未處理"), QStringLiteral("B02")),
         {},
         {"F3"}},
        {"other currency", dollars, {}, {}},
        {"payable drawn on the bank",
         batch(ch::kPayable, QStringLiteral("票被領取"), QStringLiteral("未處理"), QStringLiteral("B02")),
         {},
         {"P2"}},
        {"keyword in the management number",
         batch(ch::kPayable, QStringLiteral("票被領取"), QStringLiteral("未處理")),
         "A1151210",
         {"P1"}},
        {"keyword in the cheque number",
         batch(ch::kPayable, QStringLiteral("票被領取"), QStringLiteral("未處理")),
         "P",
         {"P1"}},
        {"keyword matching nothing",
         batch(ch::kPayable, QStringLiteral("票被領取"), QStringLiteral("未處理")),
         "F",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(offered(c.header, c.keyword), c.offered);
    }
}

TEST_P(ChequeRulesTest, BatchRefusals)
{
    const QString mgmt =
        store(ch::kReceivable, QStringLiteral("S1"), QStringLiteral("託收"), 100, QStringLiteral("B01"));
    const QString other =
        store(ch::kReceivable, QStringLiteral("S2"), QStringLiteral("託收"), 100, QStringLiteral("B01"));
    const QString empty = QStringLiteral("處理日期、銀行編號、票據類別、作業類別、原始狀態皆不得為空！");
    // Each pass rebuilds the header and blanks one of the five required fields, and any one of
    // them gives this same message.
    for (QString ch::BatchHeader::*field : {&ch::BatchHeader::date, &ch::BatchHeader::bank, &ch::BatchHeader::kind,
                                            &ch::BatchHeader::operation, &ch::BatchHeader::from}) {
        ch::BatchHeader header = batch(ch::kReceivable, QStringLiteral("兌現"), QStringLiteral("託收"));
        header.*field = QString();
        EXPECT_EQ(ch::postBatch(db(), header, {{QStringLiteral("S1"), mgmt, 100}}).message(), empty);
    }
    ch::BatchHeader header = batch(ch::kReceivable, QStringLiteral("兌現"), QStringLiteral("託收"));
    // An empty line list is refused with its own message.
    EXPECT_EQ(ch::postBatch(db(), header, {}).message(), QStringLiteral("請選擇處裡票據！"));
    // A cheque moved by another batch since it was chosen refuses the whole batch, naming it.
    ch::BatchHeader first = batch(ch::kReceivable, QStringLiteral("退票"), QStringLiteral("託收"));
    ASSERT_TRUE(ch::postBatch(db(), first, {{QStringLiteral("S2"), other, 100}}).ok());
    // S1 is still valid, yet the whole batch is refused, and the message names only S2 with its
    // current status 退票.
    EXPECT_EQ(
        ch::postBatch(db(), header, {{QStringLiteral("S1"), mgmt, 100}, {QStringLiteral("S2"), other, 100}}).message(),
        QStringLiteral("下列票據已不在原始狀態、幣別或銀行，請重新選取：S2（退票）"));
    // Moving S1 to B02 leaves its status 託收, but it no longer matches the header's bank, so it is
    // refused the same way.
    exec(QStringLiteral("update che set ch_cbid = 'B02' where ch_no2 = ?"), {mgmt});
    EXPECT_EQ(ch::postBatch(db(), header, {{QStringLiteral("S1"), mgmt, 100}}).message(),
              QStringLiteral("下列票據已不在原始狀態、幣別或銀行，請重新選取：S1（託收）"));
    // Only the first batch left a header, no cashing reached cash_op, and S1 still has 託收.
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_dep")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cash_op")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select ch_stat from che where ch_no2 = ?"), {mgmt}).toString(),
              QStringLiteral("託收"));
    // The next batch of the day takes the next number.
    exec(QStringLiteral("update che set ch_cbid = 'B01' where ch_no2 = ?"), {mgmt});
    ASSERT_TRUE(ch::postBatch(db(), header, {{QStringLiteral("S1"), mgmt, 100}}).ok());
    // The earlier 退票 batch took D115122001 on the same batch date, so this one is 002. This shows
    // none of the refused attempts used up a number.
    EXPECT_EQ(header.number, QStringLiteral("D115122002"));
}

// Both clerks pick the cheque deposited for collection; one cashes it and
// the other cashes it too or returns it. It moves once.
TEST_P(ChequeRulesTest, AChequeMovesOnceAndTheOtherClerkIsToldItsState)
{
    struct Case {
        const char *name, *first, *second;
    } cases[] = {{"both cash", "兌現", "兌現"}, {"cash and return", "兌現", "退票"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *table : {"che", "che_det", "che_dep", "cash_op"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        store(ch::kReceivable, kCheque, QStringLiteral("託收"), 100, QStringLiteral("B01"));
        std::array<QString, 2> operations{QString::fromUtf8(c.first), QString::fromUtf8(c.second)};
        std::array<quelt::Result, 2> outcomes;
        // Each clerk posts from its own connection, and bothLoaded sits between its pick and its
        // post.
        qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
            ch::BatchHeader header = batch(ch::kReceivable, operations[clerk], QStringLiteral("託收"));
            const std::vector<ch::BatchLine> lines = pick(mine, header);
            ASSERT_EQ(lines.size(), 1u);
            bothLoaded();
            outcomes[clerk] = ch::postBatch(mine, header, lines);
        });
        // Exactly one post succeeds, and the loser's message names S1 together with the winner's
        // operation.
        ASSERT_NE(outcomes[0].ok(), outcomes[1].ok())
            << outcomes[0].message().toStdString() << " / " << outcomes[1].message().toStdString();
        const int winner = outcomes[0].ok() ? 0 : 1;
        EXPECT_EQ(outcomes[1 - winner].message(), QStringLiteral("下列票據已不在原始狀態、幣別或銀行，請重新選取：S1（")
                                                      + operations[winner] + QStringLiteral("）"));
        EXPECT_EQ(scalar(QStringLiteral("select ch_stat from che")).toString(), operations[winner]);
        // There is one header and one processing line, and money moves only when the winner
        // cashed.
        EXPECT_EQ(count(QStringLiteral("select count(*) from che_dep")), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from che_det where det_pro = ?"), {ch::kProcessing}), 1);
        EXPECT_DOUBLE_EQ(bankMoney(), operations[winner] == QStringLiteral("兌現") ? 100 : 0);
    }
}

// One clerk edits a cheque while the other deposits it for collection: the
// edit never puts the cheque back to its old state.
TEST_P(ChequeRulesTest, AnEditNeverUndoesABatchPostedMeanwhile)
{
    const QString managementNumber = store(ch::kReceivable, kCheque, QStringLiteral("未處理"), 100);
    std::array<quelt::Result, 2> outcomes;
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
        if (clerk == 0) {
            ch::Cheque edited = cheque(ch::kReceivable, kCheque, 100);
            edited.managementNumber = managementNumber;
            edited.due = QStringLiteral("2027/01/05");
            bothLoaded();
            outcomes[clerk] = ch::saveCheque(mine, edited);
            return;
        }
        ch::BatchHeader header = batch(ch::kReceivable, QStringLiteral("託收"), QStringLiteral("未處理"));
        const std::vector<ch::BatchLine> lines = pick(mine, header);
        ASSERT_EQ(lines.size(), 1u);
        bothLoaded();
        outcomes[clerk] = ch::postBatch(mine, header, lines);
    });
    // The deposit must succeed. The edit is either refused as touched or went first, and in both
    // cases the cheque ends in 託收 on B01 with two che_det lines.
    EXPECT_TRUE(outcomes[1].ok()) << outcomes[1].message().toStdString();
    if (!outcomes[0].ok()) {
        EXPECT_EQ(outcomes[0].message(), QStringLiteral("票據已有異動歷史，不得更動！"));
    }
    EXPECT_EQ(scalar(QStringLiteral("select ch_stat from che")).toString(), QStringLiteral("託收"));
    EXPECT_EQ(scalar(QStringLiteral("select ch_cbid from che")).toString(), QStringLiteral("B01"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_det")), 2);
}

// A batch stores the amounts its lines were picked with: a cheque whose
// amount another clerk changed since then refuses the batch, nothing of it
// written; picked again it goes through. Both at once, whichever goes
// first, the batch never holds an amount the cheque no longer has.
TEST_P(ChequeRulesTest, ABatchNeverStoresAnAmountTheChequeNoLongerHas)
{
    // The cheque is stored at 100, and edit saves it again at 150 under the same management
    // number.
    const QString managementNumber = store(ch::kReceivable, kCheque, QStringLiteral("未處理"), 100);
    const ch::BatchHeader collecting = batch(ch::kReceivable, QStringLiteral("託收"), QStringLiteral("未處理"));
    const auto edit = [&](qdb::Connection &connection) {
        ch::Cheque edited = cheque(ch::kReceivable, kCheque, 150);
        edited.managementNumber = managementNumber;
        return ch::saveCheque(connection, edited);
    };
    // Compares every batch header total and processing line amount with the cheque's current
    // amount, and returns how many it compared, so 0 means no batch was written.
    const auto batchAgreesWithTheCheque = [&] {
        const double cheque = scalar(QStringLiteral("select ch_amou from che")).toDouble();
        QStringList amounts = column(QStringLiteral("select dep_tol from che_dep"));
        amounts << column(QStringLiteral("select det_chamou from che_det where det_pro = ?"), {ch::kProcessing});
        for (const QString &amount : amounts)
            EXPECT_DOUBLE_EQ(amount.toDouble(), cheque);
        return amounts.size();
    };

    ch::BatchHeader header = collecting;
    std::vector<ch::BatchLine> lines = pick(db(), header);
    ASSERT_EQ(lines.size(), 1u);
    {
        // The edit comes through a second connection after the pick at 100 and before the post.
        std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
        ASSERT_TRUE(edit(*other).ok());
    }
    // The picked 100 no longer matches the stored 150, so the post is refused and writes no header
    // or processing line, leaving the cheque in 未處理.
    EXPECT_EQ(ch::postBatch(db(), header, lines).message(), QStringLiteral("資料已被其他使用者修改，請重新查詢！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_dep")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_det")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select ch_stat from che")).toString(), QStringLiteral("未處理"));
    // storedAmounts gives the current amount for each picked line in line order, which here is
    // 150.
    const auto stored = ch::storedAmounts(db(), kComp, lines);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(*stored, std::vector<double>{150});
    // The new pick takes 150, so the posted header and line both agree with the cheque.
    lines = pick(db(), header);
    ASSERT_TRUE(ch::postBatch(db(), header, lines).ok());
    EXPECT_EQ(batchAgreesWithTheCheque(), 2);

    // cash_op is not emptied because a 託收 batch writes no bank movement. With che empty the
    // sequence restarts, so the same management number comes back.
    for (const char *table : {"che", "che_det", "che_dep"})
        exec(QStringLiteral("delete from ") + QLatin1String(table));
    const QString again = store(ch::kReceivable, kCheque, QStringLiteral("未處理"), 100);
    ASSERT_EQ(again, managementNumber);
    std::array<quelt::Result, 2> outcomes;
    // Clerk 0 edits at once, while clerk 1 picks at 100 and then posts. If the post wins, the edit
    // is refused and both batch amounts stay 100. If the edit wins, the post is refused and no
    // batch amount exists.
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
        if (clerk == 0) {
            bothLoaded();
            outcomes[clerk] = edit(mine);
            return;
        }
        ch::BatchHeader mineHeader = collecting;
        const std::vector<ch::BatchLine> picked = pick(mine, mineHeader);
        bothLoaded();
        outcomes[clerk] = ch::postBatch(mine, mineHeader, picked);
    });
    EXPECT_NE(outcomes[0].ok(), outcomes[1].ok())
        << outcomes[0].message().toStdString() << " / " << outcomes[1].message().toStdString();
    EXPECT_EQ(batchAgreesWithTheCheque(), outcomes[1].ok() ? 2 : 0);
}

// A cashing batch cut after its header, line and cheque are written (the
// bank movement fails) leaves none of them.
TEST_P(ChequeRulesTest, ABatchCutAfterItsFirstWritesLeavesNothing)
{
    const QString managementNumber =
        store(ch::kReceivable, kCheque, QStringLiteral("託收"), 100, QStringLiteral("B01"));
    // Writes to cash_op fail until acceptWrites, so the batch breaks at its bank movement.
    qtest::refuseWrites(db(), QStringLiteral("cash_op"));
    ch::BatchHeader header = batch(ch::kReceivable, QStringLiteral("兌現"), QStringLiteral("託收"));
    const quelt::Result cut = ch::postBatch(db(), header, {{kCheque, managementNumber, 100}});
    qtest::acceptWrites(db(), QStringLiteral("cash_op"));
    EXPECT_FALSE(cut.ok());
    EXPECT_TRUE(cut.message().contains(QStringLiteral("forced failure"))) << cut.message().toStdString();
    // No header remains, only the registration line is left, the status is unchanged and no money
    // has moved.
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_dep")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from che_det")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select ch_stat from che")).toString(), QStringLiteral("託收"));
    EXPECT_DOUBLE_EQ(bankMoney(), 0);
    // The same header and line then post and move 100.
    ASSERT_TRUE(ch::postBatch(db(), header, {{kCheque, managementNumber, 100}}).ok());
    EXPECT_DOUBLE_EQ(bankMoney(), 100);
}

TEST(ChequeCapitals, AmountsInCapitals)
{
    // 0 gives only the closing 元整. A leading one before 拾 is dropped, so 10 is 拾元整 and 100500
    // begins 拾萬, but 110 keeps 壹佰壹拾. Skipped places leave a single 零, as in 1010 and 10005.
    // 2147483647 and 2147483648 lie on either side of the largest 32-bit signed value,
    // 999999999999 is the largest twelve-digit amount, and 1,000.00 shows that separators and a
    // zero fraction are accepted.
    const std::pair<const char *, const char *> cases[] = {
        {"0", "元整"},
        {"5", "伍元整"},
        {"10", "拾元整"},
        {"15", "拾伍元整"},
        {"20", "貳拾元整"},
        {"101", "壹佰零壹元整"},
        {"110", "壹佰壹拾元整"},
        {"1010", "壹仟零壹拾元整"},
        {"10005", "壹萬零伍元整"},
        {"100500", "拾萬零伍佰元整"},
        {"105000", "拾萬零伍仟元整"},
        {"1005000", "壹佰萬零伍仟元整"},
        {"1050000", "壹佰零伍萬元整"},
        {"100000000", "壹億元整"},
        {"100005000", "壹億零伍仟元整"},
        {"1050000000", "拾億零伍仟萬元整"},
        {"2147483647", "貳拾壹億肆仟柒佰肆拾捌萬參仟陸佰肆拾柒元整"},
        {"2147483648", "貳拾壹億肆仟柒佰肆拾捌萬參仟陸佰肆拾捌元整"},
        {"999999999999", "玖仟玖佰玖拾玖億玖仟玖佰玖拾玖萬玖仟玖佰玖拾玖元整"},
        {"100000000001", "壹仟億零壹元整"},
        {"1,000.00", "壹仟元整"},
    };
    for (const auto &[amount, text] : cases) {
        SCOPED_TRACE(amount);
        const auto capitals = quelt::cheque::amountInCapitals(QString::fromUtf8(amount));
        ASSERT_TRUE(capitals.ok()) << capitals.message().toStdString();
        EXPECT_EQ(*capitals, QString::fromUtf8(text));
    }
    // Negative, fractional and thirteen-digit amounts are each refused with their own message,
    // while empty or non-numeric text is refused with the input quoted.
    const std::pair<const char *, const char *> refused[] = {
        {"-5", "支票金額不得為負數！"},
        {"1000.5", "支票金額必須為整數！"},
        {"1000000000000", "支票金額不得超過十二位數！"},
        {"", "「」不是正確的金額！"},
        {"abc", "「abc」不是正確的金額！"},
    };
    for (const auto &[amount, message] : refused) {
        SCOPED_TRACE(amount);
        EXPECT_EQ(quelt::cheque::amountInCapitals(QString::fromUtf8(amount)).message(), QString::fromUtf8(message));
    }
}

TEST(ChequeCapitals, DateSplit)
{
    struct Case {
        const char *date, *year, *month, *day;
    };
    // The year is the Gregorian year less 1911 with no padding, so 2010 gives 99. Month and day
    // are kept as written, and a date with no day part gives an empty day.
    const Case cases[] = {
        {"2026/03/07", "115", "03", "07"}, {"2010/12/10", "99", "12", "10"}, {"2026/3", "115", "3", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        const auto parts = quelt::cheque::splitChequeDate(QString::fromLatin1(c.date));
        EXPECT_EQ(parts.year, QString::fromLatin1(c.year));
        EXPECT_EQ(parts.month, QString::fromLatin1(c.month));
        EXPECT_EQ(parts.day, QString::fromLatin1(c.day));
    }
}

} // namespace

// Runs each test of this fixture once for every engine the macro instantiates.
QUELT_INSTANTIATE_ENGINES(ChequeRulesTest);
