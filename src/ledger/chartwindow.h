#pragma once

// What the account class and the chart of accounts windows share: the rows
// of one table in a form beside their tree, the code typed into the form
// checked before it is taken, saving with the columns derived from the
// code, deleting after the table's guards and "確定要刪除嗎?", and the copy
// panel ("選擇來源公司", "開始", "關閉") that copies another company's rows.
// Each window gives its rules as a ChartRules and adds its own fields.

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>

#include "ledger/companycopypanel.h"
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <optional>

#include "common/result.h"
#include "ledger/chartrules.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"

/// What differs between the two chart windows.
struct ChartRules {
    QString name, title, copyCaption;
    QString sql;      ///< the company's rows, bound to the company
    QString keyField; ///< the code column
    QString codeLabel;
    int codeLength = 0;          ///< characters the code box takes
    QString codeMask;            ///< the code box's edit mask: digits only
    QString emptyCodeMessage;    ///< the refusal of a save without a code
    QString repeatedCodeMessage; ///< the refusal of a code another row waiting to be saved holds
    /// The code to store for a typed text; nothing when it is refused.
    std::function<std::optional<QString>(const QString &typed)> takeCode;
    /// The columns set from the code at every save.
    std::function<void(qdb::Dataset &rows, const QString &code)> deriveColumns;
    std::function<void(qdb::Dataset &rows)> newRowDefaults;
    /// Refuses a delete before the question; none: every row may go.
    std::function<quelt::Result(const QString &code)> checkDeletable;
    /// The same decided again inside the delete's transaction, after the
    /// question, holding what the writers of the guarded rows hold.
    std::function<quelt::Result(const QString &code)> holdDeletable;
    /// Inside a save's transaction, after the rows are written: holds what
    /// they refer to; its refusal writes nothing. None: a bare save.
    std::function<quelt::Result(const qdb::Dataset &rows)> holdWritten;
    std::function<quelt::Result(quelt::ChartNode &root)> readTree;
    bool expandAll = false;
    /// After a save or delete the tree goes back to where it was: the first
    /// node beginning with the first two characters of the node selected
    /// before.
    bool keepsTreePlace = false;
    /// "新增" while a row is edited: the row is kept (its code checked and its
    /// derived columns set) for the next "存檔", and a new row appended.
    bool addsWhileEditing = false;
    /// The column holding the row's node as a tree position; every refresh
    /// of the buttons selects that node. Empty: none.
    QString positionField;
    /// The shortest code a tree click moves to.
    int shortestSelectable = 1;
    std::function<quelt::Result(const QString &source)> copyFrom;
};

class ChartWindow : public RecordWindow {
public:
    qdb::Dataset &rows() { return m_rows; }
    qui::DBEdit *codeEdit() const { return m_codeEdit; }
    QTreeWidget *tree() const { return m_tree; }
    QPushButton *copyButton() const { return m_copyButton; }
    QFrame *copyPanel() const { return m_copyPanel; }
    QComboBox *companyBox() const { return m_copyPanel->companyBox(); }
    QPushButton *startCopyButton() const { return m_copyPanel->startButton(); }
    QPushButton *closeCopyButton() const { return m_copyPanel->closeButton(); }

    /// "新增": a new row, the cursor in the code box; while a row is edited
    /// only when the rules allow it.
    void addRecord() override;
    /// "存檔": refused without a code; the derived columns set, the rows
    /// written, the rows read again on the current one and the tree rebuilt.
    void save() override;
    /// "刪除": the guards, the question, the delete written at once.
    void deleteRecord() override;
    /// "取消": the edit dropped and the rows read again.
    void cancelEdits() override;
    /// "重讀": the tree built again.
    void reload() override { showTree(); }
    /// The base's rule, "新增" while editing where the rules allow it, and
    /// the node at the current row's stored tree position selected.
    void updateActions() override;
    /// A click on a node moves to its row while no row is edited.
    void selectNode(QTreeWidgetItem *node);

    /// The copy button: the panel with every other company.
    void showCopyPanel();
    /// "開始": the chosen company's rows copied where codes are missing;
    /// the rows read again, the tree rebuilt, the panel hidden.
    void startCopy();

protected:
    ChartWindow(QWidget *owner, ChartRules rules);

    /// A labelled edit of `field` in the form, taking at most `length` characters.
    qui::DBEdit *addEdit(const QString &field, const QString &label, const QString &name, int length);
    /// A labelled drop-down list of `field` in the form.
    qui::DBComboBox *addChoice(const QString &field, const QString &label, const QString &name,
                               const QStringList &items);
    QFormLayout *form() const { return m_form; }

private:
    /// The rows read again, on `code` when given, with the code's check.
    void openRows(const QString &code);
    /// Selects the node at the current row's stored tree position; false
    /// when the row holds none inside the tree.
    bool selectStoredPosition();
    /// Builds the tree and selects the current row's node.
    void showTree();
    /// The first two characters of the selected node, when the rules keep
    /// the tree's place.
    QString treePlace() const;
    void returnToTreePlace(const QString &place);
    /// The edited row's typed code taken and checked; false (told) when it
    /// is refused or empty.
    bool takeEditedCode();

    ChartRules m_rules;
    qdb::Dataset m_rows;
    QLabel *m_title;
    QTreeWidget *m_tree = nullptr;
    QFormLayout *m_form;
    qui::DBEdit *m_codeEdit;
    QPushButton *m_copyButton;
    CompanyCopyPanel *m_copyPanel;
};
