#pragma once

// User accounts and rights ("使用者權限設定", program code A02): the users
// of the login company and each user's rights per program code. Rights are
// loaded from the templates, toggled by double-click, set all at once or
// copied from another user. Passwords are never shown: the box stays empty,
// and a password typed there is stored as its salted hash on "存檔".

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <array>

#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class UserAccountsWindow final : public RecordWindow {
public:
    explicit UserAccountsWindow(QWidget *owner = nullptr);

    qdb::Dataset &accounts() { return m_accounts; }
    qdb::Dataset &rightsList() { return m_rights; }
    qui::DBGrid *accountGrid() const { return m_accountList->grid(); }
    qui::DBGrid *rightsGrid() const { return m_rightsList->grid(); }
    qui::DBEdit *userNoEdit() const { return m_userNoEdit; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    qui::DBLookupComboBox *warehouseBox() const { return m_warehouseBox; }
    QPushButton *deleteRightButton() const { return m_deleteRightButton; } // "刪除權限"
    QPushButton *loadRightsButton() const { return m_loadRightsButton; }   // "載入使用者權限"
    QPushButton *batchButton() const { return m_batchButton; }             // "整批設定"
    QFrame *batchPanel() const { return m_batchPanel; }
    /// "使用", "新增", "刪除", "存檔", "列印", "審核", "成本" of the batch panel.
    QComboBox *batchBox(int index) const { return m_batchBoxes.at(size_t(index)); }
    QToolButton *copyButton() const { return m_copyButton; } // "拷貝"
    QFrame *copyPanel() const { return m_copyPanel; }
    QComboBox *copySourceBox() const { return m_copySourceBox; } // "從"
    /// True when the user may not open the window (it closes itself).
    bool refused() const { return m_refused; }

    void updateActions() override;
    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;

    /// Double-click on the rights grid: the clicked flag turns from "Y" to
    /// "N" or back.
    void toggleRight(int column);
    void deleteRight();
    /// Adds the templates' rights the account does not have yet, and writes
    /// them.
    void loadRights();
    void showBatchPanel();
    /// Sets every listed right of the account to the batch panel's values.
    void applyBatch();
    void hideBatchPanel();
    void showCopyPanel();
    /// Replaces every right of the account by those of the source account.
    void copyRights();
    void hideCopyPanel();

private:
    bool checkOwnRights();
    void openRights(bool hiddenCodes);
    void accountShown();
    QString userNo() const;
    void paintUserNo(bool typing);
    void openLists();

    qdb::Dataset m_accounts;
    qdb::Dataset m_rights;
    qdb::Dataset m_warehouses;
    qdb::Dataset m_areas;
    qdb::Dataset m_departments;
    bool m_refused = false;

    QLabel *m_title;
    StripedGrid *m_accountList;
    QWidget *m_panel;
    qui::DBEdit *m_userNoEdit;
    qui::DBEdit *m_nameEdit;
    QLineEdit *m_passwordEdit;
    qui::DBEdit *m_phoneEdit;
    qui::DBEdit *m_memoEdit;
    qui::DBLookupComboBox *m_warehouseBox;
    qui::DBLookupComboBox *m_areaBox;
    qui::DBLookupComboBox *m_departmentBox;
    StripedGrid *m_rightsList;
    QPushButton *m_deleteRightButton, *m_loadRightsButton, *m_batchButton;
    QFrame *m_batchPanel;
    std::array<QComboBox *, 7> m_batchBoxes{};
    QPushButton *m_applyBatchButton, *m_cancelBatchButton;
    QToolButton *m_copyButton;
    QFrame *m_copyPanel;
    QComboBox *m_copySourceBox;
    QToolButton *m_copyRunButton, *m_copyLeaveButton;
};
