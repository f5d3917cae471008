/*
 * Implements the fixed-number voucher window. The constructor binds the session's header and lines
 * and builds the grid. showVoucher() opens the stored voucher of voucherNumber() or starts a new
 * one, then installs the line rules. replaceLines() and appendLines() fill the session's lines
 * dataset from computed lines, pending until a save. writeRecord() reads the screen back through
 * voucherFromScreen() and hands it to the subclass's writeVoucher().
 */
#include "ledger/fixedvoucherwindow.h"

#include "common/globals.h"
#include "ledger/voucherentry.h"
#include "ledger/voucherlines.h"
#include "master/listrules.h"
#include "platform/sys/clock.h"
#include "shell/connections.h"

namespace {

qdb::Connection &db()
{
    return Connections::instance()->main;
}

// Whole-number mask shared by both amount columns and the footer totals.
const QString kWholeMask = QStringLiteral("#,##0");

} // namespace

FixedVoucherWindow::FixedVoucherWindow(const QString &name, const QString &title, bool numberColumn,
                                       bool departmentColumn, QWidget *owner)
    : VoucherEditorWindow(name, title, owner), m_session(db(), main_comp)
{
    bindRecord(m_session.header(), m_session.lines());
    m_buttonRow = new QHBoxLayout;
    frameLayout()->addLayout(m_buttonRow);

    std::vector<qui::GridColumn> columns;
    // The grid order is: the number column, the account columns, the debit and credit amounts,
    // then the department column.
    if (numberColumn) {
        qui::GridColumn sn(QStringLiteral("find_sn"), QStringLiteral("序"), 40);
        sn.readOnly = true;
        columns.push_back(sn);
    }
    for (const qui::GridColumn &c : accountColumns(QStringLiteral("find_acc"), QStringLiteral("find_name"), 140))
        columns.push_back(c);
    columns.insert(columns.end(), {{QStringLiteral("find_dec"), QStringLiteral("借方金額"), 100},
                                   {QStringLiteral("find_cre"), QStringLiteral("貸方金額"), 100}});
    if (departmentColumn)
        columns.push_back({QStringLiteral("find_dep"), QStringLiteral("部門"), 80});
    frameLayout()->addWidget(makeLineGrid(client(), QStringLiteral("find_acc"), columns), 1);
    addTotalsFooter();
}

qui::DBEdit *FixedVoucherWindow::readOnlyEdit(const QString &field)
{
    auto *edit = new qui::DBEdit(client());
    edit->setDataField(&header(), field);
    edit->setReadOnly(true);
    return edit;
}

void FixedVoucherWindow::addVoucherFields(int row, const QString &dateLabel, QWidget *dateControl,
                                          const QString &userLabel)
{
    qui::DBEdit *number = readOnlyEdit(QStringLiteral("finm_no"));
    number->setObjectName(QStringLiteral("numberEdit"));
    QGridLayout *head = headerLayout();
    head->addWidget(new QLabel(dateLabel, client()), row, 0);
    head->addWidget(dateControl, row, 1);
    head->addWidget(new QLabel(QStringLiteral("傳票編號"), client()), row, 2);
    head->addWidget(number, row, 3);
    head->addWidget(new QLabel(userLabel, client()), row + 1, 0);
    head->addWidget(readOnlyEdit(QStringLiteral("finm_user")), row + 1, 1);
    head->addWidget(readOnlyEdit(QStringLiteral("finm_dat2")), row + 1, 2);
}

bool FixedVoucherWindow::isStored() const
{
    // A header that is open and holds a row still counts as not stored while it was begun by
    // startNew().
    return m_session.header().isActive() && !m_session.header().isEmpty() && !m_session.isNew();
}

bool FixedVoucherWindow::isLocked() const
{
    return headerText("finm_temp") == QStringLiteral("lock");
}

VoucherEditorWindow::Offers FixedVoucherWindow::offers() const
{
    Offers o;
    o.add = false; // a new voucher is started by the window itself
    o.step = false;
    o.approval = false;
    return o;
}

bool FixedVoucherWindow::showNumber(const QString &)
{
    // The number asked for is ignored: the window shows its own voucherNumber(), and true is
    // returned whatever the open did.
    showVoucher();
    return true;
}

void FixedVoucherWindow::showVoucher()
{
    const quelt::Expected<bool> found = m_session.open(voucherNumber());
    // On a read error nothing else runs, so the line rules and masks are not installed again.
    if (!quelt::dataError(found.result()))
        return;
    // No stored voucher of that number: a new header is filled from newVoucher(), with `finm_temp`
    // empty so the new voucher is not locked.
    if (!*found) {
        const quelt::Voucher v = newVoucher();
        const quelt::Result started = m_session.startNew([&v](qdb::Dataset &h) {
            const auto set = [&h](const char *name, const QVariant &value) {
                h.fieldByName(QString::fromLatin1(name)).setValue(value);
            };
            set("comp", v.comp);
            set("finm_no", v.number);
            set("finm_dat", v.date);
            set("finm_dat2", v.enteredOn);
            set("finm_user", v.user);
            set("finm_cur", v.currency);
            set("finm_num", v.rate);
            set("finm_for", v.pattern);
            set("finm_type", v.kind);
            set("finm_temp", QStringLiteral(""));
        });
        if (!quelt::dataError(started))
            return;
    }
    setUpLineRules();
    for (const char *name : {"find_dec", "find_cre"})
        lines().fieldByName(QString::fromLatin1(name)).setDisplayFormat(kWholeMask);
    updateActions();
}

