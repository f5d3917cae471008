/*
 * Builds the "mailrec" lookup over `mail_m`, keyed by `mail_no`, with six columns, and passes each
 * search to the newsletter rules for the current company. pick opens the dialog with a keyword
 * already in its box.
 */
#include "service/newsletterlookup.h"

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "service/newsletters.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(NewsletterLookup, "mailrec");

NewsletterLookup::NewsletterLookup(QWidget *owner)
    : RecordLookup(owner, QStringLiteral("mail_m"), QStringLiteral("mail_no"),
                   {qui::GridColumn(QStringLiteral("mail_date"), QStringLiteral("日期"), 91),
                    qui::GridColumn(QStringLiteral("mail_no"), QStringLiteral("編號"), 108),
                    qui::GridColumn(QStringLiteral("mail_sendmail"), QStringLiteral("寄件人"), 134),
                    qui::GridColumn(QStringLiteral("mail_title"), QStringLiteral("標題"), 160),
                    qui::GridColumn(QStringLiteral("mail_sdate"), QStringLiteral("發送日"), 88),
                    qui::GridColumn(QStringLiteral("mail_memo"), QStringLiteral("備註"), 207)})
{
    setObjectName(QStringLiteral("mailrec"));
    setWindowTitle(QStringLiteral("單據查詢"));
    resize(760, 460);
}

void NewsletterLookup::search(const QString &keyword)
{
    showKeyword(keyword);
    // A refused search only shows the data layer's message.
    if (const quelt::Result found = quelt::newsletter::searchNewsletters(newsletters(), main_comp, keyword); !found)
        qui::showDataError(found.message());
}

std::optional<QString> NewsletterLookup::pick(QWidget *owner, const QString &keyword)
{
    NewsletterLookup dialog(owner);
    dialog.keywordEdit()->setText(keyword);
    // choose runs the dialog and gives the number of the row picked, or nothing when the dialog
    // was left.
    return choose(dialog);
}
