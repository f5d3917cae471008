#pragma once

// Account classes ("科目類別", program code AC01): the company's classes
// (one digit) and sub-classes (two digits, beginning with their class) in a
// form beside their tree, and the copy of another company's classes. A code
// the company has already is refused as it is typed.

#include "ledger/chartwindow.h"
#include "platform/ui/dbcontrols.h"

class AccountClassWindow : public ChartWindow {
public:
    explicit AccountClassWindow(QWidget *owner = nullptr);

    qdb::Dataset &classes() { return m_classes; }
    qui::DBEdit *codeEdit() const { return m_codeEdit; }

    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    void rebuildTree() override;
    /// A click on a node other than the root moves to its class.
    void selectNode(QTreeWidgetItem *node);

protected:
    quelt::Result copyFrom(const QString &source) override;
    void rereadRows() override;

private:
    /// The rows read again, on `code` when given, with the code's rule.
    void openRows(const QString &code);
    void showTree();

    qdb::Dataset m_classes;
    qui::DBEdit *m_codeEdit;
    qui::DBEdit *m_systemCodeEdit;
    qui::DBEdit *m_chineseNameEdit;
    qui::DBEdit *m_englishNameEdit;
    qui::DBComboBox *m_incomeStatementBox;
};
