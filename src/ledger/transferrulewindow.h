#pragma once

// The transfer rules ("轉入設定", Name "finc_modf", program code AC07): the
// rule rows of one kind at a time in an editable grid, written by "存檔";
// "拷貝設定" replaces the company's whole rule set by another company's.
// A new row takes the kind shown, so the transfer applies it; a row posted
// without account leaves the list (and the table at the next save).

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "ledger/companycopypanel.h"
#include "ledger/transferrules.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"
#include "shell/recordwindow.h"

#include <vector>

class StripedGrid;

class TransferRuleWindow final : public RecordWindow {
public:
    explicit TransferRuleWindow(QWidget *owner = nullptr);

    qdb::Dataset &rules() { return m_rules; }
    qui::DBGrid *grid() const;
    QComboBox *kindBox() const { return m_kindBox; }
    /// The code of the kind shown (`fmc01c`); empty when the company has none.
    QString kindCode() const { return m_kindCode; }
    QPushButton *copyButton() const { return m_copyButton; }
    QFrame *copyPanel() const { return m_copyPanel; }
    QComboBox *companyBox() const { return m_copyPanel->companyBox(); }
    QPushButton *startCopyButton() const { return m_copyPanel->startButton(); }
    QPushButton *closeCopyButton() const { return m_copyPanel->closeButton(); }

    /// The ellipsis of the account column: the account picker.
    void pickAccount();

protected:
    void saveFailed(const QString &error) override;

private:
    void buildControls();
    void setUpRules();
    /// Reads the kind list and shows the first kind in stored order.
    void readKinds();
    /// Shows the rows of the kind at `index` of the list; `ordered` by amount code.
    void showKind(int index, bool ordered);
    void chooseKind(int index);
    void showCopyPanel();
    void startCopy();

    qdb::Dataset m_rules;
    std::vector<quelt::TransferRuleKind> m_kinds;
    QString m_kindCode;
    int m_shownKind = -1;
    QLabel *m_title = nullptr;
    QComboBox *m_kindBox = nullptr;
    StripedGrid *m_list = nullptr;
    QPushButton *m_copyButton = nullptr;
    CompanyCopyPanel *m_copyPanel = nullptr;
};
