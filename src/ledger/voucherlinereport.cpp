/*
 * Supplies the shared parts of the voucher-line reports and the window that adds "調閱傳票" to them.
 * The free functions build the grid columns, SQL text and bound filter conditions that the reports
 * put together. VoucherLineReport places its button in the base action row, sends both a button
 * click and a grid double-click to openVoucher, and resets the button whenever the base resets its
 * actions.
 */
#include "ledger/voucherlinereport.h"

#include "ledger/accountpicker.h"
#include "shell/mainwindow.h"

namespace quelt {

QList<ReportColumn> voucherLineColumns()
{
    return {
        {QStringLiteral("find_dat"), QStringLiteral("傳票日期"), 80},
        {QStringLiteral("find_no"), QStringLiteral("傳票號碼"), 90},
        {QStringLiteral("find_acc"), QStringLiteral("會計科目"), 70},
        {QStringLiteral("find_name"), QStringLiteral("科目名稱"), 120},
        {QStringLiteral("find_pre"), QStringLiteral("科目摘要"), 180},
        {QStringLiteral("find_tdec"), QStringLiteral("借方金額"), 100, ColumnType::Amount},
        {QStringLiteral("find_tcre"), QStringLiteral("貸方金額"), 100, ColumnType::Amount},
        {QStringLiteral("find_temp"), QStringLiteral("備註"), 120},
    };
}

QString localAmountText(const QString &column)
{
    // Whole values go through bigint so they print without decimals: 1500.0 gives "1500", while
    // 12.5 keeps its own text. NULL becomes 0 through coalesce and so prints "0".
    return QStringLiteral("case when coalesce(%1, 0) = round(coalesce(%1, 0)) "
                          "then cast(cast(coalesce(%1, 0) as bigint) as text) else cast(%1 as text) end")
        .arg(column);
}

void addCondition(QString &sql, QVariantList &values, const QString &condition, const QString &value)
{
    if (value.isEmpty())
        return;
    // The condition carries its own operator and the placeholder follows it. For example,
    // "find_acc >=" with "1101" appends " and find_acc >= ?" and binds "1101", so the order of the
    // calls sets the order of the values.
    sql += QStringLiteral(" and ") + condition + QStringLiteral(" ?");
    values << value;
}

CodePicker accountCodePicker(int digits)
{
    return [digits](QWidget *owner, const ReportInput &) -> std::optional<QString> {
        const std::optional<PickedAccount> picked = AccountPicker::pick(owner);
        // Codes of three characters or fewer give nothing. With digits set to 4, a picked
        // "1101001" returns "1101".
        if (!picked || picked->code.size() <= 3)
            return std::nullopt;
        return digits > 0 ? picked->code.left(digits) : picked->code;
    };
}

} // namespace quelt

VoucherLineReport::VoucherLineReport(quelt::ReportDefinition definition, bool replaceOpenEditor, QWidget *owner)
    : ReportWindow(std::move(definition), owner), m_replaceOpenEditor(replaceOpenEditor)
{
    m_openVoucherButton = new QPushButton(QStringLiteral("調閱傳票"), client());
    m_openVoucherButton->setObjectName(QStringLiteral("openVoucherButton"));
    // Inserted before the last item of the base action row rather than added at its end.
    actionRow()->insertWidget(actionRow()->count() - 1, m_openVoucherButton);
    connect(m_openVoucherButton, &QPushButton::clicked, this, [this] { openVoucher(); });
    grid()->onDoubleClicked = [this] { openVoucher(); };
    // Qualified so this class's version runs, which sets the button from whether rows are already
    // listed.
    VoucherLineReport::updateActions();
}

void VoucherLineReport::openVoucher()
{
    qdb::Dataset *listed = rows();
    // Without a listed current row or a main window, the click does nothing.
    if (!listed || !listed->isActive() || listed->isEmpty() || !MainWindow::instance())
        return;
    MainWindow::instance()->openWindow({.name = QStringLiteral("fincF"),
                                        .programCode = QStringLiteral("AC04"),
                                        .replace = m_replaceOpenEditor,
                                        .stockNo = listed->fieldByName(QStringLiteral("find_no")).asString()});
}

void VoucherLineReport::updateActions()
{
    ReportWindow::updateActions();
    // Only a run that listed lines has a current line to open.
    qdb::Dataset *listed = rows();
    m_openVoucherButton->setEnabled(listed && listed->isActive() && !listed->isEmpty());
}
