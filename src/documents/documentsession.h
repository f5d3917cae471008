#pragma once

// One trade or order document without a window: its `stock_m` header, its
// `stock_item` lines (a manufacturing order's in `indus_m` / `indus_item`,
// the tables of its kind), the money rows it holds (payments in `acct_stock` or
// deposits in `acct_over`, by its kind) and, for trade kinds, the
// settlement rows that paid it. The session opens the latest document, a
// given number or the next within a search's selection, starts a new one
// with its kind's defaults and number, approves and withdraws approval,
// saves in one transaction (numbered through the numbering lock for a new
// document, renumbered when its number was taken) with the document's
// posting, and deletes by reversal. Every outcome is a Result in the
// user's words; nothing here shows a message.
//
// Editors bind their controls to the session's datasets and add their line
// entry around it; imports, conversions and closings use it as it is.

#include "common/documenttotals.h"
#include "common/docdataset.h"
#include "common/documentfilter.h"
#include "common/dbread.h"
#include "common/dockind.h"
#include "common/linerules.h"
#include "common/result.h"
#include "platform/db/dataset.h"

#include <QSet>
#include <QString>
#include <QVariantList>

namespace quelt::posting {
struct Posted;
struct PostingLine;
} // namespace quelt::posting

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quelt {

/// The party and tax of a document lines were taken from.
struct SourceParty {
    QString party;    // stock_ip
    QString taxKind;  // stock_invtype
    QVariant taxRate; // stock_rate, null when none
};

class DocumentSession {
public:
    enum class Mode {
        Save,   ///< a stored document (or none) is shown
        Add,    ///< a new document is being entered
        Delete, ///< a deletion is under way
    };

    /// A session over `db` for documents of `kind` (a row of the kind table)
    /// of the logged-in company.
    DocumentSession(qdb::Connection &db, const DocKind &kind);
    DocumentSession(const DocumentSession &) = delete;
    DocumentSession &operator=(const DocumentSession &) = delete;

    const DocKind &kind() const { return *m_kind; }
    qdb::Connection &connection() const { return *m_db; }

    qdb::Dataset &header() { return m_header; }
    qdb::Dataset &lines() { return m_lines; }
    /// An assembly's component lines (`indus_no` their finished product),
    /// beside its finished lines in lines(); never opened for other kinds.
    qdb::Dataset &partLines() { return m_parts; }
    const qdb::Dataset &partLines() const { return m_parts; }
    /// Payments or deposits, by the kind; never opened for kinds with none.
    qdb::Dataset &moneyRows() { return m_money; }
    /// Settlement rows of a trade document (read only).
    qdb::Dataset &settlements() { return m_settlements; }
    const qdb::Dataset &header() const { return m_header; }
    const qdb::Dataset &lines() const { return m_lines; }
    const qdb::Dataset &moneyRows() const { return m_money; }
    const qdb::Dataset &settlements() const { return m_settlements; }

    Mode mode() const { return m_mode; }
    bool isNew() const { return m_mode == Mode::Add; }
    /// Inside an open, save or delete: row walks are the session's own.
    bool busy() const { return m_busy; }
    /// A header row is shown (stored or new).
    bool hasDocument() const;
    /// The number in the header; empty without a document.
    QString number() const;
    /// The stored document last shown: browsing from a new document and
    /// cancelling one go back to it.
    QString currentNumber() const { return m_currentNumber; }
    bool isApproved() const;
    bool headerEditing() const;
    bool linesEditing() const;
    bool moneyEditing() const;
    /// Why the last open failed; empty when it did not.
    QString lastError() const;

    // ------------------------------------------------------------ opening

    /// The latest document of the kind; false when there is none.
    bool openLatest();
    /// The document of this number; false when there is none.
    bool openNumber(const QString &number);
    /// The first document of the kind and company that `condition` (" and
    /// ...", bound `values`) selects in `order` ("asc"/"desc") of the number.
    bool openWhere(const QString &condition, const QVariantList &values, const QString &order);
    /// "前筆" (back) or "後筆" (forward) within the browse filter; at either
    /// end the document shown stays. From a new document, from the one shown
    /// before it.
    bool browse(bool forward);
    /// The selection "前筆" and "後筆" stay in; none: every document of the kind.
    void setBrowseFilter(const std::optional<DocumentFilter> &filter) { m_filter = filter; }
    const std::optional<DocumentFilter> &browseFilter() const { return m_filter; }
    /// The last statement run again (after a failed open, the latest).
    bool reopen();
    /// Drops every pending change and shows the stored document again: the
    /// one in the header, or after a new document the one shown before it,
    /// else the latest.
    void cancel();

    // ------------------------------------------------------------ a new document

    /// Appends a header with the kind's defaults (today, the login's
    /// warehouse, the tax kind "免稅", the default tax rate, the first
    /// currency) and its number by date; the lists are emptied. A `number`
    /// of the writer's (an imported order's own) is taken as it is: none is
    /// drawn, and the save writes it unchanged, so a number stored meanwhile
    /// fails the save instead of being renumbered.
    Result addNew(const QString &number = QString());
    /// A new document's number by the header's date.
    Result assignNumber();
    /// A date typed for the document: on a new document a valid date is
    /// taken with its account month and a new number; a text that is no
    /// date gives today (and its number) and is refused with "日期格式錯誤".
    /// A stored document keeps its date: refused, with that message for a
    /// text that is no date and silently for a date.
    Result typeDate(const QString &text);

    // ------------------------------------------------------------ lines

    /// The defaults of a line just appended (called by the line dataset).
    LineHeader lineHeader() const;
    /// A new line holding `values` (column, value) over the line defaults,
    /// as lines().append(), setting each value and post() would give it, for
    /// writers that hand over whole lines: the defaults are taken when the
    /// document's first line is added (the header's values as then) and
    /// reused with the next line number, and the line goes into the lines
    /// whole. Where the lines take no whole rows (an editor's field or row
    /// handlers) it goes field by field. False with
    /// lines().lastError().
    using LineValue = std::pair<const char *, QVariant>;
    bool appendLine(std::span<const LineValue> values);
    bool appendLine(std::initializer_list<LineValue> values)
    {
        return appendLine(std::span<const LineValue>(values.begin(), values.size()));
    }
    /// The header's currency rate; 1 without a header row.
    double rate() const;
    /// The line rules of the kind (signs, checks, patterns).
    const LineRules &lineRules() const { return m_rules; }
    /// Recomputes totals and tax of the header from the lines.
    bool recomputeTotals();

    // ------------------------------------------------------------ approval, save, delete

    /// Writes the approver (`user`, `date`) at once; refused for a new or
    /// approved document.
    Result approve(const QString &user, const QString &date);
    Result withdrawApproval();

    struct Saved {
        Result result;
        bool renumbered = false; ///< the number was taken meanwhile: tell "單號重複自動續編!"
        QString number;          ///< the number saved
    };
    /// Checks the header, numbers the lines and money rows, computes paid and
    /// open amounts and writes everything with its posting in one
    /// transaction; the saved document is then shown as stored, with what
    /// other clerks saved of it meanwhile. A failure writes nothing and
    /// keeps every pending change.
    Saved save();
    /// Why the shown document may not be deleted (serials, payments taken,
    /// deposits); done when it may.
    Result checkRemovable();
    /// Deletes the shown document in one transaction: a stock document is
    /// saved with every quantity 0 first (so cost and cited lines are
    /// recomputed without it), then its rows go. Afterwards the document
    /// before it is shown, else the latest; when none is left the header is
    /// empty (`hasDocument()` false).
    Result remove();
    /// A consignment document's sold quantities counted again from the
    /// sales or purchases citing it (posting::applySoldQuantities), in one
    /// transaction, and the document shown again. Only for a stored
    /// document without pending changes.
    Result recountSoldQuantities();
    /// "數量加總": equal lines merged (mergeEqualLines) and saved in one
    /// transaction; a consignment document's sold quantities are counted
    /// again for the merged lines in it. Only for a stored, unapproved
    /// document without pending changes; nothing to merge writes nothing.
    Result mergeLines();
    /// The distinct parties (with the tax of the first document of each) of
    /// the documents (kind word, number) lines were taken from, in their
    /// order; nullopt when the reading failed.
    std::optional<std::vector<SourceParty>>
    sourceParties(const std::vector<std::pair<QString, QString>> &documents) const;

    // ------------------------------------------------------------ writers of many documents

    /// How an import or a conversion saves; editors keep the defaults.
    struct WriterOptions {
        /// The header's totals (sum, tax, additions, total, signed amount)
        /// are the writer's: the save computes none.
        bool totalsAsGiven = false;
        /// Lines of quantity 0 are written and kept (stock kinds drop them).
        bool keepZeroLines = false;
        /// False: the saved document is not read back. The datasets keep the
        /// rows written and the next addNew() empties them in memory (the
        /// first currency of the defaults read once), so a thousand documents
        /// cost no reads. Inside a caller's transaction the rows count as
        /// written at once: should it roll back, drop the session with it.
        bool readBack = true;
        /// Lines keep the `stock_sn` the writer gave them (numbers with
        /// gaps); those without one are numbered by position.
        bool keepLineNumbers = false;
        /// The products, party and warehouse are named as an import's file
        /// gives them, listed or not: held against their delete, one not
        /// found is no refusal.
        bool namesAsGiven = false;
        /// The party and warehouse alone so (a conversion's: a count sheet's
        /// party, a quote's supplier, which the party list need not hold);
        /// its products are held and one gone refuses the save, as an
        /// editor's.
        bool partyAndStoreAsGiven = false;
        /// Products named as a stored document names them (a purchase
        /// list's row taken from a customer order's line, which an import
        /// may have written with a product the company lacks): held when
        /// stored, one not found is no refusal.
        QSet<QString> productsAsDocumentsName;
    };
    WriterOptions writerOptions;

    /// The benchmark's floor, never set by the program: saves, deletes and
    /// approvals decide nothing again on what was shown, reads take no
    /// versions for it, and a saved document is taken as written, so that
    /// what that check costs can be measured beside the same work without it.
    bool benchmarkFloorWithoutCheck = false;
    /// Benchmarks only: a save holds none of the products, party and
    /// warehouse it names (the stock balances are still locked), so that
    /// what the holds cost can be measured beside the same save.
    bool benchmarkFloorWithoutHolds = false;

    // ------------------------------------------------------------ components kept

    /// A component row of a line's product (`stock_itembom`), held in memory.
    struct KeptComponent {
        QString sn, component, name, unit;
        double quantity = 0, cost = 0;
    };
    /// The components of the line product `itemNo` of a new manufacturing
    /// order, kept until its save writes them, in the save's transaction and
    /// under the number saved; a new document, a cancel or a stored one
    /// shown forgets them.
    void keepComponents(const QString &itemNo, std::vector<KeptComponent> rows);
    /// Those kept for `itemNo`; nullptr when none are.
    const std::vector<KeptComponent> *keptComponents(const QString &itemNo) const;
    /// The unsaved list of the line product `itemNo` shown with a
    /// manufacturing order, new or stored: the next save() writes it with
    /// the order (in place of any list kept or stored for the product) and
    /// forgets it, written or not. `shown` holds the list as the window read
    /// it (till that save): a stored order's save is refused with
    /// kChangedMeanwhile, nothing written, when the stored list is no longer
    /// that.
    void carryComponents(const QString &itemNo, std::vector<KeptComponent> rows, const qdb::Dataset &shown);

    // ------------------------------------------------------------ hooks

    /// After the kind's defaults of a new header (an editor's currency list).
    std::function<void(qdb::Dataset &header)> newHeaderDefaults;
    /// After a document, stored or new, is shown with its rows.
    std::function<void()> shown;
    /// Inside the save's transaction before the posting (new products of a
    /// receipt); the number is the one being saved.
    std::function<Result(const QString &number)> beforePosting;
    /// Inside the save's transaction once the running stock balances of the
    /// document's products are held and before anything is written: what
    /// the editor read of stock other clerks move is read again (a count's
    /// book). A refusal writes nothing.
    std::function<Result()> checkHeldStock;
    /// Inside the save's and the delete's transaction after every write
    /// (tests force a failure there).
    std::function<Result()> afterWrite;

private:
    struct RowQuery {
        qdb::Dataset *dataset;
        QString sql;   ///< without its order
        QString order; ///< "" when none
        QVariantList params;
        QString ordered() const { return order.isEmpty() ? sql : sql + QStringLiteral(" order by ") + order; }
    };
    std::vector<RowQuery> rowQueries(const QString &current);
    QString headerStatement(const QString &condition, bool first) const;
    void selectHeader(const QString &condition, const QVariantList &values, const QString &order);
    bool openRows();
    bool showSaved();
    void forgetRows();
    Result checkHeader() const;
    bool prepareSave();
    bool prepareLines();
    bool prepareAssemblyLines();
    bool costLinesFromComponents();
    Result updateAssemblyCosts(const posting::Posted &doc);
    bool preparePayments(double *paid);
    bool prepareOrderMoney();
    void stampNumber(const QString &number);
    Result writeDocument(const QString &number, bool deleting);
    Result writeKeptComponents(const QString &number);
    Result checkRemovedDeposits();
    Result holdReferences(const posting::Posted &doc, const std::vector<posting::PostingLine> &posted);
    Saved checkAndSave();
    Saved saveDocument(bool deleting);
    void tellLineControls(bool follow);
    Result removeRows();
    Result removeShown(const QString &shown);
    /// What a stored document's write decides again on what was shown.
    enum class Change { Save, Delete, Approval };
    void keepHeaderVersions();
    std::optional<ShownHold> shownHold(const QString &number, Change change);
    Result decideHeld(const std::optional<ShownHold> &hold, const qdb::Transaction &transaction,
                      std::vector<const qdb::Dataset *> *unmoved = nullptr);
    static QString heldRead(const std::optional<ShownHold> &hold);
    static QVariantList heldReadValues(const std::optional<ShownHold> &hold);
    QStringList lockName(const QString &number) const;
    QString heldTransaction(const QString &number) const;
    void showStoredIfShownNoMore(const Result &refusal);
    void stampSavedBy();
    bool recomputeStockTotal();
    void setStockMovement();
    bool dropEmptyStockLines(qdb::Dataset &rows);
    Result checkStockLines();
    bool hidesZeroLines() const;
    /// The number a new line takes by m_lineCounter.
    QString newLineNumber() const;
    int highestLineNumber() const;

    qdb::Connection *m_db;
    const DocKind *m_kind;
    LineRules m_rules;
    qdb::Dataset m_header;
    qdb::Dataset m_lines;
    qdb::Dataset m_parts; ///< an assembly's component lines
    qdb::Dataset m_money;
    qdb::Dataset m_settlements;
    Mode m_mode = Mode::Save;
    std::map<QString, std::vector<KeptComponent>> m_keptComponents;
    /// The products, party and warehouse the stored document names, as read
    /// or last written (holdReferences); `known` false when not noted.
    struct Named {
        QSet<QString> products;
        QString party, store;
        bool known = false;
    };
    Named m_named, m_namedWritten;
    void noteNamed();
    struct CarriedComponents {
        QString itemNo;
        std::vector<KeptComponent> rows;
        const qdb::Dataset *shown; ///< the list as read
    };
    std::optional<CarriedComponents> m_carriedComponents; ///< for one save
    bool m_busy = false;
    bool m_givenNumber = false;                               ///< the new document's number is the writer's
    std::optional<std::vector<QVariantList>> m_startCurrency; ///< a new document's currency as read last
    int m_lineCounter = 0;
    /// A new line of the document as onNewRecord leaves it (see appendLine);
    /// none until its first line, again for every document.
    std::optional<std::vector<QVariant>> m_lineDefaults;
    bool m_writtenDiffers = false; ///< the save wrote rows beyond those shown (see saveDocument)
    /// The last check found a stamp another window wrote meanwhile (shownHold)
    bool m_headerStampsMoved = false;
    /// Each list's statement as read (with its order) and without its order.
    std::map<const qdb::Dataset *, std::pair<QString, QString>> m_unordered;
    bool m_moneyStampsMoved = false;
    WrittenVersions m_writtenVersions;   ///< read by the save, kept once it committed
    std::optional<Result> m_heldAtBegin; ///< the stored save's decision, made with its begin
    /// The lists that decision held at the versions they keep.
    std::vector<const qdb::Dataset *> m_unmovedAtBegin;
    bool m_recountOnSave = false; ///< the merge's save counts sold quantities again
    QString m_currentNumber;
    QString m_lastError;
    std::optional<DocumentFilter> m_filter;
    QString m_lastCondition;
    QVariantList m_lastValues;
    QString m_lastOrder = QStringLiteral("desc");
};

} // namespace quelt
