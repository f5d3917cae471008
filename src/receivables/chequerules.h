#pragma once

// The cheque register and its processing batches without a window: the two
// kinds ("應收票據" received, "應付票據" issued) and what differs between
// them, the status machine, a cheque's save with its registration line, a
// batch's posting, the amount in capital numerals and the date split that
// cheque printing fills its boxes with.
//
// A cheque (`che`, key comp + management number `ch_no2`) moves from status
// to status only through batches (`che_dep`); its history is `che_det`, one
// registration line and one line per batch. Management numbers (R, A) and
// batch numbers (D) are cashier numbers claimed under the numbering lock at
// save. Every save and posting runs in one transaction.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

#include "common/numbering.h"
#include "common/result.h"

namespace qdb {
class Connection;
}

namespace quelt::cheque {

inline const QString kReceivable = QStringLiteral("應收票據");
inline const QString kPayable = QStringLiteral("應付票據");
inline const QString kRegistration = QStringLiteral("票據登錄");
inline const QString kProcessing = QStringLiteral("票據處理");

/// What follows from a cheque's kind.
struct ChequeKind {
    QString kind;
    QString letter;    ///< management number letter
    QString partyType; ///< "C" customers, "S" suppliers
    QStringList forms; ///< ch_qu offered
    QStringList registrationStatuses;
    QString dateLabel, partyLabel, nameLabel;
    bool receivable = true;
};
/// The kind's rules; anything but "應付票據" is taken as received.
const ChequeKind &chequeKind(const QString &kind);

/// One row of the status machine: an operation of a kind (the status the
/// cheques get), the statuses it may start from, and the sign of the bank
/// movement it writes per cheque (0: none).
struct StatusStep {
    QString kind;
    QString operation;
    QStringList from;
    int bankSign = 0;
};
/// The status machine, in the order the operations are offered.
const std::vector<StatusStep> &statusMachine();
/// The step of `operation` for `kind`, or none.
const StatusStep *statusStep(const QString &kind, const QString &operation);
/// The operations of `kind`, in order.
QStringList operations(const QString &kind);
/// The starting statuses `operation` of `kind` accepts, in order.
QStringList startingStatuses(const QString &kind, const QString &operation);
/// The words a stored batch may show in its two status lists.
QStringList displayStatuses();

/// The due date plus three days ("yyyy/mm/dd"); empty for an empty or
/// unreadable date.
QString expectedDate(const QString &due);

NumberSource managementNumbers(const QString &comp);
NumberSource batchNumbers(const QString &comp);
/// The next management number of `kind` for a cheque received or issued
/// on `date`.
Expected<QString> nextManagementNumber(qdb::Connection &db, const QString &kind, const QString &date,
                                       const QString &comp);
/// The next batch number for a batch dated `date`.
Expected<QString> nextBatchNumber(qdb::Connection &db, const QString &date, const QString &comp);

/// A cheque as the register enters it.
struct Cheque {
    QString comp, kind;
    QString number;           ///< ch_no, printed on the cheque
    QString managementNumber; ///< ch_no2; empty while new
    QString form, received, party, partyName, currency;
    QVariant amount;
    QString due, expected, draweeBank, draweeName, draweeAccount;
    QString status, statusDate, user, enteredOn;
};

/// The save's checks in their order, with their messages.
Result checkCheque(const Cheque &cheque);
/// "票據號碼重複！請重新輸入！" when the company holds `number` under `kind`
/// for another cheque than `managementNumber`.
Result checkChequeNumber(qdb::Connection &db, const QString &comp, const QString &kind, const QString &number,
                         const QString &managementNumber = {});

/// A party found by its typed number.
struct ChequeParty {
    QString number, shortName;
};
/// The party `number` among the company's parties of `partyType`;
/// "無此對象！請重新輸入對象！" otherwise.
Expected<ChequeParty> findParty(qdb::Connection &db, const QString &comp, const QString &partyType,
                                const QString &number);

/// A drawee bank found by its typed number.
struct DraweeBank {
    QString number, name, account, currency; ///< account and currency: a company bank only
};
/// Received cheques: the drawee-bank directory (`not_bank`, shared by all
/// companies); issued ones: the company's bank accounts. "無此銀行！請重新輸入銀行！" otherwise.
Expected<DraweeBank> findDraweeBank(qdb::Connection &db, const QString &comp, const QString &kind,
                                    const QString &number);

/// "票據已有異動歷史，不得更動！" once a batch has touched the cheque.
Result checkUntouched(qdb::Connection &db, const QString &comp, const QString &managementNumber);

/// Writes the cheque and replaces its registration line in one
/// transaction. A new cheque claims its management number (the letter of
/// its kind, its receipt date); `cheque.managementNumber` receives it.
Result saveCheque(qdb::Connection &db, Cheque &cheque, bool *renumbered = nullptr);
/// Deletes a cheque nothing has processed and its registration line.
Result deleteCheque(qdb::Connection &db, const QString &comp, const QString &managementNumber);

/// How many cheques of the kind's side ("應收票據": receipts, "應付票據":
/// payments) settlements hold that the register does not list yet: the
/// voucher transfer of their settlement registers them.
Expected<int> chequesAwaitingTransfer(qdb::Connection &db, const QString &comp, const QString &kind);

/// A batch's header.
struct BatchHeader {
    QString comp, number, date, kind, bank, bankName, account, currency;
    QString from;      ///< dep_stat1, the starting status
    QString operation; ///< dep_stat2, the status the cheques get
    QString enteredOn, user;
};
/// A cheque taken into a batch.
struct BatchLine {
    QString number, managementNumber;
    double amount = 0;
};

/// "處理日期、銀行編號、票據類別、作業類別、原始狀態皆不得為空！" when
/// one of them is empty.
Result checkBatchHeader(const BatchHeader &header);

/// The cheques a batch may take: of its kind, currency and starting
/// status, last moved on or before its date; received ones past "未處理"
/// deposited with its bank, issued ones drawn on it; nothing for a starting
/// status the operation does not accept. `keyword` narrows by
/// cheque or management number (a part of either).
void offeredChequesSql(const BatchHeader &header, const QString &keyword, QString &sql, QVariantList &params);

/// Posts a batch in one transaction: its number claimed, every cheque read
/// again (refused, naming them, when one has left the starting status,
/// currency or bank; refused with kChangedMeanwhile when its amount is no
/// longer the line's), the lines, the header, each cheque's status and dates
/// and, for the cashing operations, one bank movement per cheque.
/// `header.number` receives the number saved.
/// The cheques of a cashing batch ("兌現", "貼借兌現") that fall due after
/// its date, as "number (到期日 date)"; empty for every other operation.
Expected<QStringList> postDatedCheques(qdb::Connection &db, const BatchHeader &header,
                                       const std::vector<BatchLine> &lines);

Result postBatch(qdb::Connection &db, BatchHeader &header, const std::vector<BatchLine> &lines,
                 bool *renumbered = nullptr);

/// The stored amount of each cheque of `lines`, in their order (a cheque
/// gone keeps the line's amount): what a batch refused because an amount
/// changed since it was chosen shows.
Expected<std::vector<double>> storedAmounts(qdb::Connection &db, const QString &comp,
                                            const std::vector<BatchLine> &lines);

/// Stamps (or, with an empty user, clears) the batch's review.
Result setBatchReview(qdb::Connection &db, const QString &comp, const QString &number, const QString &user,
                      const QString &day);

/// A whole amount of up to twelve digits in capital numerals ending in
/// "元整"; a text that is no number, negative, has a fraction or more than
/// twelve digits is refused with a message.
Expected<QString> amountInCapitals(const QString &amount);
/// The same for a whole amount from 0 to 999,999,999,999.
QString amountInCapitals(qint64 amount);

/// A cheque date split for printing: the Taiwanese year as a plain number
/// (2026 -> "115"), month and day as two characters.
struct ChequeDateParts {
    QString year, month, day;
};
ChequeDateParts splitChequeDate(const QString &date);

} // namespace quelt::cheque
