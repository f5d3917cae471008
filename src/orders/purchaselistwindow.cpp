/*
 * Builds the shared window behind the list-to-purchase-order screens. A subclass's query builds
 * rows and hands them to replaceList, which rewrites this login's trantmp rows in one transaction,
 * fills each with the proposed main-supplier quote, and reopens them in the editable grid. Grid
 * edits and removals stay cached in m_list until convertAll writes the batch and runs the
 * conversion. The flags m_queried and m_converted gate 刪除, 調閱採購 and 全部拋轉 through updateActions.
 * Supplier changes come from the picker (chooseSupplier) or from typing (typeSupplier through the
 * field's onSetText), and both end in applyQuote.
 */
#include "orders/purchaselistwindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/documenteditors.h"
#include "master/ownedwindows.h"
#include "master/supplierquotepicker.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "platform/ui/waitcursor.h"
#include "shell/connections.h"
#include "shell/titleclick.h"

namespace {

// Refusals and empty-list warnings use this critical box captioned 資料錯誤. Database failures go
// through showDataError instead.
void dataErrorBox(const QString &text)
{
    qui::messageBox(text, QStringLiteral("資料錯誤"), QMessageBox::Critical);
}

} // namespace

PurchaseListWindow::PurchaseListWindow(QWidget *owner, const QString &name, const QString &caption, bool stampOrders)
    : RecordWindow(owner), m_stampOrders(stampOrders), m_list(&Connections::instance()->main)
{
    setObjectName(name);
    setWindowTitle(caption);
    m_list.setName(QStringLiteral("trantmp"));
    // With cached updates keyed on qrowid, grid edits and deletes stay pending in memory. They
    // reach trantmp only when updateBatch runs in convertAll.
    m_list.setCachedUpdates(true);
    m_list.setUpdateTable(QStringLiteral("trantmp"));
    m_list.setKeyFields({QStringLiteral("qrowid")});

    m_title = quelt::titleBand(caption, client());

    m_filterRow = new QHBoxLayout;
    auto *actions = new QHBoxLayout;
    m_purchaseDateEdit = new qui::MaskEdit(dateMask(), client());
    m_purchaseDateEdit->setObjectName(QStringLiteral("purchaseDateEdit"));
    // The purchase date starts as today, written as yyyy/MM/dd to fit dateMask.
    m_purchaseDateEdit->setMaskedText(qsys::now().date().toString(QStringLiteral("yyyy/MM/dd")));
    m_queryButton = new QPushButton(QStringLiteral("查詢"), client());
    m_removeButton = new QPushButton(QStringLiteral("刪除"), client());
    m_convertButton = new QPushButton(QStringLiteral("全部拋轉"), client());
    m_openPurchaseButton = new QPushButton(QStringLiteral("調閱採購"), client());
    actions->addWidget(new QLabel(QStringLiteral("指定採購日"), client()));
    actions->addWidget(m_purchaseDateEdit);
    for (QPushButton *b : {m_queryButton, m_removeButton, m_convertButton, m_openPurchaseButton})
        actions->addWidget(b);
    actions->addStretch(1);

    m_frame = new StripedGrid(client());
    m_frame->setObjectName(QStringLiteral("list"));
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addLayout(m_filterRow);
    layout->addLayout(actions);
    layout->addWidget(m_frame, 1);

    qui::DBGrid *grid = m_frame->grid();
    grid->setReadOnly(false);
    grid->setDataset(&m_list);
    handRightsTo(m_list, RightsRole::Exempt); // this login's scratch rows
    // The column index is ignored, so every ellipsis opens the supplier picker. Only
    // supplierColumn sets button in the shown columns.
    grid->onEditButtonClick = [this](int) { chooseSupplier(); };

    connect(m_queryButton, &QPushButton::clicked, this, [this] { query(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { removeRow(); });
    connect(m_convertButton, &QPushButton::clicked, this, [this] { convertAll(); });
    connect(m_openPurchaseButton, &QPushButton::clicked, this, [this] { openPurchase(); });
    PurchaseListWindow::updateActions(); // this class's own: no virtual call from a constructor
}

void PurchaseListWindow::setListColumns(const std::vector<qui::GridColumn> &columns)
{
    listGrid()->setColumns(columns);
}

qui::GridColumn PurchaseListWindow::supplierColumn()
{
    qui::GridColumn supplier(QStringLiteral("item_sup"), QStringLiteral("廠商編號"), 90);
    // The button flag gives the cell the ellipsis that the grid's onEditButtonClick routes to
    // chooseSupplier.
    supplier.button = true;
    return supplier;
}

void PurchaseListWindow::updateActions()
{
    RecordWindow::updateActions();
    RecordToolbar *t = toolbar();
    // After the base class has set the toolbar, each record action listed here is switched off.
    // The list is changed only through the window's own buttons and grid.
    for (QToolButton *b : {t->searchButton(), t->addButton(), t->deleteButton(), t->saveButton(), t->cancelButton(),
                           t->approveButton(), t->withdrawButton(), t->reloadButton()})
        b->setEnabled(false);
    // Before the first successful query both buttons stay off. 全部拋轉 also goes off after a
    // conversion and comes back only when replaceList brings a new list.
    m_removeButton->setEnabled(m_queried);
    m_openPurchaseButton->setEnabled(m_queried);
    // The conversion makes purchase orders: the add right's business.
    m_convertButton->setEnabled(m_queried && !m_converted && rights().add);
}

void PurchaseListWindow::openList()
{
    // The dataset is closed first so its SQL and parameters can be replaced. purchaseListCondition
    // is filled with the current owner's values, so only this login's rows come back, in qrowid
    // order.
    m_list.close();
    m_list.setSql(QStringLiteral("select * from trantmp where %1 order by qrowid").arg(quelt::purchaseListCondition()));
    m_list.setParams(quelt::PurchaseListOwner::current().values());
    if (!m_list.open()) {
        qui::showDataError(m_list.lastError());
        return;
    }
    // Every field is made writable, including those shown in read-only grid columns, which
    // applyQuote still sets.
    for (const QString &name : m_list.fieldNames())
        m_list.fieldByName(name).setReadOnly(false);
    // A negative quantity is refused as it is typed.
    m_list.fieldByName(QStringLiteral("item_q2")).onValidate = [](qdb::Field &, const QVariant &value) {
        // Empty and null values pass. For example, 0 is accepted, while -1 shows the message and
        // returning false refuses it.
        if (value.isValid() && !value.isNull() && value.toDouble() < 0) {
            dataErrorBox(QStringLiteral("轉單數量不可小於0!"));
            return false;
        }
        return true;
    };
    // Text typed into 廠商編號 goes to typeSupplier. Its true or false result is what this hook gives
    // back to the dataset.
    m_list.fieldByName(QStringLiteral("item_sup")).onSetText = [this](qdb::Field &, const QString &text) {
        return typeSupplier(text);
    };
}

void PurchaseListWindow::replaceList(const std::vector<ListRow> &rows)
{
    qdb::Connection &conn = Connections::instance()->main;
    const quelt::PurchaseListOwner owner = quelt::PurchaseListOwner::current();
    QStringList withoutQuote; // "number name (unit)", each once
    {
        // The delete and every insert share one transaction. On any failure the loop stops, the
        // commit is skipped and the error is shown, and nothing after this block runs.
        qdb::Transaction transaction(conn);
        bool ok = conn.exec(QStringLiteral("delete from trantmp where %1").arg(quelt::purchaseListCondition()),
                            owner.values());
        for (const ListRow &source : rows) {
            // ok is checked at the top of each pass, so a failed delete stops before any insert.
            if (!ok)
                break;
            // Working on a copy lets the owner columns and quote fields be added without touching
            // the caller's rows.
            ListRow row = source;
            row[QStringLiteral("comp")] = owner.comp;
            row[QStringLiteral("user_no")] = owner.userNo;
            row[QStringLiteral("login_host")] = owner.host;
            const auto proposed =
                quelt::proposeMainQuote(conn, owner.comp, row.value(QStringLiteral("item_no")).toString(),
                                        row.value(QStringLiteral("item_ps")).toString());
            // The result has two levels. An empty outer value is a query failure and aborts the
            // whole replacement. An outer value holding an empty optional means the product and
            // unit have no main quote, so the row is still inserted without a supplier and named
            // in the later warning.
            if (!proposed) {
                ok = false;
                break;
            }
            if (const std::optional<quelt::ProposedQuote> &quote = *proposed) {
                row[QStringLiteral("item_sup")] = quote->supplierNumber;
                row[QStringLiteral("item_supname")] = quote->supplierName;
                row[QStringLiteral("item_cash")] = quote->currency;
                row[QStringLiteral("item_p")] = quote->price;
            } else {
                const QString product = QStringLiteral("%1 %2 (%3)")
                                            .arg(row.value(QStringLiteral("item_no")).toString(),
                                                 row.value(QStringLiteral("item_name")).toString(),
                                                 row.value(QStringLiteral("item_ps")).toString());
                // Each product is named only once, even when several of its rows (for example,
                // several colours) lack a quote.
                if (!withoutQuote.contains(product))
                    withoutQuote << product;
            }
            QStringList marks;
            QVariantList values;
            // Keys and values come from the same map walk, so the n-th column matches the n-th
            // placeholder. For example, keys item_no and item_q2 give "insert into trantmp
            // (item_no, item_q2) values (?, ?)".
            for (auto it = row.cbegin(); it != row.cend(); ++it) {
                marks << QStringLiteral("?");
                values << it.value();
            }
            ok = conn.exec(QStringLiteral("insert into trantmp (%1) values (%2)")
                               .arg(row.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                           values, qdb::Prepare::Reuse);
        }
        if (!ok || !transaction.commit()) {
            qui::showDataError(conn.lastError());
            return;
        }
    }
    // The no-quote warning appears only after a successful commit and before the list is shown.
    if (!withoutQuote.isEmpty())
        dataErrorBox(quelt::noQuoteMessage(withoutQuote));
    // Reopening drops any pending edits of the previous list. The flags are reset so conversion is
    // offered again.
    openList();
    m_queried = true;
    m_converted = false;
    updateActions();
}

void PurchaseListWindow::removeRow()
{
    // Nothing happens on an inactive or empty list. The deletion is only cached and reaches
    // trantmp at the next 全部拋轉.
    if (!m_list.isActive() || m_list.isEmpty())
        return;
    m_list.remove();
}

void PurchaseListWindow::chooseSupplier()
{
    if (!m_list.isActive() || m_list.isEmpty())
        return;
    // The picker gets the current row's product and unit. Cancelling it leaves the row untouched.
    const auto quote = SupplierQuotePicker::pick(this, m_list.fieldByName(QStringLiteral("item_no")).asString(),
                                                 m_list.fieldByName(QStringLiteral("item_ps")).asString());
    if (!quote)
        return;
    // edit and post wrap applyQuote, so the supplier, name, currency and price change as one
    // cached row edit.
    m_list.edit();
    applyQuote(quelt::ProposedQuote{quote->supplierNumber, quote->supplierName, quote->currency, quote->price});
    m_list.post();
}

bool PurchaseListWindow::typeSupplier(const QString &code)
{
    const QString typed = code.trimmed();
    // After trimming, a blank code clears the supplier, name and currency but keeps the price, and
    // the text is accepted.
    if (typed.isEmpty()) {
        applyQuote(std::nullopt);
        return true;
    }
    // There are three outcomes. A lookup failure shows its message and returns false. No match
    // shows 編號錯誤! and returns false. Otherwise the quote is applied. Returning false lets the
    // onSetText hook refuse the typed text.
    const auto found = quelt::findSupplierQuote(Connections::instance()->main, main_comp,
                                                m_list.fieldByName(QStringLiteral("item_no")).asString(),
                                                m_list.fieldByName(QStringLiteral("item_ps")).asString(), typed);
    if (!found) {
        qui::showDataError(found.message());
        return false;
    }
    if (!*found) {
        dataErrorBox(QStringLiteral("編號錯誤!"));
        return false;
    }
    applyQuote(*found);
    return true;
}

void PurchaseListWindow::applyQuote(const std::optional<quelt::ProposedQuote> &quote)
{
    auto set = [this](const char *field, const QVariant &value) {
        m_list.fieldByName(QString::fromLatin1(field)).setValue(value);
    };
    set("item_sup", quote ? quote->supplierNumber : QString());
    set("item_supname", quote ? quote->supplierName : QString());
    set("item_cash", quote ? quote->currency : QString());
    // Without a quote the price is left unchanged, so clearing a supplier keeps the last price.
    if (quote)
        set("item_p", quote->price);
}

void PurchaseListWindow::convertAll()
{
    if (!m_list.isActive() || m_list.isEmpty()) {
        dataErrorBox(QStringLiteral("沒有資料!"));
        return;
    }
    quelt::ConversionOutcome outcome;
    {
        // The wait cursor lasts only for this block, so it is gone before any message box appears.
        qui::WaitCursor wait;
        // A row still being edited is posted first. If posting is refused, the conversion stops
        // with nothing written.
        if (m_list.isEditing() && !m_list.post())
            return;
        // Pending edits and removals must be in trantmp before the conversion, because
        // convertPurchaseList is given only the connection and the owner, not the dataset.
        if (!m_list.updateBatch()) {
            qui::showDataError(m_list.lastError());
            return;
        }
        outcome = quelt::convertPurchaseList(Connections::instance()->main, quelt::PurchaseListOwner::current(),
                                             m_purchaseDateEdit->maskedText(), m_stampOrders);
    }
    // Once the conversion has run, the list is reopened whatever the outcome, so it shows what the
    // conversion left.
    openList();
    if (!outcome.ok) {
        dataErrorBox(outcome.error);
        updateActions();
        return;
    }
    // Done only over purchase orders written; what was left says why.
    const bool left = !outcome.groupsWithoutRate.isEmpty() || outcome.rowsWithoutSupplier > 0
                      || !outcome.convertedMeanwhile.isEmpty();
    // The caption and icon follow the outcome. No numbers gives 資料錯誤 with a warning. Numbers with
    // anything left over gives 資料完成 with a warning. Otherwise it is 資料完成 with information. For
    // example, two orders written and one row without a supplier shows 資料完成 with a warning icon.
    qui::messageBox(quelt::conversionSummary(outcome),
                    outcome.numbers.isEmpty() ? QStringLiteral("資料錯誤") : QStringLiteral("資料完成"),
                    outcome.numbers.isEmpty() || left ? QMessageBox::Warning : QMessageBox::Information);
    // Only a conversion that returned ok disables 全部拋轉. After a failed one the button keeps its
    // state.
    m_converted = true;
    updateActions();
}

void PurchaseListWindow::openPurchase()
{
    if (!m_list.isActive() || m_list.isEmpty())
        return;
    const QString kind = m_list.fieldByName(QStringLiteral("srec_type")).asString();
    const QString number = m_list.fieldByName(QStringLiteral("srec_no")).asString();
    // The row's 單別 and 單號 go into the globals even when the number is empty. Only a non-empty
    // number opens the editor, with an empty OwnedWindows.
    main_stock_type = kind;
    main_stock_no = number;
    if (number.isEmpty())
        return;
    quelt::OwnedWindows none;
    quelt::openDocumentEditor(kind, number, none);
}
