#pragma once

// "會員 Mail 瀏覽" (Name "shmail"): contact persons of the company's
// customers or suppliers that have an e-mail address, by party kind,
// category, keyword and newsletter subscription; several rows are chosen
// by clicking (a click toggles a row) and handed back in click order.
//
//   for (const newsletter::Recipient &r : NewsletterRecipientPicker::pick(this)) ...

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "service/newsletters.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

class NewsletterRecipientPicker final : public SearchDialog {
public:
    explicit NewsletterRecipientPicker(QWidget *owner = nullptr);

    /// The chosen contacts after "選取離開"; none after "離開".
    static QList<quelt::newsletter::Recipient> pick(QWidget *owner);

    qdb::Dataset &contacts() { return m_contacts; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QComboBox *partyKindBox() const { return m_kindBox; }
    QComboBox *categoryBox() const { return m_categoryBox; }
    QCheckBox *subscribersBox() const { return m_subscribersBox; }
    QPushButton *selectAllButton() const { return m_selectAllButton; }
    QPushButton *chooseButton() const { return m_chooseButton; }

    void search(const QString &keyword) override;
    /// "選取離開": closes keeping the selection; nothing while none is selected.
    void choose();
    void leave() override;

    const QList<quelt::newsletter::Recipient> &chosen() const { return m_chosen; }

protected:
    void reject() override;

private:
    qdb::Dataset m_contacts;
    QComboBox *m_kindBox;
    QComboBox *m_categoryBox;
    QCheckBox *m_subscribersBox;
    QPushButton *m_selectAllButton;
    QPushButton *m_chooseButton;
    StripedGrid *m_list;
    QList<quelt::newsletter::Recipient> m_chosen;
};
