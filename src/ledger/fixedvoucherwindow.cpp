#include "ledger/fixedvoucherwindow.h"

#include <QVBoxLayout>

#include "common/globals.h"
#include "ledger/accountpicker.h"
#include "ledger/voucherentry.h"
#include "ledger/voucherlines.h"
#include "master/listrules.h"
#include "platform/db/format.h"
#include "platform/ui/style.h"
#include "shell/connections.h"

namespace {

qdb::Connection &db()
{
    return Connections::instance()->main;
}

QString fieldText(const qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QString::fromLatin1(name)).asString();
}

} // namespace

FixedVoucherWindow::FixedVoucherWindow(const QString &name, const QString &title, bool numberColumn,
                                       bool departmentColumn, QWidget *owner)
    : RecordWindow(owner), m_header(&db()), m_lines(&db())
{
    setObjectName(name);
    setWindowTitle(title);
    m_header.setName(QStringLiteral("finm_adoq"));
    m_header.setCachedUpdates(true);
    m_lines.setName(QStringLiteral("find_adoq"));
    m_lines.setCachedUpdates(true);

    auto *titleLabel = new QLabel(title, client());
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setFont(qui::mingFont(20));
    titleLabel->setAutoFillBackground(true);
    qui::setBackground(titleLabel, main_title_color);
    m_headerLayout = new QGridLayout;
    m_buttonRow = new QHBoxLayout;

    m_lineGrid = new StripedGrid(client());
    qui::DBGrid *grid = m_lineGrid->grid();
    grid->setObjectName(QStringLiteral("lineGrid"));
    m_lineGrid->editLines(QStringLiteral("find_acc"));
    std::vector<qui::GridColumn> columns;
    if (numberColumn) {
        qui::GridColumn sn(QStringLiteral("find_sn"), QStringLiteral("序"), 40);
        sn.readOnly = true;
        columns.push_back(sn);
    }
    qui::GridColumn account(QStringLiteral("find_acc"), QStringLiteral("會計科目"), 90);
    account.button = true;
    qui::GridColumn accountName(QStringLiteral("find_name"), QStringLiteral("科目名稱"), 140);
    accountName.readOnly = true;
    columns.insert(columns.end(), {account,
                                   accountName,
                                   {QStringLiteral("find_dec"), QStringLiteral("借方金額"), 100},
                                   {QStringLiteral("find_cre"), QStringLiteral("貸方金額"), 100}});
    if (departmentColumn)
        columns.push_back({QStringLiteral("find_dep"), QStringLiteral("部門"), 80});
    grid->setColumns(columns);
    grid->setDataset(&m_lines);
    grid->onEditButtonClick = [this, grid](int column) {
        if (grid->column(column).fieldName == QStringLiteral("find_acc"))
            pickAccountForLine();
    };

    m_totals = new VoucherTotalsBar(client());

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(titleLabel);
    layout->addLayout(m_headerLayout);
    layout->addLayout(m_buttonRow);
    layout->addWidget(m_lineGrid, 1);
    layout->addWidget(m_totals);

    for (qdb::Dataset *ds : {&m_header, &m_lines})
        ds->addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
            if (change != qdb::DatasetChange::FieldChanged)
                updateActions();
        });
}

qui::DBEdit *FixedVoucherWindow::readOnlyEdit(const QString &field)
{
    auto *edit = new qui::DBEdit(client());
    edit->setDataField(&m_header, field);
    edit->setReadOnly(true);
    return edit;
}

void FixedVoucherWindow::addVoucherFields(int row, const QString &dateLabel, QWidget *dateControl,
                                          const QString &userLabel)
{
    qui::DBEdit *number = readOnlyEdit(QStringLiteral("finm_no"));
    number->setObjectName(QStringLiteral("numberEdit"));
    m_headerLayout->addWidget(new QLabel(dateLabel, client()), row, 0);
    m_headerLayout->addWidget(dateControl, row, 1);
    m_headerLayout->addWidget(new QLabel(QStringLiteral("傳票編號"), client()), row, 2);
    m_headerLayout->addWidget(number, row, 3);
    m_headerLayout->addWidget(new QLabel(userLabel, client()), row + 1, 0);
    m_headerLayout->addWidget(readOnlyEdit(QStringLiteral("finm_user")), row + 1, 1);
    m_headerLayout->addWidget(readOnlyEdit(QStringLiteral("finm_dat2")), row + 1, 2);
}

