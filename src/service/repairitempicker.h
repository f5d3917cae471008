#pragma once

// The repair-item picker ("維修項目瀏覽", Name "shsitem2"): the company's
// repair catalogue by category, searched by a keyword in category or item
// or narrowed to one category. A plain click ticks or unticks a row, the
// wheel moves one row; "全選" (after the first search) ticks every row.
// "確定" hands back the ticked rows (nothing ticked: the dialog stays),
// "離開" none.
//
//   for (const RepairItem &item : RepairItemPicker::pick(this))
//       order.addCharge(item.category, item.item);

#include <QComboBox>
#include <QList>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"

namespace qui {
class DBGrid;
}

struct RepairItem {
    QString category; // item_cat
    QString item;     // item_name
};

class RepairItemPicker final : public SearchDialog {
public:
    explicit RepairItemPicker(QWidget *owner = nullptr);

    /// Shows the picker modally: the ticked rows in list order after
    /// "確定", none after "離開".
    static QList<RepairItem> pick(QWidget *owner);

    qdb::Dataset &list() { return m_list; }
    qui::DBGrid *grid() const { return m_grid; }
    QComboBox *categoryBox() const { return m_categoryBox; }
    QPushButton *selectAllButton() const { return m_selectAllButton; }
    QPushButton *acceptButton() const { return m_acceptButton; }

    void search(const QString &keyword) override;
    void leave() override;
    /// "確定": closes when a row is ticked.
    void acceptPicked();
    /// The ticked rows, in list order.
    QList<RepairItem> picked() const;

private:
    void showCategory(const QString &category);

    qdb::Dataset m_list;
    qui::DBGrid *m_grid;
    QComboBox *m_categoryBox;
    QPushButton *m_selectAllButton;
    QPushButton *m_acceptButton;
};