void FixedVoucherWindow::setUpLineRules()
{
    ruleTypedAccount(QStringLiteral("find_acc"), QStringLiteral("資料錯誤"),
                     [this](const QString &code) { putPickedAccount(code); });
    lines().fieldByName(QStringLiteral("find_dec")).onSetText = [this](qdb::Field &f, const QString &text) {
        return typeAmount(f, text, "find_cre");
    };
    lines().fieldByName(QStringLiteral("find_cre")).onSetText = [this](qdb::Field &f, const QString &text) {
        return typeAmount(f, text, "find_dec");
    };
}

bool FixedVoucherWindow::typeAmount(qdb::Field &amount, const QString &text, const char *otherSide)
{
    // An amount needs an account on the line first; otherwise the message shows and the text is
    // refused.
    if (lines().fieldByName(QStringLiteral("find_acc")).asString().isEmpty()) {
        quelt::dataError(QStringLiteral("必須輸入明細科目！"));
        return false;
    }
    // Taken only while the other side is 0; otherwise dropped without a word.
    if (text.trimmed().isEmpty() || lines().fieldByName(QString::fromLatin1(otherSide)).asDouble() != 0)
        return false;
    // The text is parsed against the header's pattern `finm_for`. If parsing fails, the message
    // shows and setAsDouble() is skipped by the `&&`.
    const quelt::Expected<double> value = quelt::typedVoucherAmount(db(), lines(), headerText("finm_for"), text);
    return quelt::dataError(value.result()) && amount.setAsDouble(*value);
}

void FixedVoucherWindow::putPickedAccount(const QString &code)
{
    quelt::putAccountOnLine(db(), lines(), code);
}

bool FixedVoucherWindow::postEditedLine()
{
    return lines().finishEdit();
}

void FixedVoucherWindow::replaceLines(const std::vector<quelt::VoucherLine> &lines)
{
    qdb::Dataset &shown = this->lines();
    if (!shown.isActive())
        return;
    // An edit is ended before deleting: an inserted row is cancelled, an edited one posted.
    if (shown.state() == qdb::DatasetState::Insert)
        shown.cancel();
    else if (shown.isEditing())
        shown.post();
    // Removes from the first row until the dataset is empty, then restarts the session's line
    // numbers before the new lines go in.
    while (!shown.isEmpty()) {
        shown.first();
        shown.remove();
    }
    m_session.restartLineNumbers();
    appendLines(lines);
}

void FixedVoucherWindow::appendLines(const std::vector<quelt::VoucherLine> &lines)
{
    qdb::Dataset &shown = this->lines();
    // A line still being typed must post first; if it is refused, nothing is appended.
    if (!shown.isActive() || !postEditedLine())
        return;
    for (const quelt::VoucherLine &line : lines) {
        // A failed append or post stops the loop, and the lines already posted stay.
        if (!shown.append())
            return;
        shown.fieldByName(QStringLiteral("find_acc")).setAsString(line.account);
        // `find_acct` takes the first four characters of the account, e.g. "114101" gives "1141".
        shown.fieldByName(QStringLiteral("find_acct")).setAsString(line.account.left(4));
        shown.fieldByName(QStringLiteral("find_name")).setAsString(line.accountName);
        shown.fieldByName(QStringLiteral("find_dep")).setAsString(line.department);
        shown.fieldByName(QStringLiteral("find_dec")).setAsDouble(line.debit);
        shown.fieldByName(QStringLiteral("find_tdec")).setAsDouble(line.localDebit);
        shown.fieldByName(QStringLiteral("find_cre")).setAsDouble(line.credit);
        shown.fieldByName(QStringLiteral("find_tcre")).setAsDouble(line.localCredit);
        if (!shown.post())
            return;
    }
    shown.first();
    updateActions();
}

quelt::Voucher FixedVoucherWindow::voucherFromScreen()
{
    // Starts from newVoucher() for the values the screen does not hold, then overwrites those it
    // does. The lines come from the session's voucher.
    quelt::Voucher v = newVoucher();
    v.date = headerText("finm_dat");
    v.kind = headerText("finm_type");
    v.currency = headerText("finm_cur");
    v.rate = header().fieldByName(QStringLiteral("finm_num")).asDouble();
    v.pattern = headerText("finm_for");
    v.temp = headerText("finm_temp");
    v.lines = m_session.voucher().lines;
    return v;
}

std::optional<QString> FixedVoucherWindow::writeRecord()
{
    if (!postEditedLine())
        return std::nullopt;
    quelt::Voucher voucher = voucherFromScreen();
    // The writer is stamped as the logged-in user and today, not the `finm_user` and `finm_dat2`
    // shown.
    voucher.user = main_user_name;
    voucher.enteredOn = qsys::dateText(qsys::today());
    if (!quelt::dataError(writeVoucher(voucher, shownVoucher())))
        return std::nullopt; // nothing stored; the lines stay on screen
    return voucher.number;
}

void FixedVoucherWindow::updateOwnActions()
{
    // The footer uses the same whole mask as the amount columns.
    showTotals(kWholeMask);
}
