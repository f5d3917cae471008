/*
 * Registers the two 帳款統計 windows by Name, acctlist3 and acctlist31. Each builds an
 * AccountStatisticsWindow of its kind on the given owner.
 */
#include "receivables/accountstatisticswindow.h"

#include "shell/windowregistry.h"

namespace {

const quelt::WindowRegistrar byParty("acctlist3", [](QWidget *owner) -> QWidget * {
    return new AccountStatisticsWindow(AccountStatisticsWindow::Kind::ByParty, owner);
});
const quelt::WindowRegistrar bySalesperson("acctlist31", [](QWidget *owner) -> QWidget * {
    return new AccountStatisticsWindow(AccountStatisticsWindow::Kind::BySalesperson, owner);
});

} // namespace

// The kind only picks the definition. Otherwise the window is an ordinary account report window.
AccountStatisticsWindow::AccountStatisticsWindow(Kind kind, QWidget *owner)
    : AccountReportWindow(
        kind == Kind::ByParty ? quelt::partyStatisticsDefinition() : quelt::salespersonStatisticsDefinition(), owner)
{}
