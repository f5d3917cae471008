#include "service/newsletterlookup.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/searchlist.h"
#include "platform/ui/messages.h"
#include "service/newsletters.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(NewsletterLookup, "mailrec");

NewsletterLookup::NewsletterLookup(QWidget *owner) : SearchDialog(owner), m_letters(&mainDb())
{
    setObjectName(QStringLiteral("mailrec"));
    setWindowTitle(QStringLiteral("單據查詢"));
    resize(760, 460);
    m_letters.setName(QStringLiteral("mail_m"));
    auto *hint = new QLabel(QStringLiteral("請輸入鍵字查詢,然後在單據上按滑鼠兩下便可選取"), client());
    hint->setStyleSheet(QStringLiteral("color: red"));
    m_list = new StripedGrid(client());
    qui::DBGrid *g = grid();
    g->setColumns({qui::GridColumn(QStringLiteral("mail_date"), QStringLiteral("日期"), 91),
                   qui::GridColumn(QStringLiteral("mail_no"), QStringLiteral("編號"), 108),
                   qui::GridColumn(QStringLiteral("mail_sendmail"), QStringLiteral("寄件人"), 134),
                   qui::GridColumn(QStringLiteral("mail_title"), QStringLiteral("標題"), 160),
                   qui::GridColumn(QStringLiteral("mail_sdate"), QStringLiteral("發送日"), 88),
                   qui::GridColumn(QStringLiteral("mail_memo"), QStringLiteral("備註"), 207)});
    g->setDataset(&m_letters);
    quelt::pickFrom(g, [this] { pickCurrent(); });
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(hint);
    layout->addWidget(m_list, 1);
}

void NewsletterLookup::search(const QString &keyword)
{
    if (keywordEdit()->text() != keyword)
        keywordEdit()->setText(keyword);
    if (const quelt::Result found = quelt::newsletter::searchNewsletters(m_letters, main_comp, keyword); !found)
        qui::showDataError(found.message());
}

void NewsletterLookup::pickCurrent()
{
    if (m_letters.isActive() && !m_letters.isEmpty())
        m_choice = m_letters.fieldByName(QStringLiteral("mail_no")).asString();
    else
        m_choice.reset();
    QDialog::accept();
}

void NewsletterLookup::leave()
{
    m_choice.reset();
    QDialog::reject();
}

void NewsletterLookup::reject()
{
    leave();
}

std::optional<QString> NewsletterLookup::pick(QWidget *owner, const QString &keyword)
{
    NewsletterLookup dialog(owner);
    dialog.keywordEdit()->setText(keyword);
    qui::execModal(dialog);
    return dialog.choice();
}
