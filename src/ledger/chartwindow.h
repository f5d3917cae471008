#pragma once

// What the account class and the chart of accounts windows share: the tree
// on the left, the form on the right, and the copy panel ("選擇來源公司",
// "開始", "關閉") that copies the chart of another company. Each window
// fills in its own dataset, form, tree and copy.

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "common/result.h"
#include "ledger/chartrules.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"

class ChartWindow : public RecordWindow {
public:
    QTreeWidget *tree() const { return m_tree; }
    QPushButton *copyButton() const { return m_copyButton; }
    QFrame *copyPanel() const { return m_copyPanel; }
    QComboBox *companyBox() const { return m_companyBox; }
    QPushButton *startCopyButton() const { return m_startCopyButton; }
    QPushButton *closeCopyButton() const { return m_closeCopyButton; }

    /// The copy button: the panel with every other company.
    void showCopyPanel();
    /// "開始": the chart of the chosen company copied where codes are
    /// missing; the rows read again, the tree rebuilt, the panel hidden.
    void startCopy();
    /// "重讀": the tree built again.
    void reload() override { rebuildTree(); }
    /// Builds the tree and selects the current row's node.
    virtual void rebuildTree() = 0;

protected:
    ChartWindow(QWidget *owner, const QString &name, const QString &title, const QString &copyCaption);

    QFormLayout *form() const { return m_form; }
    /// A labelled edit of `field` in the form, taking at most `length` characters.
    qui::DBEdit *addEdit(qdb::Dataset &dataset, const QString &field, const QString &label,
                         const QString &name, int length);
    /// A labelled drop-down list of `field` in the form.
    qui::DBComboBox *addChoice(qdb::Dataset &dataset, const QString &field, const QString &label,
                               const QString &name, const QStringList &items);
    /// Opens `dataset` over the company's rows; false after showing why not.
    bool reread(qdb::Dataset &dataset, const QString &keyField, const QString &code);
    /// The question before a delete ("確定要刪除嗎?", No the default).
    static bool confirmDelete();

    virtual quelt::Result copyFrom(const QString &source) = 0;
    /// The rows read again after a copy.
    virtual void rereadRows() = 0;

private:
    QLabel *m_title;
    QTreeWidget *m_tree;
    QFormLayout *m_form;
    QPushButton *m_copyButton;
    QFrame *m_copyPanel;
    QComboBox *m_companyBox;
    QPushButton *m_startCopyButton;
    QPushButton *m_closeCopyButton;
};
