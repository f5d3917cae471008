/*
 * Builds the "shmail" picker: a row of filters (party kind, category and the subscriber box) above
 * a multi-select grid over the contacts, with the select-all and choose buttons below. search
 * turns the controls into a ContactFilter and refills the contacts. choose walks the selected
 * bookmarks in click order and copies each row's name and mail into m_chosen before accepting.
 * Leaving by any route clears the choice, so pick gives an empty list unless choose accepted.
 */
#include "service/newsletterrecipientpicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "service/marketinglists.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(NewsletterRecipientPicker, "shmail");

// m_contacts is bound to the main database in the initializer, before the grid is pointed at it.
NewsletterRecipientPicker::NewsletterRecipientPicker(QWidget *owner) : SearchDialog(owner), m_contacts(&mainDb())
{
    setObjectName(QStringLiteral("shmail"));
    setWindowTitle(QStringLiteral("會員 Mail 瀏覽"));
    resize(620, 480);
    m_contacts.setName(QStringLiteral("contacts"));
    keywordEdit()->setPlaceholderText(QStringLiteral("關鍵字查詢"));

    m_kindBox = new QComboBox(client());
    m_kindBox->addItems({QStringLiteral("客戶"), QStringLiteral("廠商")});
    m_categoryBox = new QComboBox(client());
    // The box is editable, so a typed name that is not in the catlog list still goes into the
    // filter.
    m_categoryBox->setEditable(true);
    m_categoryBox->addItems(quelt::categoryNames(mainDb(), QStringLiteral("ctype")));
    m_categoryBox->setCurrentText(QString());
    m_subscribersBox = new QCheckBox(QStringLiteral("只顯示訂閱電子報會員"), client());
    m_selectAllButton = new QPushButton(QStringLiteral("全部選取"), client());
    // Select-all stays disabled until a search succeeds.
    m_selectAllButton->setEnabled(false);
    m_chooseButton = new QPushButton(QStringLiteral("選取離開"), client());
    auto *hint = new QLabel(QStringLiteral("可輸入編號, 姓名, mail , 生日等搜尋"), client());
    hint->setStyleSheet(QStringLiteral("color: red"));

    auto *filters = new QHBoxLayout;
    filters->addWidget(m_kindBox);
    filters->addWidget(new QLabel(QStringLiteral("類別"), client()));
    filters->addWidget(m_categoryBox);
    filters->addWidget(m_subscribersBox);
    filters->addStretch(1);
    m_list = new StripedGrid(client());
    qui::DBGrid *g = grid();
    g->setColumns({qui::GridColumn(QStringLiteral("cus_no"), QStringLiteral("編號"), 89),
                   qui::GridColumn(QStringLiteral("cus_type"), QStringLiteral("類別"), 87),
                   qui::GridColumn(QStringLiteral("cus_att"), QStringLiteral("會員名稱"), 98),
                   qui::GridColumn(QStringLiteral("cus_mail"), QStringLiteral("電子信箱"), 200)});
    g->setMultiSelect(true);
    g->setWheelMovesRecord(true);
    g->setDataset(&m_contacts);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(hint);
    buttons->addStretch(1);
    buttons->addWidget(m_selectAllButton);
    buttons->addWidget(m_chooseButton);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addLayout(filters);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_selectAllButton, &QPushButton::clicked, this, [this] { grid()->selectAllRows(); });
    connect(m_chooseButton, &QPushButton::clicked, this, [this] { choose(); });
}

void NewsletterRecipientPicker::search(const QString &keyword)
{
    showKeyword(keyword);
    quelt::newsletter::ContactFilter filter;
    // Index 1 ("廠商") filters on party type S; any other index, including -1, filters on C.
    filter.partyType = m_kindBox->currentIndex() == 1 ? QStringLiteral("S") : QStringLiteral("C");
    filter.category = m_categoryBox->currentText();
    filter.keyword = keyword;
    filter.subscribersOnly = m_subscribersBox->isChecked();
    // The old selection is cleared before the list is refilled, so bookmarks of earlier rows
    // cannot be handed back.
    grid()->clearRowSelection();
    if (const quelt::Result found = quelt::newsletter::findContacts(m_contacts, main_comp, filter); !found) {
        qui::showDataError(found.message());
        return;
    }
    m_selectAllButton->setEnabled(true);
}

void NewsletterRecipientPicker::choose()
{
    const QList<qdb::Bookmark> rows = grid()->selectedBookmarksInClickOrder();
    if (rows.isEmpty())
        return;
    m_chosen.clear();
    for (const qdb::Bookmark &row : rows) {
        // Moving to each bookmark changes the dataset's current row, which is left on the last
        // chosen row.
        m_contacts.gotoBookmark(row);
        m_chosen.append({m_contacts.fieldByName(QStringLiteral("cus_att")).asString(),
                         m_contacts.fieldByName(QStringLiteral("cus_mail")).asString()});
    }
    QDialog::accept();
}

void NewsletterRecipientPicker::leave()
{
    m_chosen.clear();
    QDialog::reject();
}

// Escape and the close box end here too, so they also clear the choice through leave.
void NewsletterRecipientPicker::reject()
{
    leave();
}

QList<quelt::newsletter::Recipient> NewsletterRecipientPicker::pick(QWidget *owner)
{
    NewsletterRecipientPicker dialog(owner);
    // After the modal run, chosen() holds the rows taken by choose, or nothing after leave.
    qui::execModal(dialog);
    return dialog.chosen();
}