QString FixedVoucherWindow::headerText(const char *field) const
{
    return m_header.isActive() && !m_header.isEmpty() ? fieldText(m_header, field) : QString();
}

bool FixedVoucherWindow::isStored() const
{
    return m_header.isActive() && !m_header.isEmpty() && m_header.state() != qdb::DatasetState::Insert;
}

bool FixedVoucherWindow::isLocked() const
{
    return headerText("finm_temp") == QStringLiteral("lock");
}

bool FixedVoucherWindow::isEdited() const
{
    return (m_header.isActive() && m_header.isEditing())
           || (m_lines.isActive() && (m_lines.isEditing() || m_lines.hasPendingChanges()));
}

bool FixedVoucherWindow::untouchedNewVoucher() const
{
    if (m_header.state() != qdb::DatasetState::Insert || m_newVoucherValues.size() != m_header.fieldCount()
        || !m_lines.isActive() || !m_lines.isEmpty() || m_lines.hasPendingChanges())
        return false;
    for (int i = 0; i < m_header.fieldCount(); ++i)
        if (m_header.field(i).value() != m_newVoucherValues.at(i))
            return false;
    return true;
}

bool FixedVoucherWindow::hasUnsavedChanges() const
{
    return isEdited() && !untouchedNewVoucher();
}

