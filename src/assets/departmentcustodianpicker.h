#pragma once

// The departments ("部門資料", Name "shdep") and custodians ("保管人資料",
// Name "shcare") of the company: one dialog over either list, where the
// rows are searched, added, corrected and deleted in the grid and one is
// picked. It hands back the picked row's name; "離開", the close box and a
// row without code hand back nothing:
//
//   if (const auto name = DepartmentCustodianPicker::pick(this, quelt::assets::custodians()))
//       assets.fieldByName("for_care").setAsString(*name);

#include <QPushButton>

#include <optional>

#include "assets/assetrules.h"
#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

class DepartmentCustodianPicker final : public SearchDialog {
public:
    DepartmentCustodianPicker(const quelt::assets::KeeperList &list, QWidget *owner = nullptr);

    /// Shows a picker of `list` modally; the name picked, or nothing.
    static std::optional<QString> pick(QWidget *owner, const quelt::assets::KeeperList &list);

    qdb::Dataset &rows() { return m_rows; }
    qui::DBGrid *grid() const { return m_frame->grid(); }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *chooseButton() const { return m_chooseButton; }
    std::optional<QString> choice() const { return m_choice; }

    /// "搜尋": the company's rows containing the keyword (unsaved rows go).
    void search(const QString &keyword) override;
    /// "新增": a new row of the company.
    void addRow();
    /// "存檔": refuses a row without code, else writes the changes.
    void save();
    /// "刪除": after "確定要刪除嗎?", the current row is deleted at once.
    void deleteRow();
    /// "取消": drops unsaved changes and goes back to the row of that code.
    void cancelEdits();
    /// "選取" and a double click: closes with the current row's name when it
    /// has a code.
    void choose();
    /// "離開": closes without a choice.
    void leave() override;
    void updateActions();

protected:
    void reject() override;

private:
    const quelt::assets::KeeperList &m_list;
    qdb::Dataset m_rows;
    StripedGrid *m_frame;
    QPushButton *m_addButton, *m_deleteButton, *m_saveButton, *m_cancelButton, *m_chooseButton;
    std::optional<QString> m_choice;
};
