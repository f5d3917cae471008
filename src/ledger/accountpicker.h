#pragma once

// The account picker ("會計科目查詢", Name "rec_accF"): the company's account
// tree with only the root open; a click opens a node, a double click picks
// it and closes. "搜尋" selects the first account whose code begins with
// the code box (taken literally). Each opening starts afresh: leaving
// without a double click hands back nothing.
//
//   if (const auto account = AccountPicker::pick(this); account && account->isAccount())
//       line.account = account->code;
//
// A class or sub-class node still hands back its one- or two-digit code,
// which callers that want an account ignore; the root hands back nothing.

#include <QLineEdit>
#include <QTreeWidget>

#include <optional>

#include "shell/searchdialog.h"

struct PickedAccount {
    QString code; ///< acct_4 (seven digits without the hyphen), or a class code
    QString name; ///< the node's name
    /// A four- or seven-digit account, as voucher lines take them.
    bool isAccount() const { return code.size() >= 4; }
};

class AccountPicker : public SearchDialog {
public:
    explicit AccountPicker(QWidget *owner = nullptr);

    /// Shows a picker modally; the node picked, or nothing.
    static std::optional<PickedAccount> pick(QWidget *owner);

    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *codeEdit() const { return m_codeEdit; }
    std::optional<PickedAccount> choice() const { return m_choice; }

    /// "搜尋" by the code box; the keyword box is not used.
    void search(const QString &keyword) override;
    /// The double click: the selected node becomes the choice, and the
    /// picker closes.
    void chooseCurrent();

private:
    QTreeWidget *m_tree;
    QLineEdit *m_codeEdit;
    std::optional<PickedAccount> m_choice;
};
