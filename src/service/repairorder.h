#pragma once

// One repair order ("維修") opened, started, filled and reviewed without a
// window: its header (`service_m`), the services charged (`service_item`),
// the spare parts (`stock_item` lines of kind "維修", leaving stock like a
// sale), the progress log (`service_his`), the payments taken on it
// (`service_ar`) and, read only, what settlements paid on it (`acct_stock`).
// The number follows the date per company and day; the totals, the tax and
// the received and open amounts follow the lines.
//
//   quelt::repair::RepairOrder order(db);
//   order.openLatest();                 // a company without orders: a new one
//   order.typeCustomer("C001");         // refused "客戶不存在!"
//   order.addPart("A001");              // priced in the order's currency
//   order.typePartValue("item_q", "3"); // the stock warning comes as a notice
//   order.recomputeTotals();
//
// Typed grid values reach the rules through the datasets' field events, so
// a grid and a test type the same way; what a rule tells comes through
// onNotice.

#include "common/linerules.h"
#include "common/notice.h"
#include "common/numbering.h"
#include "common/result.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quelt::repair {

/// The document kind of a repair order's spare parts and receivable.
inline const QString kRepairKind = QStringLiteral("維修");
/// The walk-in customer of a repair order.
inline const QString kWalkInNumber = QStringLiteral("000");
inline const QString kWalkInName = QStringLiteral("門市客人");

/// Where repair orders take their numbers: `service_m`.`ser_no` of the company.
NumberSource orderNumbers(const QString &comp);

/// What the totals of an order are made of.
struct RepairTotalsInput {
    QString taxKind;     ///< `ser_invtype`: "外加", "內含"; anything else taxes nothing
    QString rateText;    ///< `ser_rate` as text; empty takes defaultRate
    QString defaultRate; ///< `main_tax_rate`
    QString amtFmt;      ///< `main_amt_fmt`
    std::vector<double> charges, parts, payments, settled;
};

/// The totals an order stores, each through the amount pattern. The sums,
/// the tax and net + tax are held in single precision.
struct RepairTotals {
    double net = 0;      ///< `ser_sum`
    double tax = 0;      ///< `ser_text`
    double total = 0;    ///< `ser_total`
    double received = 0; ///< `ser_re`: payments on the order and settled amounts
    double open = 0;     ///< `ser_ar` = total - received
};
RepairTotals repairTotals(const RepairTotalsInput &input);

/// The line rules of a repair order's spare parts: out of stock like a sale
/// (quantity sign -1, money sign +1), a discount priced to one decimal, a
/// list price of 0 giving discount 0, and the stock warning always on.
LineRules partRules();

/// A customer chosen in the party picker.
struct CustomerChoice {
    QString number, fullName, shortName, phone, address, contact, taxNumber, mail, taxKind;
    std::optional<double> rate;
};

/// The pick lists of the order window.
struct RepairPickLists {
    QStringList users;      ///< every login's user name (all companies)
    QStringList states;     ///< the log's states: `catlog` of `cat_type` "service"
    QStringList currencies; ///< the company's currencies
    QStringList categories; ///< the catalogue's categories
};
RepairPickLists repairPickLists(qdb::Connection &db, const QString &comp);

/// What an order prints: its rows as saved (an edit not saved does not
/// reach the paper), the company's row for the letterhead.
class RepairOrderPrint {
public:
    explicit RepairOrderPrint(qdb::Connection &db);
    Result open(const QString &number);

    qdb::Dataset header, charges, parts, company;
};

class RepairOrder {
public:
    explicit RepairOrder(qdb::Connection &db);

    qdb::Dataset &header() { return m_header; }
    qdb::Dataset &charges() { return m_charges; }
    qdb::Dataset &parts() { return m_parts; }
    qdb::Dataset &log() { return m_log; }
    qdb::Dataset &payments() { return m_payments; }
    qdb::Dataset &settled() { return m_settled; }
    std::vector<qdb::Dataset *> editedDatasets();

    /// Being made and not saved yet.
    bool isNew() const { return m_new; }
    bool isReviewed() const;
    QString number() const;
    QString field(const char *name) const;
    /// The header or a line being edited, or changes not yet written.
    bool hasChanges() const;

    /// What a rule tells the user (a refusal, a warning); the window shows it.
    std::function<void(const Notice &)> onNotice;

    // --- opening and browsing
    /// Whether a company without orders starts a new one where it would
    /// (the user may add); else no order is shown. Starts new by default.
    void setStartsNew(bool startsNew) { m_startsNew = startsNew; }
    /// The order with the highest number; none: a new order is started
    /// (see setStartsNew).
    Result openLatest();
    /// The order of that number; refused "找不到此單號!" when there is none.
    Result openNumber(const QString &number);
    /// The order after (or before) the one open; false when there is none.
    Expected<bool> browse(bool forward);
    /// Whether an order lies after (or before) the one open.
    bool hasNeighbour(bool forward) const;
    /// Drops every pending change and shows the order again (a new order:
    /// the latest stored one).
    Result cancel();

