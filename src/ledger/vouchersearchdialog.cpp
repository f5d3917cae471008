/*
 * Lists the company's vouchers, except the one numbered kOpeningVoucherNumber, and hands back the
 * one chosen. VoucherFilter turns the date, kind and keyword filters into bound conditions, and
 * voucherListSql wraps them in the list query. The dialog maps its shown kinds to stored ones in
 * filter() and runs the query again in search. On a double-click it records the current voucher
 * together with the filter that listed it, then closes. pick runs the dialog modally and returns
 * that record, or nothing when no voucher was chosen.
 */
#include "ledger/vouchersearchdialog.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/likepattern.h"
#include "ledger/voucherwriter.h"
#include "master/listrules.h"
#include "master/titlesort.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace quelt {

void VoucherFilter::addConditions(QString &sql, QVariantList &values) const
{
    if (!dateFrom.isEmpty()) {
        sql += QStringLiteral(" and finm_dat >= ?");
        values << dateFrom;
    }
    if (!dateTo.isEmpty()) {
        sql += QStringLiteral(" and finm_dat <= ?");
        values << dateTo;
    }
    if (!kind.isEmpty()) {
        sql += QStringLiteral(" and finm_type = ?");
        values << kind;
    }
    // The keyword becomes a LIKE pattern from literalContainsPattern with "!" as the escape. It is
    // matched against both the summary and the number, so the same pattern is bound twice.
    if (!keyword.isEmpty()) {
        const QString pattern = literalContainsPattern(keyword);
        sql += QStringLiteral(" and (finm_pre like ? escape '!' or finm_no like ? escape '!')");
        values << pattern << pattern;
    }
}

QString voucherListSql(const VoucherFilter &filter, QVariantList &values, const QString &comp)
{
    QString sql = QStringLiteral("select * from fincm where comp = ? and finm_no <> ?");
    // values is replaced rather than appended to, so the placeholders start with the company and
    // the opening voucher number.
    values = {comp, kOpeningVoucherNumber};
    filter.addConditions(sql, values);
    return sql + QStringLiteral(" order by finm_dat, finm_no");
}

} // namespace quelt

namespace {

// The browser's kinds name the voucher; the stored kind drops "傳票" of the cash kinds.
const QStringList kBrowserKinds{QString(), QStringLiteral("現金收入傳票"), QStringLiteral("現金支出傳票"),
                                QStringLiteral("轉帳傳票")};
// Kept index for index with kBrowserKinds. For example, index 1, shown as "現金收入傳票", filters on
// "現金收入", while "轉帳傳票" is the same in both lists.
const QStringList kStoredKinds{QString(), QStringLiteral("現金收入"), QStringLiteral("現金支出"),
                               QStringLiteral("轉帳傳票")};

} // namespace

VoucherSearchDialog::VoucherSearchDialog(QWidget *owner)
    : SearchDialog(owner), m_vouchers(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("finc_recF"));
    setWindowTitle(QStringLiteral("傳票瀏覽"));
    // The base keyword edit is hidden, and the dialog's own keyword box is used instead.
    keywordEdit()->hide();

    m_dates = new DateRangeField(DateRangeField::Rule::StartSetsEnd, client());
    m_dates->from()->setBlankAllowed(true);
    m_dates->to()->setBlankAllowed(true);
    // Both dates start empty, so no date condition is added.
    m_dates->setRange(QString(), QString());
    m_kindBox = new QComboBox(client());
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    m_kindBox->addItems(kBrowserKinds);
    m_keywordBox = new QLineEdit(client());
    m_keywordBox->setObjectName(QStringLiteral("keywordBox"));
    m_countLabel = new QLabel(client());
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_list = new StripedGrid(client());
    qui::DBGrid *grid = m_list->grid();
    grid->setColumns({{QStringLiteral("finm_no"), QStringLiteral("傳票編號"), 100},
                      {QStringLiteral("finm_dat"), QStringLiteral("傳票日期"), 80},
                      {QStringLiteral("finm_type"), QStringLiteral("傳票類別"), 80},
                      {QStringLiteral("finm_cur"), QStringLiteral("幣別"), 50},
                      {QStringLiteral("finm_num"), QStringLiteral("匯率"), 60},
                      {QStringLiteral("finm_deb"), QStringLiteral("傳票金額"), 90},
                      {QStringLiteral("finm_pre"), QStringLiteral("傳票摘要"), 200},
                      {QStringLiteral("finm_user"), QStringLiteral("登錄人"), 70}});
    grid->setReadOnly(true);
    grid->setDataset(&m_vouchers);

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("傳票日期"), client()), 0, 0);
    filters->addWidget(m_dates->from(), 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("到"), client()), 0, 2);
    filters->addWidget(m_dates->to(), 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("傳票類別"), client()), 1, 0);
    filters->addWidget(m_kindBox, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("關鍵字"), client()), 1, 2);
    filters->addWidget(m_keywordBox, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("筆數"), client()), 2, 0);
    filters->addWidget(m_countLabel, 2, 1);
    auto *layout = new QVBoxLayout(client());
    layout->addLayout(filters);
    layout->addWidget(m_list, 1);

    // A title click sorts the listed rows by that column.
    grid->onTitleClick = [grid](int column) { quelt::sortByTitle(*grid, column); };
    grid->onDoubleClicked = [this] { choose(); };
}

std::optional<ChosenVoucher> VoucherSearchDialog::pick(QWidget *owner)
{
    VoucherSearchDialog dialog(owner);
    qui::execModal(dialog);
    return dialog.choice();
}

quelt::VoucherFilter VoucherSearchDialog::filter() const
{
    // QStringList::value gives an empty string for an index outside the list, such as -1, so an
    // unselected box filters on no kind.
    return {m_dates->dateFrom(), m_dates->dateTo(), kStoredKinds.value(m_kindBox->currentIndex()),
            m_keywordBox->text().trimmed()};
}

void VoucherSearchDialog::search(const QString &)
{
    // The base's search text is ignored; every condition comes from the dialog's own filters.
    QVariantList values;
    m_vouchers.close();
    m_vouchers.setSql(quelt::voucherListSql(filter(), values, main_comp));
    m_vouchers.setParams(values);
    if (!m_vouchers.open())
        quelt::dataError(m_vouchers.lastError());
    // The count shows 0 when the query failed to open.
    m_countLabel->setText(QString::number(m_vouchers.isActive() ? m_vouchers.recordCount() : 0));
}

void VoucherSearchDialog::choose()
{
    if (m_vouchers.isActive() && !m_vouchers.isEmpty())
        m_choice = ChosenVoucher{m_vouchers.fieldByName(QStringLiteral("finm_no")).asString(), filter()};
    // The dialog closes even when nothing is listed. m_choice then stays empty, so pick returns
    // nothing.
    close();
}
