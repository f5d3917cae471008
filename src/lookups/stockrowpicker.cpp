/*
 * Gives the small stock pickers a shared frame. choose() and leave() both write "Y" or "N" into
 * the caller's hand-over variable through a reference, record whether a choice was made, and end
 * the modal run. Subclasses supply the dataset for the list.
 */
#include "lookups/stockrowpicker.h"

// `result` is kept by reference, so the variable must live as long as the picker; the pickers pass
// globals.
StockRowPicker::StockRowPicker(QWidget *owner, const QString &name, const QString &title, const QString &hint,
                               QString &result)
    : SearchDialog(owner), m_result(result)
{
    setObjectName(name);
    setWindowTitle(title);
    resize(420, 420);
    keywordEdit()->hide();
    searchButton()->hide();
    leaveButton()->setGeometry(336, 8, 60, 26);
    m_chooseButton = new QPushButton(QStringLiteral("選取"), this);
    m_chooseButton->setObjectName(QStringLiteral("chooseButton"));
    m_chooseButton->setAutoDefault(false);
    m_chooseButton->setGeometry(270, 8, 60, 26);
    connect(m_chooseButton, &QPushButton::clicked, this, [this] { choose(); });

    m_hint = new QLabel(hint, client());
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setGeometry(16, 0, 380, 24);
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setGeometry(8, 28, 404, 340);
    // A double click does exactly what "選取" does.
    m_list->grid()->onDoubleClicked = [this] { choose(); };
}

void StockRowPicker::choose()
{
    // m_chosen is set before accept so that a choice() call after the modal run sees it.
    m_chosen = true;
    m_result = QStringLiteral("Y");
    QDialog::accept();
}

void StockRowPicker::leave()
{
    // The close box counts as "離開": no earlier choice is handed back.
    m_chosen = false;
    m_result = QStringLiteral("N");
    QDialog::reject();
}

// The close box and Escape both end up here, so they hand back "N" just as "離開" does.
void StockRowPicker::reject()
{
    leave();
}
