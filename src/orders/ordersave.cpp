// The deposits of an order document (the proposal's payment rows are only
// held, never edited): a new row's defaults by the kind's side, its date
// from the calendar, and the removal of a row that no voucher and no
// settlement has taken. The save's walk over them, and the save and delete
// of the document, are the document session's.

#include "orders/orderwindow.h"

#include "common/globals.h"
#include "documents/documenteditor.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

using quelt::editor::today;

} // namespace

// ---------------------------------------------------------------- deposits

void OrderWindow::depositDefaults(qdb::Dataset &ds)
{
    const bool customerSide = kind().partyType == QLatin1String("C");
    auto set = [&ds](const char *name, const QVariant &value) { ds.fieldByName(QLatin1String(name)).setValue(value); };
    set("rec_no", headerText("stock_no"));
    set("stock_type", headerText("stock_type"));
    set("acct_ip", headerText("stock_ip"));
    set("acct_name", headerText("stock_sname"));
    set("acct_cuery", headerText("stock_cash"));
    set("acct_cuery1", session().rate());
    set("acct_date", today());
    set("comp", main_comp);
    set("acct_over", 0.0);
    set("acct_tover1", 0.0);
    set("acct_memo", QStringLiteral("訂金"));
    set("acct_sale", main_user_name);
    set("acct_iptype", customerSide ? QStringLiteral("C") : QStringLiteral("S"));
    set("rec_type", customerSide ? QStringLiteral("溢收") : QStringLiteral("溢付"));
    set("acct_type", customerSide ? QStringLiteral("應收") : QStringLiteral("應付"));
    set("acct_no", QStringLiteral(""));
    set("finc_no", QStringLiteral(""));
}

void OrderWindow::addDeposit()
{
    if (!kind().hasDeposits() || !deposits().isActive() || !header().isActive() || header().isEmpty())
        return;
    if (deposits().isEditing() && !deposits().post())
        return;
    deposits().append();
    updateActions();
}

void OrderWindow::removeDeposit()
{
    if (!kind().hasDeposits() || !deposits().isActive() || deposits().isEmpty())
        return;
    if (!deposits().fieldByName(QStringLiteral("finc_no")).asString().isEmpty()) {
        quelt::dataError(QStringLiteral("已拋傳票不可刪除!"));
        return;
    }
    // A settlement that took up any balance of this document holds it.
    const QVariant takenUp = mainDb().scalar(
        QStringLiteral("select count(*) from acct_over where comp = ? and rec_no = ? and coalesce(acct_no, '') <> ''"),
        {main_comp, headerText("stock_no")});
    if (!takenUp.isValid()) {
        qui::showDataError(mainDb().lastError());
        return;
    }
    if (takenUp.toInt() > 0) {
        quelt::dataError(QStringLiteral("已取用不可刪除!"));
        return;
    }
    deposits().remove();
    putHeaderInEdit();
    updateActions();
}

void OrderWindow::showDepositCalendar()
{
    const QString current = deposits().isActive() && !deposits().isEmpty()
                                ? deposits().fieldByName(QStringLiteral("acct_date")).asString()
                                : QString();
    showCalendar(m_addDepositButton, current, [this](const QString &date) { writeDepositDate(date); });
}

void OrderWindow::writeDepositDate(const QString &date)
{
    if (!deposits().isActive() || deposits().isEmpty())
        return;
    if (!deposits().isEditing() && !deposits().edit())
        return;
    deposits().fieldByName(QStringLiteral("acct_date")).setValue(date);
}