void FixedVoucherWindow::showVoucher()
{
    m_lines.close();
    m_header.close();
    m_header.setSql(QStringLiteral("select * from fincm where comp = ? and finm_no = ?"));
    m_header.setParams({main_comp, voucherNumber()});
    if (!m_header.open()) {
        quelt::dataError(m_header.lastError());
        return;
    }
    if (m_header.isEmpty() && m_header.append()) {
        const quelt::Voucher v = newVoucher();
        const auto set = [this](const char *name, const QVariant &value) {
            m_header.fieldByName(QString::fromLatin1(name)).setValue(value);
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
        m_newVoucherValues.clear();
        for (int i = 0; i < m_header.fieldCount(); ++i)
            m_newVoucherValues << m_header.field(i).value();
    }
    readLines();
}

void FixedVoucherWindow::readLines()
{
    m_lines.close();
    m_lines.setSql(QStringLiteral("select * from fincd where comp = ? and find_no = ? order by find_sn"));
    m_lines.setParams({main_comp, voucherNumber()});
    if (!m_lines.open()) {
        quelt::dataError(m_lines.lastError());
        return;
    }
    m_lineCounter = quelt::highestLineNumber(m_lines);
    setUpLineRules();
    const QString mask = QStringLiteral("#,##0");
    for (const char *name : {"find_dec", "find_cre"})
        m_lines.fieldByName(QString::fromLatin1(name)).setDisplayFormat(mask);
    showTotals();
    updateActions();
}

void FixedVoucherWindow::setUpLineRules()
{
    m_lines.onNewRecord = [this](qdb::Dataset &ds) {
        quelt::startVoucherLine(ds, m_header, voucherNumber(), ++m_lineCounter);
    };
    m_lines.fieldByName(QStringLiteral("find_acc")).onSetText = [this](qdb::Field &, const QString &text) {
        const QString code = quelt::typedAccountCode(text);
        if (!quelt::dataError(quelt::checkLineAccount(db(), main_comp, code)))
            return false;
        quelt::putAccountOnLine(db(), m_lines, code);
        return true;
    };
    m_lines.fieldByName(QStringLiteral("find_dec")).onSetText = [this](qdb::Field &f, const QString &text) {
        return typeAmount(f, text, "find_cre");
    };
    m_lines.fieldByName(QStringLiteral("find_cre")).onSetText = [this](qdb::Field &f, const QString &text) {
        return typeAmount(f, text, "find_dec");
    };
}

bool FixedVoucherWindow::typeAmount(qdb::Field &amount, const QString &text, const char *otherSide)
{
    if (fieldText(m_lines, "find_acc").isEmpty()) {
        quelt::dataError(QStringLiteral("必須輸入明細科目！"));
        return false;
    }
    // Taken only while the other side is 0; otherwise dropped without a word.
    if (text.trimmed().isEmpty() || m_lines.fieldByName(QString::fromLatin1(otherSide)).asDouble() != 0)
        return false;
    const quelt::Expected<double> value =
        quelt::typedVoucherAmount(db(), m_lines, fieldText(m_header, "finm_for"), text);
    return quelt::dataError(value.result()) && amount.setAsDouble(*value);
}

void FixedVoucherWindow::showTotals()
{
    m_totals->showTotals(m_header, QStringLiteral("#,##0"));
}

bool FixedVoucherWindow::postEditedLine()
{
    return m_lines.finishEdit();
}

void FixedVoucherWindow::replaceLines(const std::vector<quelt::VoucherLine> &lines)
{
    if (!m_lines.isActive())
        return;
    if (m_lines.state() == qdb::DatasetState::Insert)
        m_lines.cancel();
    else if (m_lines.isEditing())
        m_lines.post();
    while (!m_lines.isEmpty()) {
        m_lines.first();
        m_lines.remove();
    }
    m_lineCounter = 0;
    appendLines(lines);
}

void FixedVoucherWindow::appendLines(const std::vector<quelt::VoucherLine> &lines)
{
    if (!m_lines.isActive() || !postEditedLine())
        return;
    for (const quelt::VoucherLine &line : lines) {
        if (!m_lines.append())
            return;
        m_lines.fieldByName(QStringLiteral("find_acc")).setAsString(line.account);
        m_lines.fieldByName(QStringLiteral("find_acct")).setAsString(line.account.left(4));
        m_lines.fieldByName(QStringLiteral("find_name")).setAsString(line.accountName);
        m_lines.fieldByName(QStringLiteral("find_dep")).setAsString(line.department);
        m_lines.fieldByName(QStringLiteral("find_dec")).setAsDouble(line.debit);
        m_lines.fieldByName(QStringLiteral("find_tdec")).setAsDouble(line.localDebit);
        m_lines.fieldByName(QStringLiteral("find_cre")).setAsDouble(line.credit);
        m_lines.fieldByName(QStringLiteral("find_tcre")).setAsDouble(line.localCredit);
        if (!m_lines.post())
            return;
    }
    m_lines.first();
    updateActions();
}

void FixedVoucherWindow::pickAccountForLine()
{
    if (!m_lines.isActive() || isLocked())
        return;
    const std::optional<PickedAccount> picked = AccountPicker::pick(this);
    if (!picked || !picked->isAccount())
        return;
    if (m_lines.isEmpty() && !m_lines.append())
        return;
    quelt::putAccountOnLine(db(), m_lines, picked->code);
}

quelt::Voucher FixedVoucherWindow::voucherFromScreen()
{
    quelt::Voucher v = newVoucher();
    v.date = fieldText(m_header, "finm_dat");
    v.kind = fieldText(m_header, "finm_type");
    v.currency = fieldText(m_header, "finm_cur");
    v.rate = m_header.fieldByName(QStringLiteral("finm_num")).asDouble();
    v.pattern = fieldText(m_header, "finm_for");
    v.temp = fieldText(m_header, "finm_temp");
    for (m_lines.first(); !m_lines.eof(); m_lines.next())
        v.lines.push_back(quelt::voucherLineOf(m_lines));
    return v;
}

void FixedVoucherWindow::cancelEdits()
{
    showVoucher();
}

void FixedVoucherWindow::updateActions()
{
    if (!m_lineGrid)
        return;
    RecordToolbar *t = toolbar();
    const bool editing = isEdited();
    const bool locked = isLocked();
    const quelt::Rights &r = rights();
    t->searchButton()->setEnabled(false);
    t->addButton()->setEnabled(false); // a new voucher is started by the window itself
    t->deleteButton()->setEnabled(!editing && isStored() && !locked && r.remove);
    t->saveButton()->setEnabled(editing && !locked && r.save);
    t->cancelButton()->setEnabled(editing);
    t->printButton()->setEnabled(false);
    t->previousButton()->setEnabled(false);
    t->nextButton()->setEnabled(false);
    t->approveButton()->setEnabled(false);
    t->withdrawButton()->setEnabled(false);
    t->reloadButton()->setEnabled(true);
    m_lineGrid->grid()->setReadOnly(locked);
    showTotals();
}
