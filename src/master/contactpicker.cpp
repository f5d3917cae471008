/*
 * Lists one party's rows from `cusatt` for the current company, narrowed by a mode to invoice,
 * delivery or contact rows, each mode with its own grid columns. pick builds the dialog, runs it
 * modally and returns choice. The choice is filled only by chooseCurrent, reached by "選取" or by a
 * double click. Any other way of closing leaves the optional empty. Clicking a column title sorts
 * the rows through the shared title-sort rule.
 */
#include "master/contactpicker.h"

#include "common/globals.h"
#include "master/listrules.h"
#include "master/titlesort.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

ContactPicker::ContactPicker(const QString &partyNo, const QString &partyType, Mode mode, QWidget *owner)
    : SearchDialog(owner), m_rows(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("shatt"));
    setWindowTitle(QStringLiteral("連絡資料查詢"));
    // Without the close box, "選取" and the dialog's own leave button are the only ways out.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    m_rows.setName(QStringLiteral("rows"));
    keywordEdit()->hide();
    searchButton()->hide();

    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setGeometry(8, 4, 620, 300);
    m_chooseButton = new QPushButton(QStringLiteral("選取"), client());
    m_chooseButton->setObjectName(QStringLiteral("chooseButton"));
    m_chooseButton->setGeometry(8, 310, 90, 28);
    QObject::connect(m_chooseButton, &QPushButton::clicked, this, [this] { chooseCurrent(); });

    // Every row of the party that has the column at all: a row whose value
    // is the empty text is listed, so are address rows in the contact mode.
    QString condition;
    std::vector<qui::GridColumn> columns;
    switch (mode) {
    case Mode::Invoice:
        // Each condition keeps the rows whose mode column is not null. Because of the `or`, a row
        // holding the empty text also passes.
        condition = QStringLiteral(" and (att_invo <> '' or att_invo is not null)");
        columns = {{QStringLiteral("att_invo"), QStringLiteral("統編"), 110},
                   {QStringLiteral("att_ivname"), QStringLiteral("發票抬頭"), 300}};
        break;
    case Mode::Delivery:
        condition = QStringLiteral(" and (att_add <> '' or att_add is not null)");
        columns = {{QStringLiteral("att_sname"), QStringLiteral("簡稱"), 100},
                   {QStringLiteral("att_name"), QStringLiteral("連絡人"), 90},
                   {QStringLiteral("att_tel"), QStringLiteral("聯絡電話"), 110},
                   {QStringLiteral("att_add"), QStringLiteral("地址"), 300}};
        break;
    case Mode::Contact:
        condition = QStringLiteral(" and (att_name <> '' or att_name is not null)");
        columns = {{QStringLiteral("att_name"), QStringLiteral("連絡人"), 100},
                   {QStringLiteral("att_tel"), QStringLiteral("聯絡電話"), 110},
                   {QStringLiteral("att_add"), QStringLiteral("地址"), 300}};
        break;
    }
    // The mode condition is appended after the fixed company, party-type and party-number filter,
    // in the same order as the parameters.
    m_rows.setSql(QStringLiteral("select * from cusatt where comp = ? and cus_type = ? and cus_no = ?") + condition);
    m_rows.setParams({main_comp, partyType, partyNo});
    // A failed open is only reported; the grid then shows an inactive dataset, and chooseCurrent
    // gives an empty contact.
    if (!m_rows.open())
        quelt::dataError(m_rows.lastError());

    qui::DBGrid *grid = m_list->grid();
    grid->setColumns(columns);
    grid->setDataset(&m_rows);
    grid->onDoubleClicked = [this] { chooseCurrent(); };
    grid->onTitleClick = [this](int column) { sortByColumn(column); };
}

std::optional<PartyContact> ContactPicker::pick(QWidget *owner, const QString &partyNo, const QString &partyType,
                                                Mode mode)
{
    ContactPicker dialog(partyNo, partyType, mode, owner);
    qui::execModal(dialog);
    return dialog.choice();
}

// Matches the exact stored word. Any other text, "連絡" included, falls to Contact.
ContactPicker::Mode ContactPicker::modeOf(const QString &word)
{
    if (word == QStringLiteral("發票"))
        return Mode::Invoice;
    if (word == QStringLiteral("送貨"))
        return Mode::Delivery;
    return Mode::Contact;
}

// Every field is read from the current row whatever the mode, so a Delivery pick also carries the
// invoice columns of that row.
void ContactPicker::chooseCurrent()
{
    PartyContact row;
    if (m_rows.isActive() && !m_rows.isEmpty()) {
        auto text = [this](const char *field) { return m_rows.fieldByName(QString::fromLatin1(field)).asString(); };
        row = {text("att_sname"), text("att_name"), text("att_tel"),
               text("att_add"),   text("att_invo"), text("att_ivname")};
    }
    // Set even for an empty list, so the caller gets a value holding empty strings, not nothing.
    m_choice = row;
    close();
}

void ContactPicker::sortByColumn(int column)
{
    quelt::sortByTitle(*grid(), column);
}