    // --- the header
    /// A new order dated today: "免稅" at 0.05, the company's first currency
    /// and warehouse, the login as the person in charge, numbered by date.
    Result addNew();
    /// A typed or chosen date: a new order takes it and its number follows;
    /// a saved order keeps its date. Refused "日期格式錯誤" for no date.
    Result setDate(const QString &date);
    /// A typed number: a new order takes it; a saved one keeps its own.
    Result typeNumber(const QString &text);
    /// A customer number typed on a new order; refused "客戶不存在!".
    Result typeCustomer(const QString &code);
    /// A customer picked on a new order (with short name, tax kind and rate).
    void takeCustomer(const CustomerChoice &customer);
    /// The walk-in customer: "000" and "門市客人", nothing else.
    void takeWalkIn();
    /// A product under repair typed; refused "產品編號錯誤!".
    Result typeProduct(const QString &code);
    void takeProduct(const QString &number, const QString &name, const QString &brand);
    /// A currency chosen: its rate is taken as a typed rate would be.
    Result chooseCurrency(const QString &code);
    /// A typed exchange rate: refused "匯率必須大於0!" for 0 or no number,
    /// the old rate kept; else every spare part is repriced by old / new
    /// rate and the totals follow.
    Result typeRate(const QString &text);
    /// The exchange rate the spare-part prices are in.
    float currentRate() const { return m_rate; }
    /// Sets or clears the reviewer, written at once; only without pending
    /// changes. Refused, and the order shown as stored, when it is no longer
    /// stored as shown (see save).
    Result review(bool reviewed);

    // --- saving and deleting
    /// A saved order made into a voucher: saving and deleting ask first.
    bool isTransferred() const { return !m_new && !field("finc_no").isEmpty(); }
    /// The save's first checks: "維修產品不可以為空!", "客戶編號不可以為空!".
    Result checkHeader() const;
    /// Saves the order: refused "倉庫不可以為空!" for parts without a
    /// warehouse and "收款金額不得大於未收金額!" when more was received than
    /// the total; log lines without a state go; the lines are numbered
    /// "001".. in list order and take the header's values; then in one
    /// transaction (a new order under a number claimed under the numbering
    /// lock) the services, parts, log, payments, header and the order's
    /// receivable (`stock_m` of kind "維修") are written. The order is then
    /// read again. A failure writes nothing and keeps what was entered.
    /// A stored order is first held and decided on as shown: deleted
    /// meanwhile "資料已被其他使用者刪除，請重新查詢！", reviewed meanwhile
    /// "已審核不可以存檔!", its header or lines saved otherwise meanwhile
    /// "資料已被其他使用者修改，請重新查詢！"; after these it is shown as
    /// stored (gone: the one before it). The products of its parts, its
    /// customer and warehouse are held against their delete till the save
    /// commits; one deleted meanwhile refuses it
    /// "資料已被其他使用者刪除，請重新查詢！" and the order stays as typed.
    Expected<NumberClaim> save();
    /// Delete's guards: "已有收款紀錄不可刪除!" while payments (written or
    /// not) or settled amounts exist; "零件序號資料不為空無法刪除!" while
    /// part serials are recorded.
    Result checkRemovable() const;
    /// Removes the order with its lines, stock movements and receivable in
    /// one transaction (pending changes dropped) and shows the order before
    /// it (none: the latest, or a new one). Refused as save() is when the
    /// order, its settlements included, is no longer stored as shown
    /// ("已審核不可以刪除!" for one reviewed meanwhile).
    Result remove();
    /// Runs inside the save's and the delete's transaction after the writes;
    /// a refusal rolls everything back (tests).
    std::function<Result()> afterWrite;

    // --- the lines
    /// A service line of that catalogue category and item (its amount).
    void addCharge(const QString &category, const QString &item);
    /// A spare part of that product, filled from the product (see fillPart).
    Notice addPart(const QString &itemNo);
    /// The product of the current part line: refused "產品編號錯誤!" for a
    /// product the company lacks; else the line is filled anew.
    Notice typePartProduct(const QString &text);
    /// Typed quantity ("item_q"), price ("item_p") or discount ("item_dis")
    /// of the current part line; the amount, movement and stock warning
    /// follow once.
    Notice typePartValue(const char *column, const QString &text);
    /// Removes the current part line; refused "序號資料不為空無法刪除!" while
    /// serials of its product are recorded on the order.
    Result removePart();
    /// A payment proposing the open amount, in the order's currency.
    void addPayment();
    /// A log entry of today by the login.
    void addLogEntry();

    /// Totals, tax, received and open amounts into the header (dropping
    /// charges without category, parts without product and payments of 0).
    RepairTotals recomputeTotals();

    /// The colours and sizes of a product (the part grid's pick lists).
    QStringList productColours(const QString &itemNo) const;
    QStringList productSizes(const QString &itemNo) const;

private:
    Result openOrder(const QString &number);
    Result openLines(const QString &number);
    Result checkSettledAgain(const QString &number);
    Expected<bool> holdReceivable(const QString &number);
    // Inside the save's transaction: the records the order names anew held
    // against their delete; refused kGoneMeanwhile when one is gone.
    Result holdReferences(const QString &number);
    // Whether a write decides on the settlements shown or reads them again.
    enum class Settled { AsShown, ReadAgain };
    Result holdShown(const QString &number, const QString &approvedRefusal, Settled settled) const;
    void showStoredIfShownNoMore(const Result &refusal, const QString &number);
    Result openStoredOrBefore(const QString &number);
    void installRules();
    Result renumber();
    Result applyRate(double rate);
    // Fills the current part line from its product; false when unknown.
    Notice fillPart(const QString &itemNo);
    // The low-stock warning of the current part line at its new movement.
    Notice partStockWarning(const LineValues &line);
    void notify(const Notice &notice);
    // The lines take the order's number and values and are numbered.
    void stampLines(const QString &number);
    // The order's receivable row, inserted or updated in place.
    Result postReceivable();
    // `item_type` of the product in `table` (a name from code).
    QStringList productTypes(const QString &table, const QString &itemNo) const;

    qdb::Connection &m_db;
    qdb::Dataset m_header, m_charges, m_parts, m_log, m_payments, m_settled;
    bool m_new = false;
    bool m_startsNew = true;
    float m_rate = 1;
    int m_partCounter = 0;
    QString m_before; // the order shown before a new one was started
};

} // namespace quelt::repair
